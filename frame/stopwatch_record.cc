/*
 * Reads a time and then a marker as two four-byte records and assembles each byte by byte, so the
 * result does not depend on the host's byte order.
 */
#include "frame/stopwatch_record.h"

#include <array>

#include "textio/io_error.h"
#include "textio/record_file.h"

namespace frame {
namespace {

constexpr std::size_t kRecordBytes = 4;

std::int32_t LittleEndianValue(const std::array<std::uint8_t, kRecordBytes>& bytes) {
  // The top byte is cast first because 0x80 or more shifted by 24 would not fit an int. FF FF FF
  // FF becomes 0xFFFFFFFF and so -1.
  const std::uint32_t bits =
      bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
  return static_cast<std::int32_t>(bits);
}

}  // namespace

StopwatchRecord ReadStopwatchRecord(std::string_view file_name) {
  textio::RecordFile file("the stopwatch record");
  textio::OpenRecords(file, file_name, kRecordBytes);
  textio::CheckIo();
  std::array<std::uint8_t, kRecordBytes> time{};
  std::array<std::uint8_t, kRecordBytes> marker{};
  textio::ReadRecord(file, time);
  textio::ReadRecord(file, marker);
  textio::CheckIo();
  textio::CloseFile(file);
  textio::CheckIo();
  return {LittleEndianValue(time), LittleEndianValue(marker)};
}

}  // namespace frame
