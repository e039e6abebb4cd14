/*
 * Looks the test directory up through the host and returns a message for the first rule it breaks,
 * or empty text. The comparison is between the directories found, not their spellings, so
 * "../tests" given from inside tests is still caught.
 */
#include "runner/test_directory_check.h"

#include "process/box_view.h"
#include "test_files/test_files.h"
#include "textio/host.h"

namespace runner {

std::string TestDirectoryProblem(const std::string& test_directory) {
  textio::Host& host = textio::CurrentHost();
  // The graders' own prefix, so that the directory checked is the one the files come from.
  const textio::HostDirectory tests =
      host.LookUpDirectory(test_files::TestDirectoryPrefix(test_directory));
  if (!tests.found) return {};
  const std::string named = "TESTDIR " + test_directory + " ";
  // Comes before the box check, so a directory that breaks both rules is reported as the working
  // directory.
  if (tests.SameAs(host.LookUpDirectory("."))) {
    return named +
           "is the working directory, where the answers are written: they would replace the "
           "jury's files; run in another directory";
  }
  const std::string shared = process::SeenByEveryBox(tests.path);
  if (!shared.empty()) {
    return named + "lies inside " + shared +
           ", which every box sees: every program could read the expected answers; keep the "
           "tests elsewhere";
  }
  return {};
}

}  // namespace runner
