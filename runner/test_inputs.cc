#include "runner/test_inputs.h"

#include <algorithm>

#include "test_files/test_files.h"
#include "textio/host.h"
#include "textio/io_error.h"
#include "textio/text_file.h"

namespace runner {

std::int64_t CheckTestInputs(const std::string& test_prefix, const std::string& task, int count) {
  std::int64_t largest = 0;
  for (int test = 1; test <= count; ++test) {
    const std::string name = test_files::TestFileName(test_prefix, task, test, ".BE");
    textio::TextFile input("the test input");
    textio::OpenForReading(input, name);
    textio::CheckIo();
    textio::CloseFile(input);
    textio::CheckIo();
    const textio::HostEntry entry =
        textio::CurrentHost().Inspect(textio::UsedFileName(name), textio::HostLinks::kFollow);
    largest = std::max(largest, static_cast<std::int64_t>(entry.bytes));
  }
  return largest;
}

}  // namespace runner
