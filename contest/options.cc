/*
 * Turns the command line into an Options value, or into an exit status when the program should end
 * at once. Most options are bound straight to fields of Options, and the parser fills them in.
 * What the parser cannot express is settled after it has run: whether --regrade was given at all,
 * and whether the shard text is a valid K/N. Those steps must stay behind the parse, since they
 * read what it stored.
 */
#include "contest/options.h"

#include <CLI/CLI.hpp>
#include <cstdio>

#include "cli/command_line.h"
#include "contest/contest_help.h"
#include "run_record/run_record.h"

namespace contest {
namespace {

constexpr const char* kProgramName = "contest_runner";

// "K/N" with 0 <= K < N.
std::optional<Shard> ParseShard(const std::string& text) {
  // The fourth conversion is there to catch trailing text. "1/3" fills three fields and passes,
  // "1/3x" fills four and "1/" only two, so both are refused. "3/3" parses but fails the range
  // test, because the index counts from 0.
  Shard shard;
  char slash = 0;
  char rest = 0;
  if (std::sscanf(text.c_str(), "%d%c%d%c", &shard.index, &slash, &shard.count, &rest) != 3 ||
      slash != '/' || shard.count < 1 || shard.index < 0 || shard.index >= shard.count) {
    return std::nullopt;
  }
  return shard;
}

}  // namespace

std::variant<Options, int> ParseOptions(int argc, char** argv) {
  CLI::App app;
  cli::SetUpApp(app, kProgramName);
  cli::UseHelpText(app, ContestHelp());
  Options options;
  std::string shard;
  // Each option says its default in words, as the one help layout has them.
  app.add_option("CONTEST", options.contest_file,
                 "the contest file (TOML): the contestants' folder, the results folder and "
                 "the tasks")
      ->required();
  // The field stays unset unless the option is given, so that a later step can tell "not given"
  // from a number and fall back to the contest file or the cores.
  app.add_option("--jobs", options.jobs,
                 "pairs run at once, 1 to " + std::to_string(run_record::kBoxCount) +
                     "; the contest file's jobs, else the cores this process may use, unless "
                     "given")
      ->type_name("N")
      ->check(CLI::Range(1, run_record::kBoxCount));
  app.add_option("--only", options.only, "run only these contestants; every one unless given")
      ->type_name("NAME");
  app.add_option("--rerun", options.rerun,
                 "run these pairs again though finished: NAME for every task of NAME, or "
                 "NAME/TASK")
      ->type_name("NAME[/TASK]");
  app.add_option("--shard", shard,
                 "run only the contestants of shard K of N (K from 0 to N-1), a fixed split by "
                 "the name, the same on every machine; every contestant unless given")
      ->type_name("K/N");
  // The option object is kept because the list of names alone cannot tell "--regrade without
  // names" from "no --regrade". Its count answers that after the parse.
  CLI::Option* regrade =
      app.add_option("--regrade", options.regrade_pairs,
                     "grade these pairs again from their kept runs, without running them: NAME "
                     "or NAME/TASK; alone, every pair")
          ->type_name("NAME[/TASK]")
          ->expected(0, -1);
  app.add_flag(
      "--no-check-tests", [&options](std::int64_t) { options.check_tests = false; },
      "do not check the test sets with test_checker before the first run, as is done "
      "unless given");
  app.add_flag("--standings-only", options.standings_only,
               "run nothing: make the standings from the results there are");
  if (const std::optional<int> status = cli::ParseCommandLine(app, argc, argv)) return *status;
  options.regrade = regrade->count() > 0;
  // Given alone, the option leaves one empty name behind.
  std::erase(options.regrade_pairs, std::string());
  if (!shard.empty()) {
    const std::optional<Shard> parsed = ParseShard(shard);
    if (!parsed) {
      // The call's result is an exit status, which becomes the int side of the returned variant,
      // so the caller ends the program with it.
      return cli::TellMistake(kProgramName,
                              "--shard: expected K/N with K from 0 to N-1, not " + shard);
    }
    options.shard = *parsed;
  }
  return options;
}

}  // namespace contest
