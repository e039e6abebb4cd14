/*
 * Parses a file's bytes as a run record and drops the parser's failure text.
 */
#include "bench/run_records.h"

#include <string>

#include "testing/file_bytes.h"

namespace bench {

std::optional<run_record::RunRecord> ReadRunRecord(const std::filesystem::path& path) {
  std::string failure;
  return run_record::ParseRecord(kit_testing::ReadBytes(path), failure);
}

}  // namespace bench
