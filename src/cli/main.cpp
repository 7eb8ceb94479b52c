// The entry point of kestrune-cli: runs the command line on the standard streams.
#include "cli/CommandLine.h"

#include <unistd.h>

#include <iostream>

int main(int argc, char** argv) { return kestrune::runCommandLine(argc, argv, std::cout, std::cerr, ::isatty(2) == 1); }
