// The in-memory host behaves as the kit expects of a host: the codes of missing files and
// directories, bytes written read back whole, reads cut short at any size, handles reused, and
// standard output kept apart from the files.
#include "testing/memory_host.h"

#include <gtest/gtest.h>

#include <string>

#include "textio/io_error.h"
#include "textio/number_token.h"
#include "textio/text_file.h"
#include "textio/text_writer.h"

namespace textio {
namespace {

TEST(MemoryHost, TellsAMissingFileFromAMissingDirectory) {
  kit_testing::ScopedMemoryHost host;
  host->AddFile("jury\\RUX1.BE", "10\r\n");
  struct Row {
    const char* name;
    IoCode code;
  };
  // The last two rows test the edges: a name without a directory gets kFileNotFound even though no
  // file lies at the top level, and a name that differs only in case is another file.
  const Row rows[] = {{"jury\\RUX1.BE", kNoError},      {"jury/RUX1.BE", kNoError},
                      {"jury\\RUX2.BE", kFileNotFound}, {"jurx\\RUX1.BE", kPathNotFound},
                      {"RUX1.BE", kFileNotFound},       {"jury\\rux1.be", kFileNotFound}};
  for (const Row& row : rows) {
    TextFile file;
    OpenForReading(file, row.name);
    EXPECT_EQ(TakeIoError(), row.code) << row.name;
    // A failed open leaves nothing to close, so only the rows that expect kNoError get here.
    if (file.IsOpen()) CloseFile(file);
  }
  EXPECT_EQ(host->Remove("jury\\RUX2.BE"), kFileNotFound);
  EXPECT_EQ(host->Rename("nowhere\\a", "b"), kPathNotFound);
}

TEST(MemoryHost, ReadsBackWhatWasWrittenInReadsOfAnySize) {
  kit_testing::ScopedMemoryHost host;
  TextFile out;
  OpenForWriting(out, "numbers");
  for (int n = 1; n <= 500; ++n) {
    WriteNumber(out, n, 0);
    WriteChar(out, ' ', 0);
  }
  CloseFile(out);
  ASSERT_EQ(TakeIoError(), kNoError);
  // Chunk 0 fills each request; with 1, a number such as 500 arrives digit by digit, so the reader
  // must carry it across refills.
  for (const std::size_t chunk : {0, 1, 2, 7, 1000}) {
    host->SetReadChunk(chunk);
    TextFile in;
    OpenForReading(in, "numbers");
    long long sum = 0;
    // The 501st read meets only the last space and the end of the file; it must add 0 and raise no
    // error, which leaves the sum at 125250.
    for (int n = 1; n <= 501; ++n) sum += ReadNumber(in);
    EXPECT_EQ(TakeIoError(), kNoError) << "chunk " << chunk;
    EXPECT_EQ(sum, 500 * 501 / 2) << "chunk " << chunk;
    CloseFile(in);
  }
  EXPECT_EQ(host->bytes_written(), host->FindFile("numbers")->size());
}

TEST(MemoryHost, KeepsTheOldBytesForAReaderWhenTheFileIsWrittenAnewOrRemoved) {
  kit_testing::ScopedMemoryHost host;
  host->AddFile("a", "old");
  const HostOpen reader = host->OpenForReading("a");
  ASSERT_EQ(reader.code, kNoError);
  const HostOpen writer = host->OpenForWriting("a");
  ASSERT_EQ(writer.code, kNoError);
  EXPECT_NE(writer.handle, reader.handle);
  const std::string text = "new";
  EXPECT_EQ(host->Write(writer.handle, {reinterpret_cast<const std::uint8_t*>(text.data()), 3}),
            kNoError);
  // Removal takes away the name only: the reader opened before the rewrite must still get the old
  // bytes.
  EXPECT_EQ(host->Remove("a"), kNoError);
  std::uint8_t bytes[8];
  const HostTransfer got = host->Read(reader.handle, bytes);
  // The buffer has room for 8 bytes but 3 arrive, so the string is built from the count handed
  // back.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), got.bytes), "old");
  EXPECT_EQ(host->FindFile("a"), nullptr);
  EXPECT_EQ(host->Close(reader.handle), kNoError);
  EXPECT_EQ(host->Close(reader.handle), kGeneralFailure);
  // A closed handle is handed out again.
  host->AddFile("b", "");
  // The writer is still open, so the reader's handle is the one free for reuse.
  EXPECT_EQ(host->OpenForReading("b").handle, reader.handle);
}

TEST(MemoryHost, KeepsStandardOutputApartFromTheFiles) {
  kit_testing::ScopedMemoryHost host;
  TextFile& console = StandardOutput();
  WriteText(console, "1 .", 0);
  ASSERT_EQ(TakeIoError(), kNoError);
  EXPECT_EQ(host->TakeConsole(), "1 .");
  EXPECT_EQ(host->TakeConsole(), "");
  // Taking the console's text does not reset this count, which includes standard output.
  EXPECT_EQ(host->bytes_written(), 3U);
}

}  // namespace
}  // namespace textio
