/*
 * Lays two signed values out as 8 bytes in memory, then writes them to the named file in a single
 * Put, checking for an I/O error after the open and again after the close.
 */
#include "runner/stopwatch_writer.h"

#include "textio/io_error.h"
#include "textio/text_file.h"

namespace runner {
namespace {

constexpr int kBitsPerByte = 8;

void AppendLittleEndian(std::string& bytes, std::int32_t value) {
  // Shifting an unsigned copy keeps a negative value's bit pattern: -1 gives FF four times, 0x1234
  // gives 34 12 00 00.
  const auto bits = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += kBitsPerByte) {
    bytes += static_cast<char>((bits >> shift) & 0xFF);
  }
}

}  // namespace

std::string StopwatchRecordBytes(std::int32_t tenths, std::int32_t marker) {
  std::string bytes;
  AppendLittleEndian(bytes, tenths);
  AppendLittleEndian(bytes, marker);
  return bytes;
}

void WriteStopwatchRecord(std::string_view name, std::int32_t tenths, std::int32_t marker) {
  textio::TextFile record("the stopwatch record");
  textio::OpenForWriting(record, name);
  textio::CheckIo();
  record.Put(StopwatchRecordBytes(tenths, marker));
  textio::CloseFile(record);
  textio::CheckIo();
}

}  // namespace runner
