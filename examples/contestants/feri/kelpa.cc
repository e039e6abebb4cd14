// feri's KELPA, in C++: it does not compile. The answer is written before the search that it
// needs was ever written: the compiler's messages say what is missing, and every test scores 0.
#include <fstream>

int main() {
  std::ifstream in("kelpa.be", std::ios::binary);
  int vertex_count = 0;
  int group_count = 0;
  in >> vertex_count >> group_count;
  std::ofstream out("kelpa.ki", std::ios::binary);
  out << least_changes(vertex_count) << "\r\n";
  return 0;
}
