// Test support: a fresh temporary directory that is the current directory while the object
// lives, removed with everything in it (read-only files too) when the object goes.
#pragma once

#include <filesystem>
#include <string>

#include "testing/file_bytes.h"

namespace kit_testing {

class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

}  // namespace kit_testing
