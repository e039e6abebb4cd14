// The run records (TASKd.RUN) that a timing run leaves, read by the kit's own parser, so that a
// benchmark's figure rests on the same reading of a record as the driver's.
#pragma once

#include <filesystem>
#include <optional>

#include "run_record/run_record.h"

namespace bench {

/// The record in `path`; nothing when it is missing or not a whole record.
std::optional<run_record::RunRecord> ReadRunRecord(const std::filesystem::path& path);

}  // namespace bench
