// The kit's number-token reader against the reference reading, on a file of arbitrary bytes and
// an arbitrary sequence of ReadNumber, SkipLine, SeekLineEnd, ReadLineNumbers and TakeIoError.
//
// Input: byte 0 shapes the file and the host's reads, byte 1 places the text before a block
// edge, byte 2 is the number n of operation bytes that follow; the rest is the text.
//   shape bits 0-1: 0 the text alone; 1 the text repeated past the first 64 KiB block;
//                   2 blanks up to the text, which starts byte 1 bytes before the block edge;
//                   3 the same with token bytes and no CR in front of the text.
//   shape bits 2-4: reads of the whole block (0) or cut to 1, 2, 3, 7, 31, 32 or 33 bytes, or
//                   to 997 times that for files above 4 KiB (a byte at a time would be slow).
//   operation bits 0-1: ReadNumber, SkipLine, SeekLineEnd, TakeIoError; bits 2-4 (+1) times
//                   4 to the power of bits 5-7: how often in a row. SeekLineEnd changes
//                   nothing when repeated, so with bits 5-7 above 0 it stands instead for one
//                   ReadLineNumbers with room for (bits 2-4 (+1)) times 4 to the power of
//                   (bits 5-7 less 1) numbers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/fuzz_setup.h"
#include "fuzz/support/reference_reader.h"
#include "testing/unconsumed_text.h"
#include "textio/arguments.h"
#include "textio/io_error.h"
#include "textio/number_token.h"
#include "textio/text_file.h"

namespace {

constexpr std::size_t kBlock = textio::kTextBufferBytes;
constexpr std::size_t kHeaderBytes = 3;
// Enough to walk through two blocks of short tokens, few enough to keep every input fast.
constexpr long kMaxCalls = 300'000;
constexpr int kStuckCalls = 3;
constexpr std::size_t kSmallFile = 4096;
constexpr std::size_t kLargeFileChunkFactor = 997;

kit_testing::MemoryHost* host = nullptr;
constexpr const char* kFileName = "tokens.txt";

std::string ShapeFile(std::uint8_t shape, std::size_t before_edge, std::string_view text) {
  switch (shape & 3) {
    case 1: {
      std::string file(text);
      while (!text.empty() && file.size() < kBlock + text.size()) file += text;
      return file;
    }
    case 2:
      return std::string(kBlock - before_edge, ' ') + std::string(text);
    case 3:
      return std::string(kBlock - before_edge, '7') + std::string(text);
    default:
      return std::string(text);
  }
}

// One call of `operation` on both readers; they must agree on what it returns.
void RunBoth(int operation, textio::TextFile& file, fuzzing::ReferenceReader& reference) {
  switch (operation) {
    case 0:
      fuzzing::RequireEqual(textio::ReadNumber(file), reference.ReadNumber(), "ReadNumber");
      break;
    case 1:
      textio::SkipLine(file);
      reference.SkipLine();
      break;
    case 2:
      fuzzing::RequireEqual(textio::SeekLineEnd(file), reference.SeekLineEnd(), "SeekLineEnd");
      break;
    default:
      fuzzing::RequireEqual(textio::TakeIoError(), reference.TakeIoError(), "TakeIoError");
      break;
  }
  fuzzing::RequireEqual(textio::IoErrorPending(), reference.pending() != 0, "pending error");
}

// The run of numbers on a line, by its definition: SeekLineEnd and ReadNumber in turn.
textio::LineNumbers ReferenceLineNumbers(fuzzing::ReferenceReader& reference,
                                         std::vector<std::int32_t>& values, std::size_t room) {
  textio::LineNumbers got;
  values.clear();
  while (got.count < room) {
    if (reference.SeekLineEnd()) {
      got.line_ended = true;
      break;
    }
    const std::int32_t value = reference.ReadNumber();
    if (reference.pending() != 0) break;
    values.push_back(value);
    ++got.count;
  }
  return got;
}

void ReadLineNumbersOnBoth(std::size_t room, textio::TextFile& file,
                           fuzzing::ReferenceReader& reference) {
  static std::vector<std::int32_t> kit_values;
  static std::vector<std::int32_t> reference_values;
  kit_values.assign(room, 0);
  const textio::LineNumbers got = textio::ReadLineNumbers(file, kit_values);
  const textio::LineNumbers expected = ReferenceLineNumbers(reference, reference_values, room);
  fuzzing::RequireEqual(static_cast<long long>(got.count), static_cast<long long>(expected.count),
                        "ReadLineNumbers count");
  fuzzing::RequireEqual(got.line_ended, expected.line_ended, "ReadLineNumbers line end");
  for (std::size_t i = 0; i < got.count; ++i) {
    if (kit_values[i] == reference_values[i]) continue;
    fuzzing::RequireEqual(kit_values[i], reference_values[i],
                          "ReadLineNumbers value " + std::to_string(i));
  }
  fuzzing::RequireEqual(textio::IoErrorPending(), reference.pending() != 0, "pending error");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  host = &fuzzing::SetUpFuzzTarget();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeaderBytes) return 0;
  const std::uint8_t shape = data[0];
  const std::size_t before_edge = data[1];
  const std::size_t operation_count = data[2];
  if (size < kHeaderBytes + operation_count) return 0;
  const std::uint8_t* const operations = data + kHeaderBytes;
  const std::string_view text(reinterpret_cast<const char*>(operations + operation_count),
                              size - kHeaderBytes - operation_count);

  // The command-line conversion follows the same number syntax.
  fuzzing::RequireEqual(textio::ParseNumber(text.substr(0, 40)),
                        fuzzing::ReferenceParseNumber(text.substr(0, 40)), "ParseNumber");

  const std::string bytes = ShapeFile(shape, before_edge, text);
  host->AddFile(kFileName, bytes);
  const std::size_t chunk = fuzzing::ReadChunkOf(shape >> 2);
  host->SetReadChunk(bytes.size() > kSmallFile ? chunk * kLargeFileChunkFactor : chunk);
  textio::TextFile file;
  textio::OpenForReading(file, kFileName);
  fuzzing::RequireEqual(textio::TakeIoError(), 0, "open");
  fuzzing::ReferenceReader reference(bytes);

  long calls = 0;
  for (std::size_t i = 0; i < operation_count && calls < kMaxCalls; ++i) {
    const std::uint8_t operation = operations[i];
    const long times = (((operation >> 2) & 7) + 1L) << (2 * (operation >> 5));
    if ((operation & 3) == 2 && (operation >> 5) != 0) {
      const long room = times >> 2;
      ReadLineNumbersOnBoth(static_cast<std::size_t>(room), file, reference);
      calls += room;
      continue;
    }
    // Once a few calls in a row change nothing (at the end of the file, in front of the end
    // mark, while a code is pending), the rest of the run would only repeat them.
    int unchanged = 0;
    for (long t = 0; t < times && calls < kMaxCalls && unchanged < kStuckCalls; ++t, ++calls) {
      const std::size_t position = reference.position();
      const std::uint16_t pending = reference.pending();
      RunBoth(operation & 3, file, reference);
      const bool changed = reference.position() != position || reference.pending() != pending;
      unchanged = changed ? 0 : unchanged + 1;
    }
  }

  fuzzing::RequireEqual(textio::TakeIoError(), reference.TakeIoError(), "last TakeIoError");
  fuzzing::RequireEqual(kit_testing::Unconsumed(file), reference.Rest(), "bytes left unconsumed");
  textio::CloseFile(file);
  fuzzing::RequireEqual(textio::TakeIoError(), 0, "close");
  host->SetReadChunk(0);
  return 0;
}
