/*
 * Runs contenders in turn as child processes, checks each run and turns the times into medians.
 * RunInterleaved hands a contender to RunOnce, which clears old outputs, starts the child and asks
 * the contender's verdict about it. The first complaint is kept and ends that contender's runs,
 * while the others go on. ExpectExactly builds such a verdict.
 */
#include "bench/comparison.h"

#include <algorithm>
#include <cstdio>

#include "testing/file_bytes.h"

namespace bench {
namespace {

// Makes raw bytes fit one readable line: CR LF becomes \x0D\x0A. The backslash is escaped too, as
// \x5C, so an escape cannot be confused with text.
std::string Printable(const std::string& bytes) {
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '\\') {
      text += c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      text += escaped;
    }
  }
  return "\"" + text + "\"";
}

// One run of one contender; the verdict's complaint, or empty.
std::string RunOnce(const Contender& contender, kit_testing::ChildRun& run) {
  for (const std::string& output : contender.outputs) {
    std::remove((contender.directory + "/" + output).c_str());
  }
  const std::string console_path = contender.directory + "/console.out";
  run = kit_testing::RunChild(contender.argv, contender.directory, console_path);
  if (!run.exited) return "did not exit by itself";
  return contender.verdict(run, kit_testing::ReadBytes(console_path));
}

}  // namespace

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  if (values.size() % 2 == 1) return values[middle];
  return (values[middle - 1] + values[middle]) / 2;
}

std::vector<Figures> RunInterleaved(const std::vector<Contender>& contenders, int rounds) {
  std::vector<Figures> figures(contenders.size());
  std::vector<std::vector<double>> walls(contenders.size()), cpus(contenders.size());
  for (int round = -1; round < rounds; ++round) {  // round -1 warms the files
    for (std::size_t i = 0; i < contenders.size(); ++i) {
      if (!figures[i].wrong.empty()) continue;
      kit_testing::ChildRun run;
      figures[i].wrong = RunOnce(contenders[i], run);
      // The warm-up run is checked like the others, so a wrong result there already withholds the
      // figures, but its times are not counted.
      if (round < 0) continue;
      walls[i].push_back(run.wall_seconds);
      cpus[i].push_back(run.cpu_seconds);
      figures[i].peak_kib = std::max(figures[i].peak_kib, run.peak_kib);
    }
  }
  for (std::size_t i = 0; i < contenders.size(); ++i) {
    if (!figures[i].wrong.empty() || walls[i].empty()) continue;
    figures[i].median_wall_seconds = Median(walls[i]);
    figures[i].median_cpu_seconds = Median(cpus[i]);
  }
  return figures;
}

std::function<std::string(const kit_testing::ChildRun&, const std::string&)> ExpectExactly(
    std::string directory, std::string console,
    std::vector<std::pair<std::string, std::string>> files) {
  // The lambda owns its strings, since it is stored in a Contender and runs after these parameters
  // are gone.
  return [directory = std::move(directory), console = std::move(console), files = std::move(files)](
             const kit_testing::ChildRun& run, const std::string& shown) -> std::string {
    // The status comes first, so a program that failed is reported as such, with its console,
    // rather than as a wrong console or file.
    if (run.status != 0)
      return "exit status " + std::to_string(run.status) + ", console " + Printable(shown);
    if (shown != console) return "console " + Printable(shown) + ", expected " + Printable(console);
    for (const auto& [name, bytes] : files) {
      const std::string found = kit_testing::ReadBytes(directory + "/" + name);
      if (found != bytes)
        return name + " holds " + Printable(found) + ", expected " + Printable(bytes);
    }
    return "";
  };
}

}  // namespace bench
