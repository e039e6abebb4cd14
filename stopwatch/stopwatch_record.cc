#include "stopwatch/stopwatch_record.h"

#include <array>

#include "textio/io_error.h"
#include "textio/record_file.h"
#include "textio/text_file.h"

namespace stopwatch {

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
