// Box claims bind the whole machine: a claimed number is busy for every other claim, names its
// holder, is free again once its claim ends, and is not kept by a program its holder started.
// The tests claim the lowest free numbers, as a runner does, so that they never take a number
// another test run on the machine holds.
#include "box_number/box_claim.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "process/process.h"

namespace box_number {
namespace {

BoxClaim ClaimSome() {
  ClaimAttempt attempt = ClaimLowestFreeBox();
  if (!attempt.claim) {
    ADD_FAILURE() << "no box claimed: " << attempt.failure;
    std::abort();
  }
  return std::move(*attempt.claim);
}

TEST(BoxClaim, AClaimedNumberIsBusyForEveryOtherClaimAndNamesItsHolder) {
  const BoxClaim claim = ClaimSome();
  const ClaimAttempt again = ClaimBox(claim.number());
  EXPECT_TRUE(again.Busy());
  EXPECT_EQ(again.holder, ::getpid());
  EXPECT_TRUE(BoxIsHeld(claim.number()));
  const BoxClaim next = ClaimSome();
  EXPECT_NE(next.number(), claim.number());
}

TEST(BoxClaim, ANumberIsFreeOnceItsClaimEnds) {
  std::optional<BoxClaim> claim = ClaimSome();
  const int number = claim->number();
  claim.reset();
  // Another test run may take the number at once; a claim that fails names a holder other
  // than this process.
  const ClaimAttempt again = ClaimBox(number);
  if (again.Busy()) {
    EXPECT_NE(again.holder, ::getpid());
  } else {
    EXPECT_TRUE(again.claim) << again.failure;
  }
}

TEST(BoxClaim, AProgramTheHolderStartedDoesNotKeepTheClaim) {
  std::optional<BoxClaim> claim = ClaimSome();
  const int number = claim->number();
  process::StartRequest request;
  request.command = {"sleep", "5"};
  const process::Started sleeper = process::Start(request);
  ASSERT_GT(sleeper.pid, 0);
  claim.reset();
  const ClaimAttempt again = ClaimBox(number);
  EXPECT_TRUE(!again.Busy() || again.holder != ::getpid())
      << "the sleeping child kept box " << number;
  process::Kill(sleeper.pid);
  process::WaitToEnd(sleeper.pid);
}

}  // namespace
}  // namespace box_number
