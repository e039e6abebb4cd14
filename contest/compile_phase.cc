#include "contest/compile_phase.h"

#include <unistd.h>

#include <array>
#include <fstream>
#include <set>
#include <sstream>

#include "contest/fingerprint.h"
#include "contest/pair_result.h"
#include "run_record/run_record.h"
#include "textio/host.h"

namespace contest {
namespace {

namespace fs = std::filesystem;

// The box's PATH: a compiler found elsewhere on the host would not be there in the box.
constexpr std::array kBoxPath = {"/usr/local/bin", "/usr/bin", "/bin"};
// timing_runner --compile's status for a source that did not compile.
constexpr int kNotCompiled = exit_status::kFindings;
// The file written last in a compile's folder: "compiled" or "not-compiled".
constexpr const char* kOutcomeFile = "outcome";
constexpr std::string_view kCompiledWord = "compiled\n";
constexpr std::string_view kNotCompiledWord = "not-compiled\n";
// How long a compiler may take to tell its version.
constexpr std::chrono::seconds kVersionPatience{30};
constexpr std::size_t kMaxReasonLength = 200;
// How often a run looks whether another run's compile of a source it needs has ended.
constexpr std::chrono::milliseconds kBusyPoll{200};

// Each part with its name and length before it, so that no two lists of parts read the same.
void AddPart(std::string& text, std::string_view name, std::string_view bytes) {
  // The name "source-name" with the bytes "a.cc" gives "source-name 4:a.cc". The length matters
  // because a source may itself hold line ends and text that looks like another part.
  text.append(name).append(" ").append(std::to_string(bytes.size())).append(":").append(bytes);
  text += '\n';
}

std::optional<std::string> ReadWhole(const fs::path& path) {
  return textio::ReadFileWhole(path.string());
}

std::string FirstLine(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line.substr(0, kMaxReasonLength);
}

// The last line that is not empty: the runner's own reason comes after the compiler's messages.
std::string LastLine(const std::string& text) {
  std::istringstream lines(text);
  std::string last;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) last = line;
  }
  return last.substr(0, kMaxReasonLength);
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  // The zero byte after each word keeps the boundaries: {"-O2 -g"} and {"-O2", "-g"} join to
  // different texts.
  for (const std::string& word : words) text.append(word).append(1, '\0');
  return text;
}

// The outcome that a compile of the source left, finished: written last, so a folder without it
// is a compile that was stopped or killed halfway.
bool ReadKeptOutcome(CompiledSource& source) {
  const std::optional<std::string> outcome = ReadWhole(source.folder / kOutcomeFile);
  std::error_code error;
  if (outcome == kCompiledWord && fs::is_regular_file(source.program, error)) {
    source.state = CompiledSource::State::kCompiled;
    return true;
  }
  if (outcome == kNotCompiledWord) {
    source.state = CompiledSource::State::kNotCompiled;
    return true;
  }
  return false;
}

std::string What(const Pair& pair, const Contest& contest) {
  return pair.contestant + " " + contest.tasks[static_cast<std::size_t>(pair.task)].name;
}

}  // namespace

std::optional<fs::path> FindInBox(const std::string& command) {
  std::error_code error;
  const auto runnable = [&](const fs::path& file) {
    // A directory can pass the X_OK test too, hence the test for a regular file.
    return fs::is_regular_file(file, error) && ::access(file.c_str(), X_OK) == 0;
  };
  // A command with a slash is taken as a path and not looked up in kBoxPath; any other takes the
  // first folder that has it. Resolving links means that a link pointed at another compiler
  // changes the path, and with it the fingerprint.
  if (command.find('/') != std::string::npos) {
    if (!runnable(command)) return std::nullopt;
    return fs::canonical(command, error);
  }
  for (const char* directory : kBoxPath) {
    const fs::path file = fs::path(directory) / command;
    if (runnable(file)) return fs::canonical(file, error);
  }
  return std::nullopt;
}

std::string CompileFingerprint(std::string_view source_bytes, const std::string& source_name,
                               const std::string& program_name, const Language& language,
                               const std::string& compiler_path, const std::string& version_line) {
  const CompileLimits& limits = language.limits;
  const auto limit = [](const std::optional<int>& value) {
    // An unset limit stays distinct from every number, even one equal to the runner's own default.
    return value ? std::to_string(*value) : std::string("default");
  };
  // The names and the order of the parts are themselves hashed: changing either gives every source
  // a new fingerprint and so compiles it anew.
  std::string parts;
  AddPart(parts, "source", source_bytes);
  AddPart(parts, "source-name", source_name);
  AddPart(parts, "program-name", program_name);
  AddPart(parts, "compile", Joined(language.compile));
  AddPart(parts, "binds", Joined(language.binds));
  AddPart(parts, "limits",
          Joined({limit(limits.cpu_tenths), limit(limits.wall_tenths), limit(limits.memory_mib),
                  limit(limits.output_mib), limit(limits.processes)}));
  AddPart(parts, "compiler", compiler_path);
  AddPart(parts, "version", version_line);
  return Sha256(parts);
}

std::vector<std::string> CompileArguments(const fs::path& runner, const Language& language,
                                          const std::string& source_name,
                                          const std::string& program_name) {
  // No box number: the runner claims the lowest one that no runner on the machine holds.
  std::vector<std::string> argv = {runner.string(), "--compile"};
  const CompileLimits& limits = language.limits;
  const auto add = [&argv](const char* option, const std::optional<int>& value) {
    // An unset limit adds no option, which leaves the choice to the runner.
    if (value) argv.push_back(std::string(option) + std::to_string(*value));
  };
  add("--cpu=", limits.cpu_tenths);
  add("--wall=", limits.wall_tenths);
  add("--memory=", limits.memory_mib);
  add("--output=", limits.output_mib);
  add("--processes=", limits.processes);
  for (const std::string& bind : language.binds) argv.push_back("--bind=" + bind);
  argv.push_back(source_name);
  argv.push_back(program_name);
  // The compile command goes last, so that its own options stand apart from the runner's, after
  // the two file names.
  argv.insert(argv.end(), language.compile.begin(), language.compile.end());
  return argv;
}

void CompilePhase::Plan(const std::vector<const Pair*>& pairs) {
  // What is missing, each with the pairs that need it, in the order first seen.
  std::vector<std::pair<std::string, std::vector<std::string>>> missing;
  const auto lacks = [&missing](const std::string& what, const std::string& pair) {
    auto known = std::find_if(missing.begin(), missing.end(),
                              [&](const auto& entry) { return entry.first == what; });
    if (known == missing.end()) known = missing.insert(missing.end(), {what, {}});
    known->second.push_back(pair);
  };
  // The first pass only looks for what is missing, over all the pairs, so that one error names
  // everything at once. Two pairs lacking the same compiler share an entry, as in "g++ (language
  // C++) for c1 sum, c2 sum". No source is read and no compiler started until this pass finds
  // nothing missing.
  for (const Pair* pair : pairs) {
    const HandedIn& found = handed_in_[pair] = FindHandedIn(
        contest_, pair->contestant, contest_.tasks[static_cast<std::size_t>(pair->task)]);
    if (found.kind != HandedIn::Kind::kSource) continue;
    const Language& language = *found.language;
    const std::string of = " (language " + language.name + ")";
    if (!FindInBox(language.compile.front()))
      lacks(language.compile.front() + of, What(*pair, contest_));
    // A run command that starts with "python3" names an interpreter that must be in the box; one
    // that starts with "./{program}" runs the compile's own result, which cannot be looked for
    // yet.
    const bool interpreted = language.run.front().find("{program}") == std::string::npos;
    if (interpreted && !FindInBox(language.run.front()))
      lacks(language.run.front() + of, What(*pair, contest_));
    for (const std::string& bind : language.binds) {
      std::error_code error;
      if (!fs::exists(bind, error)) lacks(bind + of, What(*pair, contest_));
    }
  }
  if (!missing.empty()) {
    std::string text = "this machine lacks what some contestants' sources need:";
    const char* separator = " ";
    for (const auto& [what, needed_by] : missing) {
      text += separator + what + " for";
      // The last pair is known by its address, not its text, and takes no comma.
      for (const std::string& pair : needed_by)
        text += " " + pair + (&pair == &needed_by.back() ? "" : ",");
      separator = "; ";
    }
    throw ContestError(text, exit_status::kUnavailable);
  }
  for (const Pair* pair : pairs) {
    const HandedIn& found = handed_in_[pair];
    if (found.kind == HandedIn::Kind::kSource) PlanSource(*pair, found);
  }
}

void CompilePhase::PlanSource(const Pair& pair, const HandedIn& found) {
  const TaskSpec& task = contest_.tasks[static_cast<std::size_t>(pair.task)];
  const fs::path& file = *found.program.program;
  const std::optional<std::string> bytes = ReadWhole(file);
  if (!bytes) {
    // A source that cannot be read has no fingerprint: the pair fails, and runs again next time.
    const std::string key = "unreadable " + file.string();
    fingerprint_of_[&pair] = key;
    sources_[key].state = CompiledSource::State::kFailed;
    sources_[key].failure = "cannot read " + file.string();
    return;
  }
  const Compiler& compiler = CompilerOf(*found.language);
  const std::string fingerprint =
      CompileFingerprint(*bytes, file.filename().string(), task.program, *found.language,
                         compiler.path, compiler.version_line);
  fingerprint_of_[&pair] = fingerprint;
  if (sources_.contains(fingerprint)) return;
  CompiledSource& source = sources_[fingerprint];
  source.fingerprint = fingerprint;
  source.folder = contest_.results / kCompiledFolder / fingerprint;
  source.program = source.folder / task.program;
  source.messages = source.folder / kCompileMessagesFile;
  static_cast<void>(ReadKeptOutcome(source));
}

void CompilePhase::Queue(const std::vector<const Pair*>& pairs) {
  for (const Pair* pair : pairs) {
    // The lookups with at() throw std::out_of_range for a pair that was not planned.
    if (handed_in_.at(pair).kind != HandedIn::Kind::kSource) continue;
    const std::string& fingerprint = fingerprint_of_.at(pair);
    if (sources_.at(fingerprint).state != CompiledSource::State::kToCompile) continue;
    // The emplace succeeds only for the first pair with this fingerprint, so a source is queued
    // once, even over several calls. That pair's file is the one Prepare copies.
    if (first_pair_.emplace(fingerprint, pair).second) to_compile_.push_back(fingerprint);
  }
}

const CompilePhase::Compiler& CompilePhase::CompilerOf(const Language& language) {
  const auto known = compilers_.find(language.name);
  // The version is asked for once per language, and an empty answer is kept like any other.
  if (known != compilers_.end()) return known->second;
  const fs::path path = FindInBox(language.compile.front()).value_or(language.compile.front());
  return compilers_[language.name] = {path.string(), VersionLine(language, path)};
}

std::string CompilePhase::VersionLine(const Language& language, const fs::path& compiler) {
  std::vector<std::string> command = VersionCommand(language);
  if (command.front() == language.compile.front()) {
    command.front() = compiler.string();
  } else if (std::optional<fs::path> found = FindInBox(command.front())) {
    command.front() = found->string();
  }
  const fs::path folder = contest_.results / kCompiledFolder;
  std::error_code error;
  fs::create_directories(folder, error);
  // Every run on the results folder asks the compiler: each writes a file of its own, which
  // takes the shared name only whole, so that no run reads another's half-written line.
  const std::string shown = (folder / (language.name + ".version")).string();
  const fs::path output = textio::NewNameBeside(shown);
  std::string failure;
  const long id = host_.Start({command, folder, output, {}}, failure);
  if (id == 0) return "";
  const auto give_up = host_.Now() + kVersionPatience;
  for (;;) {
    const WaitEvent event = host_.Wait(std::chrono::milliseconds{1000});
    if (event.result == WaitResult::kStepEnded && event.id == id) break;
    if (host_.Now() >= give_up) {
      host_.AskToEnd(id);
      fs::remove(output, error);
      return "";
    }
  }
  const std::string line = FirstLine(ReadWhole(output).value_or(""));
  fs::rename(output, shown, error);
  if (error) fs::remove(output, error);
  return line;
}

std::size_t CompilePhase::ToCompile() const { return to_compile_.size(); }

PoolEnd CompilePhase::Run(int slots, std::FILE* err, bool live) {
  PoolCallbacks callbacks;
  callbacks.steps = [this](std::size_t job, int) { return Prepare(job); };
  std::size_t done = 0;
  callbacks.finished = [this, err, live, &done](std::size_t job, const std::vector<StepEnd>& ends) {
    const bool go_on = Finished(job, ends);
    // A source another run holds comes back in a later round.
    if (turns_[job] != Turn::kBusy) {
      ++done;
      if (!live) TellCompiled(job, done, err);
    }
    return go_on;
  };
  callbacks.tick = [] {};
  round_ = to_compile_;
  // A round compiles what no other run compiles; the sources another run held are looked at
  // again in the next, once their compile may have ended.
  while (!round_.empty()) {
    turns_.assign(round_.size(), Turn::kCompiling);
    const PoolEnd end = RunJobs(host_, round_.size(), PoolOptions{.slots = slots}, callbacks);
    if (end != PoolEnd::kAllFinished) return end;
    std::vector<std::string> busy;
    for (std::size_t job = 0; job < round_.size(); ++job) {
      if (turns_[job] == Turn::kBusy) busy.push_back(round_[job]);
    }
    round_ = std::move(busy);
    if (!round_.empty() && host_.Wait(kBusyPoll).result == WaitResult::kStopAsked) {
      return PoolEnd::kStopped;
    }
  }
  return PoolEnd::kAllFinished;
}

// Whether this run compiles the source now: false when another run holds its compile (the job
// is then looked at again in the next round) or has finished it since this run planned it.
bool CompilePhase::TakeCompileLock(std::size_t job, CompiledSource& source) {
  process::LockAttempt attempt = process::TryMachineLock(
      source.folder.string() + ".lock", "contest_runner on " + process::ThisHost());
  if (attempt.error != 0) {
    source.failure = "cannot take the lock of " + source.folder.string() + ": " +
                     std::error_code(attempt.error, std::generic_category()).message();
    return false;
  }
  if (!attempt.lock) {
    turns_[job] = Turn::kBusy;
    return false;
  }
  held_.emplace(source.fingerprint, std::move(*attempt.lock));
  if (ReadKeptOutcome(source)) {
    turns_[job] = Turn::kFoundKept;
    held_.erase(source.fingerprint);
    return false;
  }
  return true;
}

void CompilePhase::TellCompiled(std::size_t job, std::size_t done, std::FILE* err) const {
  const CompiledSource& source = sources_.at(round_[job]);
  const Pair& pair = *first_pair_.at(round_[job]);
  const char* outcome = source.state == CompiledSource::State::kCompiled      ? "compiled"
                        : source.state == CompiledSource::State::kNotCompiled ? "compile error"
                                                                               : "failed";
  std::fprintf(err, "contest_runner: compile %zu of %zu: %s %s: %s%s\n", done, to_compile_.size(),
               What(pair, contest_).c_str(),
               handed_in_.at(&pair).program.program->filename().c_str(), outcome,
               turns_[job] == Turn::kFoundKept ? ", by another run" : "");
  std::fflush(err);
}

std::vector<StepCommand> CompilePhase::Prepare(std::size_t job) {
  CompiledSource& source = sources_[round_[job]];
  const Pair& pair = *first_pair_[round_[job]];
  const HandedIn& found = handed_in_[&pair];
  const std::string source_name = found.program.program->filename().string();
  std::error_code error;
  fs::create_directories(source.folder.parent_path(), error);
  if (!TakeCompileLock(job, source)) return {};
  // No other run is in the folder: what is there was left by a compile that never finished.
  fs::remove_all(source.folder, error);
  if (!error) fs::create_directories(source.folder, error);
  // The runner reads a copy beside it: the names a kit program opens are short.
  if (!error) fs::copy_file(*found.program.program, source.folder / source_name, error);
  if (error) {
    source.failure = "cannot prepare " + source.folder.string() + ": " + error.message();
    return {};
  }
  const TaskSpec& task = contest_.tasks[static_cast<std::size_t>(pair.task)];
  return {{CompileArguments(runner_, *found.language, source_name, task.program),
           source.folder,
           source.messages,
           {}}};
}

bool CompilePhase::Finished(std::size_t job, const std::vector<StepEnd>& ends) {
  CompiledSource& source = sources_[round_[job]];
  if (turns_[job] != Turn::kCompiling) return true;
  // Let go once the outcome is written, or the compile failed: every return below.
  struct Release {
    std::map<std::string, process::MachineLock>& held;
    const std::string& fingerprint;
    ~Release() { held.erase(fingerprint); }
  } release{held_, source.fingerprint};
  source.state = CompiledSource::State::kFailed;
  if (!source.failure.empty()) return true;
  const StepEnd end = ends.empty() ? StepEnd{} : ends.back();
  const std::string messages = ReadWhole(source.messages).value_or("");
  std::error_code error;
  if (end.Succeeded() && fs::is_regular_file(source.program, error)) {
    source.state = CompiledSource::State::kCompiled;
  } else if (end.started && end.signal == 0 && end.exit_status == kNotCompiled) {
    source.state = CompiledSource::State::kNotCompiled;
  } else if (!end.started) {
    source.failure = "timing_runner --compile could not be started: " + end.failure;
    return true;
  } else {
    source.failure =
        end.signal != 0
            ? "timing_runner --compile was killed by signal " + std::to_string(end.signal)
            : "timing_runner --compile stopped with exit status " +
                  std::to_string(end.exit_status) + ": " + LastLine(messages);
    // The machine cannot confine any compile: no further one would run either.
    return end.signal != 0 || end.exit_status != run_record::kRunnerNoBox;
  }
  const std::string_view word =
      source.state == CompiledSource::State::kCompiled ? kCompiledWord : kNotCompiledWord;
  if (!WriteWhole(source.folder / kOutcomeFile, std::string(word))) {
    source.state = CompiledSource::State::kFailed;
    source.failure = "cannot write " + (source.folder / kOutcomeFile).string();
  }
  return true;
}

const CompiledSource& CompilePhase::CompiledOf(const Pair& pair) const {
  // Throws std::out_of_range for a pair that handed in no source, as it has no fingerprint.
  return sources_.at(fingerprint_of_.at(&pair));
}

}  // namespace contest
