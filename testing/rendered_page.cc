/*
 * Runs headless Chromium on a page under a time limit, lets it dump the parsed document to a file,
 * and returns that file's bytes.
 */
#include "testing/rendered_page.h"

#include <unistd.h>

#include <vector>

#include "testing/child_run.h"
#include "testing/file_bytes.h"

namespace kit_testing {

std::string RenderedPage(const std::filesystem::path& page, const std::filesystem::path& profile) {
  std::filesystem::create_directory(profile);
  std::vector<std::string> command{"chromium",
                                   "--headless",
                                   "--disable-gpu",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--user-data-dir=" + profile.string()};
  // Chromium refuses to start as root with its sandbox on.
  if (::geteuid() == 0) command.push_back("--no-sandbox");
  command.push_back("--dump-dom");
  // The path must be absolute: with page.html, the URL would name a host instead of a file.
  command.push_back("file://" + page.string());
  const std::filesystem::path dom = profile.parent_path() / "dom.html";
  RunChild(command, ".", dom.string(), {.wall_seconds = 120}, "/dev/null");
  return ReadBytes(dom);
}

}  // namespace kit_testing
