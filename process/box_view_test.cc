// Which host paths every box sees: the system folders and files bound into each box, and
// nothing that merely starts with the same letters.
#include "process/box_view.h"

#include <gtest/gtest.h>

namespace process {
namespace {

TEST(SeenByEveryBox, NamesTheBoundFolderThatHoldsThePath) {
  struct Row {
    const char* path;
    const char* folder;
  };
  const Row rows[] = {
      {"/usr", "/usr"},
      {"/usr/local/contest/tests", "/usr"},
      {"/lib64/x", "/lib64"},
      {"/bin", "/bin"},
      {"/etc/alternatives/tests", "/etc/alternatives"},
      {"/usrx/tests", ""},
      {"/libfoo", ""},
      {"/etc/contest", ""},
      {"/home/jury/usr/tests", ""},
      {"/", ""},
      {"/tmp/contest", ""},
  };
  for (const Row& row : rows) EXPECT_EQ(SeenByEveryBox(row.path), row.folder) << row.path;
}

}  // namespace
}  // namespace process
