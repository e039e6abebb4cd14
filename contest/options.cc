#include "contest/options.h"

#include <CLI/CLI.hpp>
#include <cstdio>

#include "cli/command_line.h"
#include "run_record/run_record.h"

namespace contest {
namespace {

constexpr const char* kProgramName = "contest_runner";

// "K/N" with 0 <= K < N.
std::optional<Shard> ParseShard(const std::string& text) {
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
  CLI::App app(
      "Runs every contestant's program on every test of every task of a contest, grades them, "
      "and writes the standings. Pairs with a result from an earlier run are not run again.",
      "contest_runner");
  cli::SetUpApp(app, kProgramName);
  Options options;
  std::string shard;
  app.add_option("CONTEST", options.contest_file, "The contest file (TOML)")->required();
  app.add_option("--jobs", options.jobs,
                 "Pairs run at once (default: the contest file's, else the cores)")
      ->check(CLI::Range(1, run_record::kBoxCount));
  app.add_option("--only", options.only, "Run only these contestants");
  app.add_option("--rerun", options.rerun,
                 "Run these pairs again even if finished: NAME (every task) or NAME/TASK");
  app.add_option("--shard", shard,
                 "Run only shard K of N (K from 0 to N-1), a fixed split by contestant name")
      ->type_name("K/N");
  CLI::Option* regrade =
      app.add_option("--regrade", options.regrade_pairs,
                     "Grade these pairs again from their kept runs, without running them: NAME "
                     "or NAME/TASK; alone, every pair")
          ->expected(0, -1);
  app.add_flag("--no-check-tests", [&options](std::int64_t) { options.check_tests = false; },
               "Do not check the test sets with test_checker before the first run");
  app.add_flag("--standings-only", options.standings_only,
               "Run nothing: make the standings from the results there are");
  if (const std::optional<int> status = cli::ParseCommandLine(app, argc, argv)) return *status;
  options.regrade = regrade->count() > 0;
  // Given alone, the option leaves one empty name behind.
  std::erase(options.regrade_pairs, std::string());
  if (!shard.empty()) {
    const std::optional<Shard> parsed = ParseShard(shard);
    if (!parsed) {
      return cli::TellMistake(kProgramName,
                              "--shard: expected K/N with K from 0 to N-1, not " + shard);
    }
    options.shard = *parsed;
  }
  return options;
}

}  // namespace contest
