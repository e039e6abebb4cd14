// What every fuzz target shares: the in-memory host it runs on, so that no input touches the
// disk and standard output is kept for the target to compare; the read sizes a target picks
// from its input.
#pragma once

#include <cstddef>
#include <cstdint>

#include "testing/memory_host.h"

namespace fuzzing {

/// Once per target, in LLVMFuzzerInitialize: makes an in-memory host current for the whole run
/// and returns it.
kit_testing::MemoryHost& SetUpFuzzTarget();

/// The read size that the low three bits of `selector` pick: whole blocks (0), or reads cut to
/// 1, 2, 3, 7, 31, 32 or 33 bytes, so that any byte can fall on a block's edge.
std::size_t ReadChunkOf(std::uint8_t selector);

}  // namespace fuzzing
