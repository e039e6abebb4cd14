/*
 * Compiles one source in a box and turns the outcome into an exit status. A box number is claimed
 * and the box's materials are prepared before the source is loaded into a memory file; the box is
 * then opened and run once. The compiler's messages are printed before the result is judged, so
 * they appear for failed compiles too. Every return after the source is loaded must close its
 * handle.
 */
#include "runner/compile_run.h"

#include <cstdio>

#include "process/process.h"
#include "runner/box_command.h"
#include "runner/box_run.h"
#include "runner/file_steps.h"
#include "runner/message_ends.h"
#include "runner/program_run.h"
#include "runner/timing_run.h"
#include "textio/fatal_stop.h"

namespace runner {
namespace {

constexpr std::int64_t kMillisecondsPerTenth = 100;
constexpr std::int64_t kBytesPerMib = std::int64_t{1} << 20;

std::string FileName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string InBox(const std::string& path) {
  return std::string(kBoxWorkDirectory) + "/" + FileName(path);
}

// Converts the command line's units to the box's: 600 tenths of wall time become 60000 ms, and
// 1024 MiB become 1073741824 bytes.
RunLimits CompileLimits(const CompileOptions& options) {
  RunLimits limits;
  limits.cpu_microseconds = options.cpu_tenths * kMicrosecondsPerTenth;
  limits.wall_milliseconds = options.wall_tenths * kMillisecondsPerTenth;
  limits.memory_bytes = options.memory_mib * kBytesPerMib;
  limits.output_bytes = options.output_mib * kBytesPerMib;
  limits.processes = options.processes;
  return limits;
}

// The messages go out as the compiler wrote them: no translation for a terminal.
void PrintMessages(const std::string& messages) {
  // The flush belongs to the check: a full disk may show only when the buffered bytes are really
  // written.
  if (std::fwrite(messages.data(), 1, messages.size(), stdout) != messages.size() ||
      std::fflush(stdout) != 0) {
    textio::FatalStop(textio::kDiskWriteError);
  }
}

int CannotMakeBox(const std::string& why) {
  std::fprintf(stderr, "timing_runner: no box can be made on this machine: %s\n", why.c_str());
  return kNoBox;
}

int NotCompiled(const std::string& why) {
  std::fprintf(stderr, "timing_runner: not compiled: %s\n", why.c_str());
  return kNotCompiled;
}

// Why a finished compile gave no program, or empty text when it gave one.
std::string Failure(const CompileOptions& options, const ProgramRun& run) {
  // The status is looked at first, so a compiler that failed or met a limit is reported as such
  // and not as one that left no file.
  if (run.details.status != RunStatus::kOk) {
    const std::string outcome = OutcomeText(run.details);
    return run.details.message.empty() ? outcome : outcome + ": " + run.details.message;
  }
  if (MakesProgram(options.command) && !run.answer) {
    return "the compiler left no plain file " + FileName(options.program);
  }
  return "";
}

}  // namespace

bool MakesProgram(const std::vector<std::string>& command) {
  for (const std::string& word : command) {
    // The word may stand inside a longer one, so "-o{program}" counts as well.
    if (word.find(kProgramWord) != std::string::npos) return true;
  }
  return false;
}

std::vector<std::string> BoxCompileCommand(const CompileOptions& options) {
  // exec: the compiler takes the shell's place, and its exit status is the compile's. The
  // shell by its name: a path would be taken for a program copied into the box.
  std::vector<std::string> command = {"sh", "-c", "exec \"$@\" >&2", "sh"};
  // The last "sh" above becomes the shell's $0, so "$@" starts with the compiler itself. Each word
  // is copied before its replacements, which leaves the options unchanged.
  for (std::string word : options.command) {
    ReplaceAll(word, kSourceWord, InBox(options.source));
    ReplaceAll(word, kProgramWord, InBox(options.program));
    command.push_back(std::move(word));
  }
  return command;
}

int RunCompile(const CompileOptions& options) {
  int status = 0;
  const std::optional<box_number::BoxClaim> claim = ClaimItsBox(options.box, status);
  if (!claim) return status;
  BoxMaterials materials;
  std::string why;
  if (!PrepareBox(process::OwnExecutable(), materials, why)) return CannotMakeBox(why);
  std::int64_t source_bytes = 0;
  const int source = CopyIntoMemoryFile(options.source, source_bytes);
  // The request points to `materials`, which is declared before the box and so is destroyed after
  // it.
  BoxRequest request;
  request.materials = &materials;
  request.box_number = claim->number();
  request.command = BoxCompileCommand(options);
  request.input_name = FileName(options.source);
  request.answer_name = FileName(options.program);
  request.limits = CompileLimits(options);
  request.binds = options.binds;
  // The command sends standard output to standard error, so these two ends cover both streams.
  request.error_tail_bytes = kCompileTailBytes;
  request.error_head_bytes = kCompileHeadBytes;
  ConfinedBox box(request, source_bytes);
  if (!box.Open(why)) {
    process::CloseHandle(source);
    return CannotMakeBox(why);
  }
  const ProgramRun run = box.Run(source, source_bytes);
  PrintMessages(JoinedEnds(run.error_head, run.error_tail, run.error_bytes));
  // A box that failed gives kNoBox, so that its failure is not blamed on the source.
  if (!run.box_failure.empty()) {
    process::CloseHandle(source);
    std::fprintf(stderr, "timing_runner: %s\n", run.box_failure.c_str());
    return kNoBox;
  }
  const std::string failure = Failure(options, run);
  if (!failure.empty()) {
    process::CloseHandle(source);
    return NotCompiled(failure);
  }
  // Failure has already turned away a command that names {program} but left no file, so only a
  // check reaches the other branch.
  if (run.answer) {
    WriteFileFrom("the compiled program", options.program, run.answer.get());
  } else {
    // A check only: the source is the program.
    process::Rewind(source);
    WriteWholeFile("the checked program", options.program, process::ReadAll(source));
  }
  process::CloseHandle(source);
  return 0;
}

}  // namespace runner
