// Finding the cgroup v2 hierarchy and the own group in the kernel's texts, and choosing where the
// kit's folder goes for root, for a delegated user and for a folder the jury names.
#include "cgroup/hierarchy.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/file_bytes.h"
#include "testing/scratch_directory.h"

namespace cgroup {
namespace {

// The type is the word after the lone "-", which optional fields push to the right: it is word 7
// in the hybrid lines, counting from 0, but word 9 behind "shared:4 master:1". The type must match
// whole, so "cgroup" is passed over.
TEST(FindMount, TakesTheMountOfTypeCgroup2Only) {
  struct Case {
    const char* name;
    const char* mountinfo;
    const char* mount;
  } cases[] = {
      {"hybrid",
       "36 27 0:32 / /sys/fs/cgroup rw,relatime - tmpfs tmpfs rw,mode=755\n"
       "40 36 0:36 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n"
       "46 36 0:42 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n",
       "/sys/fs/cgroup/unified"},
      {"unified, optional fields before the separator",
       "30 23 0:26 / /sys/fs/cgroup rw,nosuid shared:4 master:1 - cgroup2 cgroup2 rw,nsdelegate\n",
       "/sys/fs/cgroup"},
      {"escaped blank in the mount point", "46 36 0:42 / /mnt/c\\040g rw - cgroup2 none rw\n",
       "/mnt/c g"},
      {"only cgroup v1", "40 36 0:36 / /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n", ""},
      {"a line cut short", "46 36 0:42 / /sys/fs/cgroup/unified rw -\n", ""},
      {"empty", "", ""},
  };
  // In the line cut short "-" is the last word, so no type follows and the line is skipped without
  // reading past its end. "\040" becomes 0*64 + 4*8 + 0 = 32, a blank.
  for (const Case& c : cases) EXPECT_EQ(FindMount(c.mountinfo), c.mount) << c.name;
}

TEST(OwnGroup, TakesTheLineOfTheUnifiedHierarchy) {
  EXPECT_EQ(OwnGroup("4:memory:/jobs/7\n0::/user.slice/run.scope\n"), "/user.slice/run.scope");
  EXPECT_EQ(OwnGroup("0::/\n"), "/");
  // A v1 line can also end in ":/", but only the prefix "0::" marks the unified hierarchy.
  EXPECT_EQ(OwnGroup("4:memory:/jobs/7\n1:name=systemd:/\n"), std::nullopt);
}

TEST(ChooseKitPlace, RootUsesTheTopOrTheNamedFolder) {
  const Hierarchy root{"/sys/fs/cgroup/unified", "/jobs/7", true};
  EXPECT_EQ(ChooseKitPlace(root, std::nullopt).parent, "/sys/fs/cgroup/unified");
  // Root may move its boxes anywhere in the hierarchy, wherever it runs itself.
  EXPECT_EQ(ChooseKitPlace(root, "/sys/fs/cgroup/unified/judge/").parent,
            "/sys/fs/cgroup/unified/judge");
}

TEST(ChooseKitPlace, RefusesANamedFolderThatCannotHoldTheBoxes) {
  struct Case {
    const char* name;
    Hierarchy hierarchy;
    const char* named;
    const char* why;
  } cases[] = {
      {"outside the hierarchy",
       {"/sys/fs/cgroup/unified", "/u", false},
       "/sys/fs/cgroup/memory",
       "/sys/fs/cgroup/memory is not in the cgroup v2 hierarchy at /sys/fs/cgroup/unified"},
      {"a prefix of a name is not a parent",
       {"/cg", "/u", true},
       "/cgx/u",
       "/cgx/u is not in the cgroup v2 hierarchy at /cg"},
      {"the user runs elsewhere",
       {"/cg", "/user/1/run", false},
       "/cg/user/2",
       "this process runs in /user/1/run, outside /cg/user/2"},
      {"no hierarchy", {"", "/", true}, "/cg", "this machine has no cgroup v2 hierarchy"},
  };
  // The checks run in a fixed order: a missing mount first, then whether the folder lies in the
  // mount, both for root too, and last where the user runs. "/cgx/u" starts with "/cg", but the
  // next character is "x", not "/". "/cg/user/2" becomes "/user/2", and "/user/1/run" is not below
  // it.
  for (const Case& c : cases) {
    const KitPlace place = ChooseKitPlace(c.hierarchy, std::string(c.named));
    EXPECT_EQ(place.parent, "") << c.name;
    EXPECT_EQ(place.why, c.why) << c.name;
  }
}

TEST(ChooseKitPlace, AUserBelowTheNamedFolderMayUseIt) {
  const Hierarchy user{"/cg", "/user/1/run", false};
  // A named folder is judged by its path alone, so none of these needs to exist. "/cg/user/1"
  // becomes "/user/1", which holds "/user/1/run"; in the next line both are equal, which counts as
  // within.
  EXPECT_EQ(ChooseKitPlace(user, std::string("/cg/user/1")).parent, "/cg/user/1");
  EXPECT_EQ(ChooseKitPlace(user, std::string("/cg/user/1/run")).parent, "/cg/user/1/run");
}

TEST(ChooseKitPlace, AUserWithoutANamedFolderUsesItsGroupOnlyWhenDelegated) {
  const kit_testing::ScratchDirectory scratch;
  std::filesystem::create_directories("run.scope");
  // The scratch folder plays the mount, because this branch asks the file system whether
  // run.scope/cgroup.procs may be written. as_root is set by hand, so the branch is taken whoever
  // runs the test.
  const Hierarchy user{scratch.path(), "/run.scope", false};
  // Without a cgroup.procs to write there, the group is not the user's.
  EXPECT_EQ(ChooseKitPlace(user, std::nullopt).why,
            "the group /run.scope is not delegated to this user");
  kit_testing::WriteBytes("run.scope/cgroup.procs", "");
  EXPECT_EQ(ChooseKitPlace(user, std::nullopt).parent, scratch.path() + "/run.scope");
}

}  // namespace
}  // namespace cgroup
