// A C stream that keeps in memory what is written to it, for tests of code that writes to a
// FILE* (standard output or standard error in the program), read back as text.
#pragma once

#include <stdio.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace kit_testing {

class CapturedStream {
 public:
  CapturedStream() : file_(::open_memstream(&bytes_, &size_)) {}
  ~CapturedStream() {
    std::fclose(file_);
    std::free(bytes_);
  }
  CapturedStream(const CapturedStream&) = delete;
  CapturedStream& operator=(const CapturedStream&) = delete;

  std::FILE* file() const { return file_; }
  /// Everything written so far.
  std::string Text() {
    std::fflush(file_);
    return std::string(bytes_, size_);
  }

 private:
  char* bytes_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* file_;
};

}  // namespace kit_testing
