#include "stopwatch/stopwatch_record.h"

#include <array>

#include "textio/io_error.h"
#include "textio/record_file.h"
#include "textio/text_file.h"

namespace stopwatch {
namespace {

constexpr int kBitsPerByte = 8;

void AppendLittleEndian(std::string& bytes, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (std::size_t byte = 0; byte < kValueBytes; ++byte) {
    bytes += static_cast<char>((bits >> (byte * kBitsPerByte)) & 0xFF);
  }
}

std::int32_t LittleEndianValue(std::span<const std::uint8_t, kValueBytes> bytes) {
  std::uint32_t bits = 0;
  for (std::size_t byte = 0; byte < kValueBytes; ++byte) {
    bits |= static_cast<std::uint32_t>(bytes[byte]) << (byte * kBitsPerByte);
  }
  return static_cast<std::int32_t>(bits);
}

}  // namespace

std::string RecordBytes(const StopwatchRecord& record) {
  std::string bytes;
  AppendLittleEndian(bytes, record.time_tenths);
  AppendLittleEndian(bytes, record.marker);
  return bytes;
}

StopwatchRecord RecordOf(std::span<const std::uint8_t, kRecordBytes> bytes) {
  return {LittleEndianValue(bytes.first<kValueBytes>()),
          LittleEndianValue(bytes.last<kValueBytes>())};
}

StopwatchRecord ReadStopwatchRecord(std::string_view file_name) {
  textio::RecordFile file("the stopwatch record");
  // Read value by value: a file that holds the time but not the marker fails at the marker.
  textio::OpenRecords(file, file_name, kValueBytes);
  textio::CheckIo();
  std::array<std::uint8_t, kRecordBytes> bytes{};
  textio::ReadRecord(file, std::span(bytes).first<kValueBytes>());
  textio::ReadRecord(file, std::span(bytes).last<kValueBytes>());
  textio::CheckIo();
  textio::CloseFile(file);
  textio::CheckIo();
  return RecordOf(bytes);
}

void WriteStopwatchRecord(std::string_view file_name, const StopwatchRecord& record) {
  textio::TextFile file("the stopwatch record");
  textio::OpenForWriting(file, file_name);
  textio::CheckIo();
  file.Put(RecordBytes(record));
  textio::CloseFile(file);
  textio::CheckIo();
}

}  // namespace stopwatch
