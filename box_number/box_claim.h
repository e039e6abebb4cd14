// Box numbers that are the machine's: a timing runner claims its box number for as long as it
// runs by holding the machine-wide lock of that number, so that no two runners on the machine,
// of one contest or of two, ever share a box (and with it a host user and its limits). A claim
// is also the right to clean up: only the holder of box N's claim may remove what a killed
// runner left in box N, and every routine that cleans up a box takes the claim as its proof.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "process/machine_lock.h"

namespace box_number {

/// Box N's claim, held until it is destroyed (or its process ends).
class BoxClaim {
 public:
  int number() const { return number_; }

 private:
  friend struct ClaimAttempt ClaimBox(int number);
  BoxClaim(int number, process::MachineLock lock) : number_(number), lock_(std::move(lock)) {}

  int number_;
  process::MachineLock lock_;
};

struct ClaimAttempt {
  std::optional<BoxClaim> claim;
  /// When the box is held: the holder's pid (0 when it has not written it yet).
  pid_t holder = 0;
  /// Why the claim could not be tried at all (the lock folder or file cannot be made); empty
  /// when it was.
  std::string failure;

  bool Busy() const { return !claim && failure.empty(); }
};

/// Claims box `number` (0 .. run_record::kMaxBoxNumber) without waiting.
ClaimAttempt ClaimBox(int number);

/// Claims the lowest box number no one holds; Busy() when every one is held.
ClaimAttempt ClaimLowestFreeBox();

/// Whether box `number` is held by a running claim now (it may be taken a moment later).
bool BoxIsHeld(int number);

}  // namespace box_number
