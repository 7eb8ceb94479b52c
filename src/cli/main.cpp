#include "cli/CommandLine.h"

#include <unistd.h>

#include <iostream>

int main(int argc, char** argv) { return runCommandLine(argc, argv, std::cout, std::cerr, ::isatty(2) == 1); }
