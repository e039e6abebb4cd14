// The failing host fails each call of the host on demand, with the code the real host would
// give, exactly once, and passes every other call through to the operating system.
#include "testing/failing_host.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>

#include "testing/scratch_directory.h"
#include "textio/io_error.h"
#include "textio/number_token.h"
#include "textio/text_file.h"
#include "textio/text_writer.h"

namespace kit_testing {
namespace {

// Makes the call once on the current host, on a file "in" holding "1 2"; its code (for
// IsDirectory: 0 when the directory is found, 3 when not).
textio::IoCode MakeCall(HostCall call) {
  textio::Host& host = textio::CurrentHost();
  std::uint8_t byte = 0;
  // Runs one operation on a handle opened for update, which serves reading, writing and syncing
  // alike. A failed open returns at once, as there is then no handle to use or close.
  const auto on_open_file = [&](auto use) {
    const textio::HostOpen opened = host.OpenForUpdate("in");
    if (opened.code != textio::kNoError) return opened.code;
    const textio::IoCode code = use(opened.handle);
    // A close that is made to fail has released the handle all the same.
    const textio::IoCode closed = host.Close(opened.handle);
    // The error of the operation comes before that of the close. For kClose the operation is a
    // no-op that succeeds, so the close's own code comes through.
    return code != textio::kNoError ? code : closed;
  };
  switch (call) {
    case HostCall::kOpenForReading:
    case HostCall::kOpenForWriting:
    case HostCall::kOpenForUpdate: {
      const textio::HostOpen opened = call == HostCall::kOpenForReading ? host.OpenForReading("in")
                                      : call == HostCall::kOpenForWriting
                                          ? host.OpenForWriting("out")
                                          : host.OpenForUpdate("in");
      // Only the open is being tried, so the code of this close is ignored.
      if (opened.code == textio::kNoError) host.Close(opened.handle);
      return opened.code;
    }
    case HostCall::kRead:
      return on_open_file([&](int handle) { return host.Read(handle, {&byte, 1}).code; });
    case HostCall::kWrite:
      return on_open_file([&](int handle) { return host.Write(handle, {&byte, 1}); });
    case HostCall::kClose:
      return on_open_file([](int) { return textio::kNoError; });
    case HostCall::kSync:
      return on_open_file([&](int handle) { return host.Sync(handle); });
    case HostCall::kRemove:
      // Written past the host, so a planted failure cannot hit the preparation, and written on
      // each call, because a Remove that succeeded has taken the file away.
      WriteBytes("gone", "");
      return host.Remove("gone");
    case HostCall::kRename:
      WriteBytes("from", "");
      // On the test's last round "to" is still there from the first one, so the rename has to
      // replace an existing file.
      return host.Rename("from", "to");
    case HostCall::kMakeDirectory:
      // Two levels in one call. On the last round the directories exist already, and the call is
      // still expected to succeed.
      return host.MakeDirectory("made\\deeper");
    case HostCall::kInspect:
      return host.Inspect("in", textio::HostLinks::kKeep).code;
    case HostCall::kIsDirectory:
      return host.IsDirectory(".") ? textio::kNoError : textio::kPathNotFound;
    case HostCall::kLookUpDirectory:
      return host.LookUpDirectory(".").found ? textio::kNoError : textio::kPathNotFound;
  }
  // Reached only by a value outside the enumeration. The switch has no default, so a compiler that
  // checks enum switches can point out a HostCall added without a case.
  return textio::kGeneralFailure;
}

TEST(FailingHost, FailsEveryCallOnceWithTheCodeTheRealHostGives) {
  struct Row {
    HostCall call;
    textio::IoCode code;  // of EIO, which reads and writes report apart
  };
  // The codes of the last two rows do not come from EIO: those calls answer only yes or no, and
  // MakeCall turns a no into kPathNotFound.
  const Row rows[] = {
      {HostCall::kOpenForReading, 161},
      {HostCall::kOpenForWriting, 160},
      {HostCall::kOpenForUpdate, 161},
      {HostCall::kRead, 161},
      {HostCall::kWrite, 160},
      {HostCall::kClose, 160},
      {HostCall::kSync, 160},
      {HostCall::kRemove, 160},
      {HostCall::kRename, 160},
      {HostCall::kMakeDirectory, 160},
      {HostCall::kInspect, 161},
      {HostCall::kIsDirectory, textio::kPathNotFound},
      {HostCall::kLookUpDirectory, textio::kPathNotFound},
  };
  static_assert(std::size(rows) == std::size(kEveryHostCall), "a row for every call");
  for (const Row& row : rows) {
    const int index = static_cast<int>(row.call);
    const ScratchDirectory scratch;
    WriteBytes("in", "1 2");
    // A new host for each row, so no plan is carried over to the next call. Declared after the
    // scratch directory, it is also destroyed before it.
    ScopedFailingHost host;
    EXPECT_EQ(MakeCall(row.call), textio::kNoError) << "call " << index << " passes unplanted";
    // MakeCall may also open and close a file around the call under test. Those calls are of
    // another kind, so they neither fail nor use up the plan.
    host->FailCall(row.call, EIO);
    EXPECT_EQ(MakeCall(row.call), row.code) << "call " << index;
    EXPECT_EQ(MakeCall(row.call), textio::kNoError) << "call " << index << " passes again";
  }
}

TEST(FailingHost, FailsTheCallItIsToldToAfterTheSkippedOnes) {
  const ScratchDirectory scratch;
  WriteBytes("in", "1 2");
  ScopedFailingHost host;
  // Planted before the open, which is a call of another kind, so the plan is still waiting when
  // the first number is read.
  host->FailCall(HostCall::kRead, EIO);
  textio::TextFile file;
  textio::OpenForReading(file, "in");
  ASSERT_EQ(textio::TakeIoError(), 0);
  // The planted failure returns before the real read, so the position in the file has not moved.
  // That is why the next ReadNumber still finds the 1.
  EXPECT_EQ(textio::ReadNumber(file), 0);
  EXPECT_EQ(textio::TakeIoError(), 161);
  EXPECT_EQ(textio::ReadNumber(file), 1) << "the next read passes again";
  textio::CloseFile(file);

  host->FailCall(HostCall::kOpenForWriting, EMFILE);
  textio::OpenForWriting(file, "out");
  EXPECT_EQ(textio::TakeIoError(), 4);
  // The count belongs to the host and not to a handle, so it runs on across the two rounds below:
  // the first uses up the skipped write, and the second meets the failure.
  host->FailCall(HostCall::kWrite, ENOSPC, 1);
  textio::OpenForWriting(file, "out");
  textio::WriteText(file, "x", 0);
  textio::CloseFile(file);
  EXPECT_EQ(textio::TakeIoError(), 0) << "the first write is skipped";
  textio::OpenForWriting(file, "out");
  textio::WriteText(file, "x", 0);
  textio::CloseFile(file);
  // Taken after the close, so the check holds whether the text goes out during WriteText or only
  // when the file is closed.
  EXPECT_EQ(textio::TakeIoError(), 101);
}

}  // namespace
}  // namespace kit_testing
