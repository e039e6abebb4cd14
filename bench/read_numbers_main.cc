// bench_read_numbers FILE: the baseline program. It reads FILE with read() in 64 KiB blocks,
// converts every decimal token to an integer and prints the number of tokens and their sum.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>

#include "bench/decimal_scanner.h"

namespace {

constexpr std::size_t kBlockBytes = 64 * 1024;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_read_numbers FILE\n");
    return 2;
  }
  const int handle = ::open(argv[1], O_RDONLY);
  if (handle < 0) {
    std::perror(argv[1]);
    return 1;
  }
  static std::uint8_t block[kBlockBytes];
  bench::DecimalScanner scanner;
  for (;;) {
    const ssize_t got = ::read(handle, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      std::perror(argv[1]);
      return 1;
    }
    if (got == 0) break;
    scanner.Scan(block, static_cast<std::size_t>(got));
  }
  scanner.Finish();
  ::close(handle);
  std::printf("%" PRIu64 " tokens, sum %" PRIu64 "\n", scanner.tokens(), scanner.sum());
  return 0;
}
