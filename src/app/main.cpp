// Placeholder entry point until the main window lands.
int main() { return 1; }
