// Test support: a fresh temporary directory that is the current directory while the object
// lives, with helpers to plant and read files byte for byte.
#pragma once

#include <string>
#include <string_view>

namespace textio {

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

void WriteBytes(const std::string& name, std::string_view bytes);
/// The file's bytes; "<missing>" when it cannot be read.
std::string ReadBytes(const std::string& name);
bool FileExists(const std::string& name);

}  // namespace textio
