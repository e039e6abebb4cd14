// The runner's file steps around one run: the jury's test input copied to the name the
// contestant's program reads, stale answers removed, the program's answer moved to the name the
// grader reads. Every failure on these files is a fatal stop with its code.
#pragma once

#include <cstdint>
#include <string_view>

namespace runner {

/// Copies the file's bytes unchanged; `to` is created or emptied.
void CopyFile(std::string_view from, std::string_view to);

/// Copies the file's bytes into a new memory file, rewound to its start, and returns its handle;
/// `bytes` takes the size. Memory that cannot be had is a fatal stop with code 203.
int CopyIntoMemoryFile(std::string_view from, std::int64_t& bytes);

/// Replaces the file with one that holds `bytes`, whole or not at all; `role` names it in a
/// reason line.
void WriteWholeFile(std::string_view role, std::string_view name, std::string_view bytes);

/// Replaces the file with the bytes of the handle `from`, from where it stands to its end,
/// passed block by block (an answer may be as large as the output limit); `role` names it in a
/// reason line.
void WriteFileFrom(std::string_view role, std::string_view name, int from);

/// Removes the file when it exists; a missing file is no failure.
void EraseIfPresent(std::string_view name);

/// Renames `from` to `to`, replacing `to`. False, and nothing done, when `from` does not exist.
bool MoveIfPresent(std::string_view from, std::string_view to);

/// True when `name` is a regular file with no other name. Otherwise false, and anything but a
/// directory is removed: a program could leave a link to the jury's answer (the grader follows
/// links, even past a sandbox that hid the jury's files from the program) or a special file.
bool KeepOnlyPlainFile(std::string_view name);

}  // namespace runner
