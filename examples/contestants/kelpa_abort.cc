// A faulty KELPA contestant: it gives up at once on every test (abort), as a program that fails
// an internal check would.
#include <cstdlib>

int main() { std::abort(); }
