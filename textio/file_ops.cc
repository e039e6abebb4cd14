/*
 * Removes and renames files through the current host, under the names UsedFileName gives; a
 * failure becomes the pending I/O error, while success leaves that error untouched.
 */
#include "textio/file_ops.h"

#include <algorithm>

#include "textio/host.h"
#include "textio/io_error.h"
#include "textio/stop_reason.h"
#include "textio/text_file.h"

namespace textio {
void EraseFile(std::string_view name) {
  const IoCode code = CurrentHost().Remove(UsedFileName(name));
  if (code != kNoError) SetFileError(code, "remove", "the file", UsedFileName(name));
}

void RenameFile(std::string_view from, std::string_view to) {
  const IoCode code = CurrentHost().Rename(UsedFileName(from), UsedFileName(to));
  // The error names only the old file.
  if (code != kNoError) SetFileError(code, "rename", "the file", UsedFileName(from));
}

}  // namespace textio
