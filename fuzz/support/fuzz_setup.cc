#include "fuzz/support/fuzz_setup.h"

#include <array>

namespace fuzzing {

kit_testing::MemoryHost& SetUpFuzzTarget() {
  // Never destroyed: the fuzzer may end the process from any thread at any moment.
  static kit_testing::MemoryHost* const host = new kit_testing::MemoryHost;
  textio::SetHost(host);
  return *host;
}

std::size_t ReadChunkOf(std::uint8_t selector) {
  // Around the sizes where a token, a CR LF pair or the nine bytes of a short decimal end.
  constexpr std::array<std::size_t, 8> kReadChunks = {0, 1, 2, 3, 7, 31, 32, 33};
  return kReadChunks[selector & 7U];
}

}  // namespace fuzzing
