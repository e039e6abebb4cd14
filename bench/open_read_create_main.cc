// bench_open_read_create [READ...] -- [CREATE...]: the least that a program of the kit does.
// It starts, reads every READ file to its end in 64 KiB blocks, and creates every CREATE file
// with one short line, as the graders write their timing reports and score tables.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t kBlockBytes = 64 * 1024;

bool ReadWhole(const char* name) {
  const int handle = ::open(name, O_RDONLY);
  if (handle < 0) return false;
  static char block[kBlockBytes];
  ssize_t got;
  while ((got = ::read(handle, block, sizeof block)) != 0) {
    if (got < 0 && errno != EINTR) break;
  }
  return ::close(handle) == 0 && got == 0;
}

bool CreateSmall(const char* name) {
  static const char kLine[] = "  1\r\n";
  const int handle = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (handle < 0) return false;
  const bool written = ::write(handle, kLine, sizeof kLine - 1) == sizeof kLine - 1;
  return ::close(handle) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  bool creating = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) {
      creating = true;
      continue;
    }
    if (!(creating ? CreateSmall(argv[i]) : ReadWhole(argv[i]))) {
      std::perror(argv[i]);
      return 1;
    }
  }
  return 0;
}
