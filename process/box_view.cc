#include "process/box_view.h"

namespace process {
namespace {

// `path` is `folder` or lies below it; "/usrx" is not below "/usr".
bool Holds(std::string_view folder, std::string_view path) {
  return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

}  // namespace

std::string SeenByEveryBox(std::string_view path) {
  if (Holds(kBoxSystemFolder, path)) return std::string(kBoxSystemFolder);
  for (const std::string_view folder : kBoxTopDirectories) {
    if (Holds(folder, path)) return std::string(folder);
  }
  for (const std::string_view file : kBoxSystemFiles) {
    if (Holds(file, path)) return std::string(file);
  }
  return {};
}

}  // namespace process
