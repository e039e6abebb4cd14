// ReadStickTest on an arbitrary RUX test input, against a plain reading of the reader's rules:
// the same fatal stop (106 for a token that is no number, 201 for a position count outside
// 0..199, each at the step where the rules raise it), or, when the file is read whole, the same
// record, with the entries above the count left as they were.
//
// Input: byte 0 picks how the host cuts reads (bits 0-2, see ReadChunkOf); the rest is the test
// input, byte for byte.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "cut/stick_test_reader.h"
#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/fuzz_setup.h"
#include "fuzz/support/reference_reader.h"
#include "testing/stop_capture.h"
#include "textio/fatal_stop.h"
#include "textio/io_error.h"

namespace {

constexpr textio::IoCode kRangeCheck = 201;

// Thrown by the plain reading where the rules stop the run.
struct Stop {
  textio::IoCode code;
};

void Check(const fuzzing::ReferenceReader& file) {
  if (file.pending() != 0) throw Stop{file.pending()};
}

void ReadByTheRules(fuzzing::ReferenceReader& file, cut::StickTest& stick) {
  stick.StickLength = file.ReadNumber();
  file.SkipLine();
  Check(file);
  stick.PositionCount = file.ReadNumber();
  // Before the pending code: a count that is no number reads as 0 and is reported as such.
  if (stick.PositionCount < 0 || stick.PositionCount > cut::MaxPositionCount) {
    throw Stop{kRangeCheck};
  }
  file.SkipLine();
  Check(file);
  for (std::int32_t i = 0; i < stick.PositionCount; ++i) {
    stick.Positions[static_cast<std::size_t>(i)] = file.ReadNumber();
    Check(file);
  }
}

// What an earlier test left in the caller's record: every entry holds something.
cut::StickTest EarlierTest() {
  cut::StickTest stick;
  stick.StickLength = stick.PositionCount = -7;
  for (std::size_t i = 0; i < stick.Positions.size(); ++i) {
    stick.Positions[i] = static_cast<std::int32_t>(0x5A5A0000U + i);
  }
  return stick;
}

kit_testing::MemoryHost* host = nullptr;
constexpr const char* kTestPrefix = "jury\\";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  host = &fuzzing::SetUpFuzzTarget();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  host->AddFile(std::string(kTestPrefix) + "RUX1.BE", input);
  host->SetReadChunk(fuzzing::ReadChunkOf(data[0]));

  cut::StickTest stick = EarlierTest();
  std::optional<textio::IoCode> stopped;
  const std::optional<textio::FatalStopped> stop =
      kit_testing::StopOf([&] { cut::ReadStickTest(kTestPrefix, 1, stick); });
  if (stop) {
    fuzzing::RequireReportForm(*stop);
    stopped = stop->code;
  }
  // The capture took a stop's pending code; a complete read must leave none.
  const textio::IoCode left = textio::TakeIoError();
  if (!stopped) fuzzing::RequireEqual(left, 0, "error left pending by a complete read");
  host->SetReadChunk(0);
  fuzzing::RequireEqual(host->TakeConsole(), "", "console");

  cut::StickTest expected = EarlierTest();
  std::optional<textio::IoCode> expected_stop;
  fuzzing::ReferenceReader reference(input);
  try {
    ReadByTheRules(reference, expected);
  } catch (const Stop& stop) {
    expected_stop = stop.code;
  }
  fuzzing::RequireEqual(stopped.value_or(0), expected_stop.value_or(0), "fatal stop code");
  if (stopped) return 0;
  fuzzing::RequireEqual(stick.StickLength, expected.StickLength, "StickLength");
  fuzzing::RequireEqual(stick.PositionCount, expected.PositionCount, "PositionCount");
  for (std::size_t i = 0; i < stick.Positions.size(); ++i) {
    if (stick.Positions[i] == expected.Positions[i]) continue;
    fuzzing::RequireEqual(stick.Positions[i], expected.Positions[i],
                          "Positions[" + std::to_string(i) + "]");
  }
  return 0;
}
