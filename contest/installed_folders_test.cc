// Which folders an installation owns, found from where its program lies, and whether a results
// folder lies inside one: links, names that only begin alike, and folders not made yet.
#include "contest/installed_folders.h"

#include <gtest/gtest.h>

#include "testing/file_bytes.h"
#include "testing/scratch_directory.h"

namespace contest {
namespace {

namespace fs = std::filesystem;

// An installation under PREFIX as the kit's install makes it: a program and the documents.
struct Installation {
  fs::path prefix;
  fs::path program;
  fs::path documents;
};

Installation Install(const fs::path& prefix) {
  Installation made{prefix, prefix / KIT_INSTALL_BINDIR / "contest_runner",
                    prefix / KIT_INSTALL_DOCDIR};
  fs::create_directories(made.program.parent_path());
  fs::create_directories(made.documents / "examples");
  kit_testing::WriteBytes(made.program.string(), "");
  return made;
}

TEST(InstalledFoldersTest, TheDocumentsAreFoundBesideAnInstalledProgram) {
  kit_testing::ScratchDirectory scratch;
  const Installation kit = Install(fs::path(scratch.path()) / "usr");
  EXPECT_EQ(InstalledDocuments(kit.program), fs::canonical(kit.documents));
  // Through a link to the program, as /usr/local/bin/contest_runner -> /usr/bin/... would be.
  fs::create_directories("elsewhere");
  fs::create_symlink(kit.program, "elsewhere/contest_runner");
  EXPECT_EQ(InstalledDocuments("elsewhere/contest_runner"), fs::canonical(kit.documents));
}

TEST(InstalledFoldersTest, AProgramOutsideAnInstallationOwnsNoDocuments) {
  kit_testing::ScratchDirectory scratch;
  // A build tree: the program in bin/, but no documents beside it.
  fs::create_directories("build/bin");
  kit_testing::WriteBytes("build/bin/contest_runner", "");
  EXPECT_EQ(InstalledDocuments("build/bin/contest_runner"), std::nullopt);
  // Documents there, but the program not in a program folder of the installation.
  const Installation kit = Install("usr");
  kit_testing::WriteBytes("usr/contest_runner", "");
  EXPECT_EQ(InstalledDocuments("usr/contest_runner"), std::nullopt);
}

TEST(InstalledFoldersTest, AResultsFolderLiesWithinTheDocumentsOnlyInsideThem) {
  kit_testing::ScratchDirectory scratch;
  const Installation kit = Install("usr");
  fs::create_directories("mine");
  fs::create_directory_symlink(fs::absolute(kit.documents / "examples"), "mine/linked");
  const std::string sibling = kit.documents.string() + "-old";
  fs::create_directories(sibling);
  struct Case {
    fs::path results;
    bool inside;
  };
  const Case cases[] = {
      {kit.documents, true},
      {kit.documents / "examples" / "results", true},  // not made yet
      {kit.documents / "examples" / "results" / "deeper", true},
      {"mine/linked/results", true},  // through a link
      {kit.documents / ".." / "other" / "results", false},
      {fs::path(sibling) / "results", false},  // a name that only begins alike
      {"mine/results", false},
      {kit.prefix, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LiesWithin(c.results, kit.documents), c.inside) << c.results;
  }
}

}  // namespace
}  // namespace contest
