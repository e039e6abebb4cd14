// Removing and renaming files by the kit's names, for the timing runner. Failures set the
// pending I/O error with the host's code, as the opens do.
#pragma once

#include <string_view>

namespace textio {

void EraseFile(std::string_view name);
void RenameFile(std::string_view from, std::string_view to);

}  // namespace textio
