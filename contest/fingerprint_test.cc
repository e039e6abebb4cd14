// Fingerprints: SHA-256 as published, the first changed component in a person's words, and each
// file hashed once per run.
#include "contest/fingerprint.h"

#include <gtest/gtest.h>

#include "testing/file_bytes.h"
#include "testing/scratch_directory.h"

namespace contest {
namespace {

// The expected text checks the hexadecimal form along with the hash: swapped half-bytes or
// upper-case digits would fail here.
TEST(Fingerprint, Sha256GivesThePublishedDigests) {
  EXPECT_EQ(Sha256(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Fingerprint, TellsTheFirstComponentThatChanged) {
  const Fingerprint run = {{"tests", "t"}, {"program", "p"}, {"limit", "l"}, {"memory", "m"}};
  struct Case {
    Fingerprint now;
    const char* change;
  };
  // Each case is compared with `run`. Where program and limit both differ, the program is named
  // because it comes first. The "answers" case has a name that `run` lacks. In the last case every
  // component still matches, and only the sizes, 4 against 3, show the change.
  const Case cases[] = {
      {run, ""},
      {{{"tests", "T"}, {"program", "p"}, {"limit", "l"}, {"memory", "m"}}, "test inputs changed"},
      {{{"tests", "t"}, {"program", "P"}, {"limit", "L"}, {"memory", "m"}}, "program changed"},
      {{{"tests", "t"}, {"program", "p"}, {"limit", "L"}, {"memory", "m"}}, "limit changed"},
      {{{"tests", "t"}, {"program", "p"}, {"limit", "l"}, {"memory", "M"}}, "memory limit changed"},
      {{{"answers", "a"}}, "expected answers changed"},
      {{{"tests", "t"}, {"program", "p"}, {"limit", "l"}}, "what the result was made from changed"},
  };
  for (const Case& c : cases) EXPECT_EQ(WhatChanged(run, c.now), c.change) << c.change;
  // A new count changes the test files there are as well; the count is what the jury changed.
  const Fingerprint counted = {{"tests", "t"}, {"program", "p"}, {"count", "8"}};
  // The count stands last and the tests differ too, yet the count is named.
  EXPECT_EQ(WhatChanged(counted, {{"tests", "T"}, {"program", "p"}, {"count", "10"}}),
            "test count changed");
  // With the count unchanged, the order of the components decides again.
  EXPECT_EQ(WhatChanged(counted, {{"tests", "T"}, {"program", "p"}, {"count", "8"}}),
            "test inputs changed");
}

TEST(Fingerprint, EachFileIsReadOncePerRun) {
  const kit_testing::ScratchDirectory scratch;
  kit_testing::WriteBytes("KELPA1.BE", "abc");
  FileDigests digests;
  EXPECT_EQ(digests.Of("KELPA1.BE"), Sha256("abc"));
  kit_testing::WriteBytes("KELPA1.BE", "changed during the run");
  // The file on disk differs by now, so this digest can only come from the map.
  EXPECT_EQ(digests.Of("KELPA1.BE"), Sha256("abc")) << "the digest of the run's first look";
  EXPECT_NE(FileDigests().Of("KELPA1.BE"), Sha256("abc")) << "the next run sees the change";
  EXPECT_NE(digests.Of("missing"), Sha256("")) << "a missing file is not an empty one";
  // The same two digests joined in the opposite order must give another result.
  EXPECT_NE(digests.OfAll({"KELPA1.BE", "missing"}), digests.OfAll({"missing", "KELPA1.BE"}));
}

TEST(Fingerprint, FilesTakenSideBySideHaveTheDigestsOfFilesTakenOneByOne) {
  const kit_testing::ScratchDirectory scratch;
  std::vector<std::filesystem::path> files;
  // The sizes run from 0 to 203000 bytes, so both an empty file and files longer than one read
  // block are covered: program9 has 63000 bytes and fits in 65536, program10 has 70000 and does
  // not.
  for (int n = 0; n < 30; ++n) {
    files.push_back("program" + std::to_string(n));
    kit_testing::WriteBytes(files.back(), std::string(static_cast<std::size_t>(n) * 7000, 'x'));
  }
  files.push_back("missing");
  files.push_back("program3");  // named twice: hashed once
  FileDigests side_by_side;
  side_by_side.Take(files, 4);
  // Must come after Take and before one_by_one reads anything: the two objects then see different
  // bytes for this file, which is why the loop leaves it out.
  kit_testing::WriteBytes("program5", "changed after the look");
  FileDigests one_by_one;
  for (const std::filesystem::path& file : files) {
    if (file != "program5") {
      EXPECT_EQ(side_by_side.Of(file), one_by_one.Of(file)) << file;
    }
  }
  // The 35000 bytes written first, not the later text: Of answers from what Take stored.
  EXPECT_EQ(side_by_side.Of("program5"), Sha256(std::string(5 * 7000, 'x')))
      << "a file taken is known from then on";
}

}  // namespace
}  // namespace contest
