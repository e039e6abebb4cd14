/*
 * Tries one machine lock per candidate number, from a start the pid gives and wrapping round the
 * range, and returns the first number whose lock it gets.
 */
#include "testing/own_box.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "process/machine_lock.h"

namespace kit_testing {

int OwnNumberIn(int first, int count) {
  // Held until the process ends; the kernel lets the locks go however it ends.
  static std::vector<process::MachineLock> held;
  const int start = static_cast<int>(getpid() % count);
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(error) /
                                       ("grading-kit-test-numbers-" + std::to_string(getuid()));
  std::filesystem::create_directories(folder, error);
  for (int step = 0; step < count && !error; ++step) {
    // With first 500, count 400 and pid 1234, start is 34: 534 is tried first, and 899 is followed
    // by 500.
    const int number = first + (start + step) % count;
    process::LockAttempt attempt =
        process::TryMachineLock((folder / std::to_string(number)).string());
    // An error ends the search; no error and no lock moves on to the next number.
    if (attempt.error != 0) break;
    if (attempt.lock) {
      held.push_back(std::move(*attempt.lock));
      return number;
    }
  }
  return first + start;
}

}  // namespace kit_testing
