/*
 * Turns the words after the mode word into a CompileOptions, or into a text that says why they are
 * refused. The parser writes option values straight into the caller's struct, while the positional
 * words come back as the parser's remainder. That remainder is checked for an unknown option, for
 * missing words and for file names that cannot share one folder, and is copied into the struct
 * only when every check has passed. A refused line can therefore leave the limits changed but not
 * the source, program or command.
 */
#include "runner/compile_options.h"

#include <CLI/CLI.hpp>

#include "cli/command_line.h"
#include "runner/runner_options.h"

namespace runner {
namespace {

constexpr const char* kProgramName = "timing_runner --compile";

// Indexes into the remaining words. Each is also the number of words that must come before it,
// which the size checks rely on.
enum Position { kSource, kProgram, kCommand };

constexpr const char* kDescription =
    "Compiles one source in a box of its own: the source is copied into the box's writable\n"
    "working folder, /usr, the box's system files and the --bind paths are visible read-only,\n"
    "nothing else is, and there is no network. The compiler's standard output and standard error\n"
    "are printed together (of a flood the first and the last 32 KiB); the one file {program} is\n"
    "taken out of the box.\n"
    "\n"
    "SOURCE    the source to compile; inside the box it is {source}, under its own name\n"
    "PROGRAM   where the compiled program goes; inside the box it is {program}, under its name.\n"
    "          A COMMAND that names no {program} only checks the source, which is then PROGRAM\n"
    "COMMAND   the compiler and its arguments, {source} and {program} anywhere in them\n"
    "\n"
    "Example: timing_runner --compile kelpa.c kelpa gcc -O2 -o {program} {source} -lm\n"
    "Exit status: 0 compiled; 1 not compiled (the compiler failed, met a limit or left no\n"
    "program); 64 command-line mistake; 69 no box can be made here; otherwise the run-time error\n"
    "code of a fault of the runner's own files.";

// The parser keeps references to the fields, so `options` must outlive the parse. Times are in
// tenths of a second: --cpu 15 means 1.5 s.
void DescribeOptions(CLI::App& app, CompileOptions& options) {
  app.add_option("--cpu", options.cpu_tenths, "CPU time limit in tenths, all processes together")
      ->check(CLI::Range(std::int64_t{1}, run_record::kMaxWallTenths))
      ->default_val(kCompileCpuTenths);
  app.add_option("--wall", options.wall_tenths, "wall-clock limit in tenths")
      ->check(CLI::Range(std::int64_t{1}, run_record::kMaxWallTenths))
      ->default_val(kCompileWallTenths);
  app.add_option("--memory", options.memory_mib, "memory limit in MiB: all processes together")
      ->check(CLI::Range(std::int64_t{1}, run_record::kMaxMemoryMib))
      ->default_val(kCompileMemoryMib);
  app.add_option("--output", options.output_mib, "output limit in MiB: the largest file and all")
      ->check(CLI::Range(std::int64_t{1}, run_record::kMaxOutputMib))
      ->default_val(kCompileOutputMib);
  app.add_option("--processes", options.processes, "processes and threads at once")
      ->check(CLI::Range(std::int64_t{1}, run_record::kMaxProcesses))
      ->default_val(kCompileProcesses);
  // Each --bind takes exactly one word and may be repeated. Without this limit a list option would
  // go on to swallow SOURCE and PROGRAM.
  app.add_option("--bind", options.binds, "a file or folder the compiler needs, read-only")
      ->allow_extra_args(false);
  // No default value is set here, so an absent --box leaves the optional empty.
  app.add_option("--box", options.box,
                 "box number, 0..999, held for the whole compile (default: the lowest number no "
                 "running runner holds)")
      ->check(CLI::Range(0, run_record::kMaxBoxNumber));
}

// The box's working folder holds both files by their names, so the names must be plain and apart.
std::string NameProblem(const std::string& source, const std::string& program) {
  // Without a slash, rfind gives npos and adding 1 wraps to 0, so the whole path is the name.
  // "out/kelpa" gives "kelpa", and "out/" gives an empty name.
  const auto name = [](const std::string& path) { return path.substr(path.rfind('/') + 1); };
  if (name(source).empty() || name(source) == "." || name(source) == "..") {
    return "SOURCE '" + source + "' names no file";
  }
  if (name(program).empty() || name(program) == "." || name(program) == "..") {
    return "PROGRAM '" + program + "' names no file";
  }
  // Only the last parts are compared: a/kelpa and b/kelpa are refused, since both would land on
  // one path in the box.
  if (name(source) == name(program)) return "SOURCE and PROGRAM need names of their own";
  return "";
}

bool TakePositionals(const CLI::App& app, const std::vector<std::string>& rest,
                     CompileOptions& options, std::string& text) {
  // A lone "-" is let through as a name; a longer first word with a dash is reported as an unknown
  // option.
  if (!rest.empty() && rest[kSource].size() > 1 && rest[kSource][0] == '-') {
    text = cli::UnknownOptionText(app, rest[kSource]);
    return false;
  }
  // With one word, size 1 is above kSource but not above kProgram, so PROGRAM is named as missing;
  // with two words it is COMMAND.
  if (rest.size() <= kCommand) {
    text = "missing " + std::string(rest.size() <= kSource    ? "SOURCE"
                                    : rest.size() <= kProgram ? "PROGRAM"
                                                              : "COMMAND");
    return false;
  }
  text = NameProblem(rest[kSource], rest[kProgram]);
  if (!text.empty()) return false;
  // Only the compiler's own name must be non-empty; empty arguments after it are kept.
  if (rest[kCommand].empty()) {
    text = "COMMAND is empty";
    return false;
  }
  for (const std::string& bind : options.binds) {
    if (bind.empty() || bind[0] != '/') {
      text = "--bind '" + bind + "' is not an absolute path";
      return false;
    }
  }
  options.source = rest[kSource];
  options.program = rest[kProgram];
  options.command.assign(rest.begin() + kCommand, rest.end());
  return true;
}

}  // namespace

CommandLine ReadCompileLine(const std::vector<std::string>& words, CompileOptions& options,
                            std::string& text) {
  CLI::App app(kDescription);
  cli::SetUpApp(app, kRunnerName);
  // Replaces the plain runner name given to the setup call, so that the mode and the positional
  // words show in the name.
  app.name(std::string(kProgramName) + " [OPTION...] SOURCE PROGRAM COMMAND [ARG...]");
  // Everything from SOURCE on is the compile's: the compiler's arguments pass as they are.
  cli::PassRestAsIs(app);
  DescribeOptions(app, options);
  // Any result but kRun ends here, before the positional words are looked at.
  if (const CommandLine parsed = cli::ParseWords(app, words, text); parsed != CommandLine::kRun) {
    return parsed;
  }
  return TakePositionals(app, app.remaining(), options, text) ? CommandLine::kRun
                                                         : CommandLine::kMistaken;
}

}  // namespace runner
