#include "textio/file_ops.h"

#include <algorithm>

#include "textio/host.h"
#include "textio/io_error.h"
#include "textio/text_file.h"

namespace textio {
void EraseFile(std::string_view name) {
  const IoCode code = CurrentHost().Remove(UsedFileName(name));
  if (code != kNoError) SetIoError(code);
}

void RenameFile(std::string_view from, std::string_view to) {
  const IoCode code = CurrentHost().Rename(UsedFileName(from), UsedFileName(to));
  if (code != kNoError) SetIoError(code);
}

}  // namespace textio
