/*
 * Joins two views of the same lock files by inode: the lock folder tells which inode is which box,
 * and /proc/locks tells which process holds a lock on which inode.
 */
#include "testing/held_boxes.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "process/machine_lock.h"

namespace kit_testing {

std::map<pid_t, int> HeldBoxes() {
  namespace fs = std::filesystem;
  int error = 0;
  const std::string folder = process::LockFolder(error);
  std::map<ino_t, int> boxes;  // a lock file's inode -> its box number
  std::error_code missing;
  // With an error code passed in, a folder that cannot be opened gives an empty loop, and so an
  // empty result, instead of an exception.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, missing)) {
    int number = -1;
    struct stat file {};
    if (std::sscanf(entry.path().filename().c_str(), "box-%d.lock", &number) == 1 &&
        ::stat(entry.path().c_str(), &file) == 0) {
      boxes[file.st_ino] = number;
    }
  }
  // "1: FLOCK  ADVISORY  WRITE 4242 fe:00:1056803 0 EOF": the holder, then device:inode.
  std::map<pid_t, int> held;
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string number, kind, advisory, mode, device;
    pid_t pid = 0;
    // A process still waiting for a lock is listed with "->" before the kind, so its line is
    // skipped here and only holders are counted.
    if (!(fields >> number >> kind >> advisory >> mode >> pid >> device) || kind != "FLOCK") {
      continue;
    }
    // The inode is the decimal number after the last colon: "fe:00:1056803" gives 1056803.
    const ino_t inode = std::stoull(device.substr(device.rfind(':') + 1));
    if (const auto box = boxes.find(inode); box != boxes.end()) held[pid] = box->second;
  }
  return held;
}

}  // namespace kit_testing
