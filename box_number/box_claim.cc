/*
 * Maps a box number to a lock file in the machine's lock folder and reports a try as a claim, a
 * holder or a failure text.
 */
#include "box_number/box_claim.h"

#include <cstring>

#include "run_record/run_record.h"

namespace box_number {
namespace {

std::string LockPath(const std::string& folder, int number) {
  return folder + "/box-" + std::to_string(number) + ".lock";
}

}  // namespace

ClaimAttempt ClaimBox(int number) {
  ClaimAttempt attempt;
  int error = 0;
  const std::string folder = process::LockFolder(error);
  if (folder.empty()) {
    attempt.failure =
        "cannot make the folder of the box locks: " + std::string(std::strerror(error));
    return attempt;
  }
  process::LockAttempt lock = process::TryMachineLock(LockPath(folder, number));
  if (lock.error != 0) {
    attempt.failure =
        "cannot open the lock of box " + std::to_string(number) + ": " + std::strerror(lock.error);
    return attempt;
  }
  attempt.holder = lock.holder;
  if (lock.lock) attempt.claim.emplace(BoxClaim(number, std::move(*lock.lock)));
  return attempt;
}

// A failure also ends the search, as it is not Busy(); when all are held, the last box's attempt
// is returned.
ClaimAttempt ClaimLowestFreeBox() {
  ClaimAttempt attempt;
  for (int number = 0; number <= run_record::kMaxBoxNumber; ++number) {
    attempt = ClaimBox(number);
    if (!attempt.Busy()) return attempt;
  }
  return attempt;
}

// A free box is claimed for a moment and let go with the temporary; a failed try also answers
// false.
bool BoxIsHeld(int number) { return ClaimBox(number).Busy(); }

}  // namespace box_number
