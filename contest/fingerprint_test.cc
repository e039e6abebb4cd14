// Fingerprints: SHA-256 as published, the first changed component in a person's words, and each
// file hashed once per run.
#include "contest/fingerprint.h"

#include <gtest/gtest.h>

#include "testing/scratch_directory.h"

namespace contest {
namespace {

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
}

TEST(Fingerprint, EachFileIsReadOncePerRun) {
  const kit_testing::ScratchDirectory scratch;
  kit_testing::WriteBytes("KELPA1.BE", "abc");
  FileDigests digests;
  EXPECT_EQ(digests.Of("KELPA1.BE"), Sha256("abc"));
  kit_testing::WriteBytes("KELPA1.BE", "changed during the run");
  EXPECT_EQ(digests.Of("KELPA1.BE"), Sha256("abc")) << "the digest of the run's first look";
  EXPECT_NE(FileDigests().Of("KELPA1.BE"), Sha256("abc")) << "the next run sees the change";
  EXPECT_NE(digests.Of("missing"), Sha256("")) << "a missing file is not an empty one";
  EXPECT_NE(digests.OfAll({"KELPA1.BE", "missing"}), digests.OfAll({"missing", "KELPA1.BE"}));
}

}  // namespace
}  // namespace contest
