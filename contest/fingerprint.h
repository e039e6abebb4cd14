// What a pair's result was made from, component by component, each a SHA-256: a result is
// reused only for exactly what made it. A run's fingerprint (the test inputs, the program, the
// runner, the limits, the count) and a grade's (the expected answers, the grader, the limit,
// the count) are kept apart, so that a change the runs do not see is graded again from the kept
// runs, without running the program.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace contest {

/// SHA-256 of the bytes, as 64 lower-case hexadecimal digits.
std::string Sha256(std::string_view bytes);

struct Component {
  std::string name;    // one word: "tests", "program", "limit", ...
  std::string digest;  // Sha256 of what it is made of

  bool operator==(const Component&) const = default;
};

using Fingerprint = std::vector<Component>;

/// The words of the first component of `now` that `was` lacks or has otherwise, for a person:
/// "tests changed", "expected answers changed"; empty when they agree.
std::string WhatChanged(const Fingerprint& was, const Fingerprint& now);

/// The digests of the files one run of the contest reads, each file read and hashed once however
/// many pairs use it. A file that cannot be read has a digest of its own, so that its coming back
/// counts as a change.
class FileDigests {
 public:
  std::string Of(const std::filesystem::path& file);
  /// Hashes those of `files` not known yet, on up to `threads` threads at once: a contest's
  /// programs (a few megabytes each, hundreds of them) are read and hashed side by side rather
  /// than one after another before the first pair can start.
  void Take(const std::vector<std::filesystem::path>& files, int threads);
  /// One digest for several files in order: the digest of their digests.
  std::string OfAll(const std::vector<std::filesystem::path>& files);

 private:
  std::map<std::filesystem::path, std::string> known_;
};

}  // namespace contest
