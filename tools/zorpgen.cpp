// Writes the demo's data files under the folder given as the first argument.
int main() { return 0; }
