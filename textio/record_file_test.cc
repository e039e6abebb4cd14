// Reading fixed-size records: whole records, a short last one, and the read-only rule.
#include "textio/record_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>

#include "testing/scratch_directory.h"
#include "textio/io_error.h"

namespace textio {
namespace {

// Every test opens its file with record size 4, the size of `record_`, so the whole array is
// always the target. `file_` is declared after `scratch_` and is therefore destroyed first, while
// the directory still exists.
class RecordFileTest : public ::testing::Test {
 protected:
  kit_testing::ScratchDirectory scratch_;
  RecordFile file_;
  std::array<std::uint8_t, 4> record_{};
};

TEST_F(RecordFileTest, ReadsRecordsInOrderAndIgnoresWhatFollows) {
  // The length 12 is given because the data holds zero bytes; a plain literal would end after the
  // sixth byte.
  kit_testing::WriteBytes("r", std::string("\x01\x02\x03\x04\xFF\xFF\x00\x00\x09\x09\x09\x09", 12));
  OpenRecords(file_, "r", 4);
  ReadRecord(file_, record_);
  EXPECT_EQ(record_, (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
  ReadRecord(file_, record_);
  EXPECT_EQ(record_, (std::array<std::uint8_t, 4>{0xFF, 0xFF, 0, 0}));
  CloseFile(file_);
  EXPECT_EQ(TakeIoError(), 0);
}

TEST_F(RecordFileTest, AShortRecordIsADiskReadError) {
  // Five bytes make one whole record and one byte of a second, so the first read succeeds and the
  // next falls short.
  kit_testing::WriteBytes("r", "\x01\x02\x03\x04\x05");
  OpenRecords(file_, "r", 4);
  ReadRecord(file_, record_);
  EXPECT_EQ(TakeIoError(), 0);
  ReadRecord(file_, record_);
  EXPECT_EQ(TakeIoError(), kDiskReadError);
}

TEST_F(RecordFileTest, ReadingGoesOnWhileACodeIsPending) {
  kit_testing::WriteBytes("r", std::string("\x07\x00\x00\x00", 4));
  OpenRecords(file_, "r", 4);
  // A byte of 7 shows that the read took place, and the code taken afterwards shows that it left
  // the pending one alone.
  SetIoError(kInvalidNumber);
  ReadRecord(file_, record_);
  EXPECT_EQ(record_[0], 7);
  EXPECT_EQ(TakeIoError(), kInvalidNumber);
}

TEST_F(RecordFileTest, OpenFailures) {
  OpenRecords(file_, "missing", 4);
  EXPECT_EQ(TakeIoError(), kFileNotFound);
  CloseFile(file_);
  EXPECT_EQ(TakeIoError(), kFileNotOpen);
  kit_testing::WriteBytes("locked", "12345678");
  // Mode 0444 still allows reading, so it is the request for write access that gets refused.
  ASSERT_EQ(::chmod("locked", 0444), 0);
  OpenRecords(file_, "locked", 4);
  EXPECT_EQ(TakeIoError(), kAccessDenied);
}

}  // namespace
}  // namespace textio
