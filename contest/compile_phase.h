// Compiling the contestants' sources before their pairs run: each distinct source once, in a box
// of its own (timing_runner --compile), at most `slots` at once. A compiled program is kept under
// results/.compiled/<fingerprint>/ and used again while the source's bytes and names, the
// language's compile command, binds and limits, and the compiler (its resolved path and version
// line) stay the same; a rerun of a pair leaves it there. Runs side by side on one results folder
// (the shards of a contest) compile each fingerprint once: the compile holds the lock
// results/.compiled/<fingerprint>.lock, and a run that finds it held waits, then takes the
// holder's outcome (or compiles, when the holder ended without one).
#pragma once

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "contest/contest_file.h"
#include "contest/handed_in.h"
#include "contest/job_plan.h"
#include "contest/job_pool.h"
#include "contest/process_host.h"
#include "process/machine_lock.h"

namespace contest {

/// The folder under the results that holds the compiled programs.
inline constexpr const char* kCompiledFolder = ".compiled";

struct CompiledSource {
  enum class State { kToCompile, kCompiled, kNotCompiled, kFailed };
  State state = State::kToCompile;
  std::string fingerprint;         // SHA-256, 64 hexadecimal digits
  std::filesystem::path folder;    // results/.compiled/<fingerprint>
  std::filesystem::path program;   // folder/PROGRAM
  std::filesystem::path messages;  // folder/compile.log: the compiler's messages
  std::string failure;             // kFailed: why the jury must look, not the contestant
};

/// The compiler and the run's interpreter, where the box finds them: the box's PATH
/// (/usr/local/bin:/usr/bin:/bin) with links resolved; nothing when the machine lacks it.
std::optional<std::filesystem::path> FindInBox(const std::string& command);

/// The fingerprint of a compile: every input of it, each named, in one SHA-256.
std::string CompileFingerprint(std::string_view source_bytes, const std::string& source_name,
                               const std::string& program_name, const Language& language,
                               const std::string& compiler_path, const std::string& version_line);

/// The runner's command line for one compile, from the compile's folder.
std::vector<std::string> CompileArguments(const std::filesystem::path& runner,
                                          const Language& language, const std::string& source_name,
                                          const std::string& program_name);

class CompilePhase {
 public:
  CompilePhase(const Contest& contest, std::filesystem::path runner, ProcessHost& host)
      : contest_(contest), runner_(std::move(runner)), host_(host) {}

  /// Finds what each pair handed in and for each source its fingerprint and whether it is
  /// compiled already. Throws ContestError with exit status 69, naming the contestants and tasks,
  /// when some source's language lacks its compiler, its interpreter or a bind on this machine.
  void Plan(const std::vector<const Pair*>& pairs);
  /// The sources of these pairs (planned before) that are not compiled yet are to be compiled.
  void Queue(const std::vector<const Pair*>& pairs);
  /// The number of sources still to compile.
  std::size_t ToCompile() const;
  /// Compiles them; a source that another run compiles meanwhile is waited for. Without a
  /// terminal (`live` false) each finished compile is a line on `err`, so that a log shows the
  /// compiles going on.
  PoolEnd Run(int slots, std::FILE* err, bool live);

  const HandedIn& HandedInOf(const Pair& pair) const { return handed_in_.at(&pair); }
  /// For a pair whose source is compiled (or failed to): what came of it.
  const CompiledSource& CompiledOf(const Pair& pair) const;

 private:
  struct Compiler {
    std::string path;
    std::string version_line;
  };
  const Compiler& CompilerOf(const Language& language);
  std::string VersionLine(const Language& language, const std::filesystem::path& compiler);
  // What became of a compile in this round of the pool.
  enum class Turn { kCompiling, kFoundKept, kBusy };
  void PlanSource(const Pair& pair, const HandedIn& found);
  bool TakeCompileLock(std::size_t job, CompiledSource& source);
  std::vector<StepCommand> Prepare(std::size_t job);
  void TellCompiled(std::size_t job, std::size_t done, std::FILE* err) const;
  bool Finished(std::size_t job, const std::vector<StepEnd>& ends);

  const Contest& contest_;
  std::filesystem::path runner_;
  ProcessHost& host_;
  std::map<const Pair*, HandedIn> handed_in_;
  std::map<const Pair*, std::string> fingerprint_of_;
  std::map<std::string, CompiledSource> sources_;  // by fingerprint
  std::map<std::string, const Pair*> first_pair_;  // the pair whose source is compiled
  std::vector<std::string> to_compile_;            // fingerprints, in order
  std::vector<std::string> round_;                 // those of this round of the pool
  std::vector<Turn> turns_;                        // by job of the round
  std::map<std::string, process::MachineLock> held_;  // the compiles' locks, by fingerprint
  std::map<std::string, Compiler> compilers_;      // by language
};

}  // namespace contest
