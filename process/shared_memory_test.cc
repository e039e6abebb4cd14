// Shared anonymous objects read from a maps file: only shared mappings of anonymous memory,
// once per inode at the largest end mapped.
#include "process/shared_memory.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include "process/this_process.h"

namespace process {
namespace {

TEST(ParseSharedObjects, CountsEachSharedAnonymousObjectOnceAtItsLargestEnd) {
  const std::string maps =
      "55d0c0000000-55d0c0001000 r--p 00000000 08:01 1234   /usr/bin/prog\n"
      "7f0000000000-7f0000100000 rw-s 00000000 00:01 77     /dev/zero (deleted)\n"
      // The same object again, mapped from 1 MiB on: its end is 3 MiB.
      "7f0000200000-7f0000400000 rw-s 00100000 00:01 77     /dev/zero (deleted)\n"
      "7f0000500000-7f0000501000 r--s 00000000 00:01 78     /dev/zero (deleted)\n"
      // A private mapping of the same name holds no shared memory.
      "7f0000600000-7f0000700000 rw-p 00000000 00:01 79     /dev/zero (deleted)\n"
      "7f0000800000-7f0000900000 rw-s 00000000 08:01 80     /box/data\n"
      "7f0000a00000-7f0000b00000 rw-p 00000000 00:00 0      [heap]\n"
      "zz-7f rw-s 00000000 00:01 81 /dev/zero (deleted)\n"
      "7f0000c00000-7f0000b00000 rw-s 00000000 00:01 82 /dev/zero (deleted)\n"
      "7f0000d00000";
  const std::map<SharedObject, std::int64_t> expected{{{1, 77}, 3 << 20}, {{1, 78}, 4096}};
  EXPECT_EQ(ParseSharedObjects(maps), expected);
}

// Root sees the pages the object holds, mapped or not; any other user its largest end mapped.
TEST(SharedObjectsOf, FindsThisProcessesSharedMappingAndItsResidentPart) {
  const std::size_t bytes = 3 << 20;
  const std::size_t touched = 1 << 20;
  char* mapping = static_cast<char*>(
      mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(mapping, MAP_FAILED);
  for (std::size_t at = 0; at < touched; at += 4096) mapping[at] = 1;
  // All but the first page unmapped: the pages touched stay in the object.
  munmap(mapping + 4096, bytes - 4096);
  const std::int64_t expected = RunsAsRoot() ? touched : 4096;
  bool found = false;
  for (const auto& [object, size] : SharedObjectsOf(getpid())) found |= size == expected;
  EXPECT_TRUE(found) << "no object of " << expected << " bytes";
  EXPECT_GE(SharedResidentKib(getpid()).value_or(-1), 4);
  munmap(mapping, 4096);
}

}  // namespace
}  // namespace process
