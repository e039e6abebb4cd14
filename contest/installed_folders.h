// The folders that an installation of the kit owns beside its programs: the documents and the
// example contest in PREFIX/share/doc/grading-kit for programs in PREFIX/bin. A contest run in
// place from there must not write into them: the package manager removes only what it
// installed, and results left there would belong to no package.
#pragma once

#include <filesystem>
#include <optional>

namespace contest {

/// The installed documents' folder of the kit whose program is `program`, resolved through
/// links; none when the program does not lie in an installation's program folder, or the
/// folder does not exist (a build tree).
std::optional<std::filesystem::path> InstalledDocuments(const std::filesystem::path& program);

/// Whether `path`, which need not exist yet, is `folder` or lies inside it, after both are
/// resolved through links and made absolute.
bool LiesWithin(const std::filesystem::path& path, const std::filesystem::path& folder);

}  // namespace contest
