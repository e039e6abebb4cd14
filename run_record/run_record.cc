/*
 * Turns a RunRecord into three outside forms and back: the key-value text, a single word for the
 * run's end, and the numeric stopwatch marker. The tables at the top hold the words, keys and
 * marker ranges, and the small lookups beside them serve both directions, so a changed table entry
 * changes writing and reading together. ParseRecord takes text through SplitLines, then the check
 * for required keys, then ReadNumbers, which relies on that check. The text keeps the most; the
 * word keeps only the status and its number, and the marker can even lose the status. Bad input
 * comes back as an empty optional, and no state is kept between calls.
 */
#include "run_record/run_record.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <map>
#include <tuple>

namespace run_record {
namespace {

// The words of each status: in TASKd.RUN and in the progress line.
struct StatusNames {
  RunStatus status;
  std::string_view word;
  std::string_view outcome;
};

constexpr StatusNames kNames[] = {
    {RunStatus::kOk, "ok", "ok"},
    {RunStatus::kTimeLimit, "time-limit", "time limit"},
    {RunStatus::kWallLimit, "wall-limit", "wall limit"},
    {RunStatus::kMemoryLimit, "memory-limit", "memory limit"},
    {RunStatus::kOutputLimit, "output-limit", "output limit"},
    {RunStatus::kExit, "exit", "exit"},
    {RunStatus::kSignal, "signal", "signal"},
    {RunStatus::kCannotStart, "cannot-start", "cannot start"},
};
// Only the counts are compared, so a new status needs a row of its own here: NamesOf dereferences
// its search result and counts on finding one.
static_assert(std::size(kNames) == std::size(kEveryStatus), "a name for every status");

const StatusNames& NamesOf(RunStatus status) {
  return *std::find_if(std::begin(kNames), std::end(kNames),
                       [&](const StatusNames& names) { return names.status == status; });
}

// The status of a shell's command that could not be run: what the process seam's child exits
// with when the program cannot be executed.
constexpr std::int32_t kCannotStartMarker = 127;
// Bounds the markers that read back as signals: with the base of 128 these are 129 to 192, so 139
// is signal 11 while 128 and 193 are exit statuses.
constexpr int kLargestSignal = 64;

// How a marker reads back: a range of markers and the status they stand for; any other marker
// is an exit status.
struct MarkerRule {
  std::int32_t first;
  std::int32_t last;
  RunStatus status;
};
// The ranges do not overlap, so the order of the rows does not matter; keep it so, as the first
// matching row wins.
constexpr MarkerRule kMarkerRules[] = {
    {stopwatch::kStoppedAtLimit, stopwatch::kStoppedAtLimit, RunStatus::kTimeLimit},
    {0, 0, RunStatus::kOk},
    {kCannotStartMarker, kCannotStartMarker, RunStatus::kCannotStart},
    {stopwatch::kSignalMarkerBase + 1, stopwatch::kSignalMarkerBase + kLargestSignal,
     RunStatus::kSignal},
};

constexpr std::string_view kExitPrefix = "exit-";
constexpr std::string_view kSignalPrefix = "signal-";

// The whole text must be one decimal number: "12x" fails because parsing stops before the end, and
// "+5", " 5", an empty text and a value beyond 64 bits fail too. A leading minus is accepted.
std::optional<std::int64_t> NumberOf(std::string_view text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// Parses at 64 bits first and then checks the range, so a number too large for int is refused
// instead of being changed by the cast.
std::optional<int> SmallNumberOf(std::string_view text) {
  const std::optional<std::int64_t> value = NumberOf(text);
  if (!value || *value < std::numeric_limits<int>::min() ||
      *value > std::numeric_limits<int>::max()) {
    return std::nullopt;
  }
  return static_cast<int>(*value);
}

// The record's keys in the order they are written; the first four are always there.
enum Key {
  kStatus,
  kCpu,
  kWall,
  kMemory,
  kAccounting,
  kMemoryAccounting,
  kExitCode,
  kSignalNumber,
  kMessage,
  kKeyCount
};
// Indexed by Key, so the words must stand in the order of the enumerators. RecordText spells the
// same words out itself, and a renamed key has to change in both places.
constexpr std::string_view kKeys[kKeyCount] = {"status",     "cpu-ms",     "wall-ms",
                                               "memory-kib", "accounting", "memory-accounting",
                                               "exit-code",  "signal",     "message"};
// The position of a word is the value of its enumerator in Accounting; the next table does the
// same for MemoryAccounting. Reordering either side alone would swap the meanings.
constexpr std::string_view kAccountingWords[] = {"control-group", "processes"};
constexpr std::string_view kMemoryAccountingWords[] = {"memory-controller", "estimate"};
// Counts kStatus to kMemory, which is 4; a new optional key must come after kMemory in the enum or
// it becomes required.
constexpr int kRequiredKeys = kMemory + 1;

std::optional<Key> KeyOf(std::string_view name) {
  for (int key = 0; key < kKeyCount; ++key) {
    if (kKeys[key] == name) return static_cast<Key>(key);
  }
  return std::nullopt;
}

// The values by key; nothing for a line of no key or an unknown or repeated one.
std::optional<std::map<Key, std::string_view>> SplitLines(std::string_view text,
                                                          std::string& failure) {
  // The values are views into `text`, so the text must outlive the map. The order of the lines is
  // not checked.
  std::map<Key, std::string_view> values;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // The last line may lack its line feed. An empty line between others has no ": " and fails
    // below.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // The first ": " splits the line, so a message may itself contain one: "message: a: b" gives
    // the value "a: b".
    const std::size_t colon = line.find(": ");
    if (colon == std::string_view::npos) {
      failure = "a line that is no \"key: value\"";
      return std::nullopt;
    }
    const std::optional<Key> key = KeyOf(line.substr(0, colon));
    if (!key) {
      failure = "an unknown key " + std::string(line.substr(0, colon));
      return std::nullopt;
    }
    // emplace leaves an existing entry alone and reports false, which is how a repeated key is
    // noticed.
    if (!values.emplace(*key, line.substr(colon + 2)).second) {
      failure = "the key " + std::string(kKeys[*key]) + " twice";
      return std::nullopt;
    }
  }
  return values;
}

// The three numbers from kCpu to kMemory must already be in the map, since `at` throws for a
// missing key; ParseRecord makes sure of that before the call.
bool ReadNumbers(const std::map<Key, std::string_view>& values, RunRecord& record,
                 std::string& failure) {
  // In the order of the keys from kCpu on, because the loop picks the field by key - kCpu.
  std::int64_t* const wide[] = {&record.cpu_microseconds, &record.wall_milliseconds,
                                &record.memory_kib};
  for (int key = kCpu; key <= kMemory; ++key) {
    const std::optional<std::int64_t> number = NumberOf(values.at(static_cast<Key>(key)));
    if (!number) {
      failure = "the key " + std::string(kKeys[key]) + " without a number";
      return false;
    }
    *wide[key - kCpu] = *number;
  }
  record.cpu_microseconds *= 1000;  // written in milliseconds
  for (const auto& [key, field] :
       {std::pair{kExitCode, &record.exit_code}, std::pair{kSignalNumber, &record.signal}}) {
    const auto value = values.find(key);
    // These two keys are optional: a missing one leaves its field empty, but one that is present
    // must hold a number that fits an int.
    if (value == values.end()) continue;
    *field = SmallNumberOf(value->second);
    if (!*field) {
      failure = "the key " + std::string(kKeys[key]) + " without a number";
      return false;
    }
  }
  return true;
}

}  // namespace

std::string_view StatusWord(RunStatus status) { return NamesOf(status).word; }

std::string_view AccountingWord(Accounting accounting) {
  return kAccountingWords[static_cast<int>(accounting)];
}

std::string_view MemoryAccountingWord(MemoryAccounting accounting) {
  return kMemoryAccountingWords[static_cast<int>(accounting)];
}

std::optional<MemoryAccounting> MemoryAccountingOfWord(std::string_view word) {
  const auto found =
      std::find(std::begin(kMemoryAccountingWords), std::end(kMemoryAccountingWords), word);
  if (found == std::end(kMemoryAccountingWords)) return std::nullopt;
  return static_cast<MemoryAccounting>(found - std::begin(kMemoryAccountingWords));
}

std::optional<RunStatus> StatusOfWord(std::string_view word) {
  for (const StatusNames& names : kNames) {
    if (names.word == word) return names.status;
  }
  return std::nullopt;
}

std::string RunWord(const RunRecord& record) {
  if (record.status == RunStatus::kExit) {
    return std::string(kExitPrefix) + std::to_string(record.exit_code.value_or(0));
  }
  if (record.status == RunStatus::kSignal) {
    return std::string(kSignalPrefix) + std::to_string(record.signal.value_or(0));
  }
  return std::string(StatusWord(record.status));
}

// The prefixed forms are tried first: "exit-3" gives kExit with exit code 3, while "exit-" has no
// number and gives nothing.
std::optional<RunRecord> RecordOfRunWord(std::string_view word) {
  RunRecord record;
  for (const auto& [prefix, status, field] :
       {std::tuple{kExitPrefix, RunStatus::kExit, &record.exit_code},
        std::tuple{kSignalPrefix, RunStatus::kSignal, &record.signal}}) {
    if (!word.starts_with(prefix)) continue;
    *field = SmallNumberOf(word.substr(prefix.size()));
    if (!*field) return std::nullopt;
    record.status = status;
    return record;
  }
  const std::optional<RunStatus> status = StatusOfWord(word);
  // A bare "exit" or "signal" is a status word but lacks its number, so it is no run word.
  if (!status || *status == RunStatus::kExit || *status == RunStatus::kSignal) return std::nullopt;
  record.status = *status;
  return record;
}

bool IsRunWord(std::string_view word) { return RecordOfRunWord(word).has_value(); }

// A kExit record must have its exit code and a kSignal record its signal, as both are dereferenced
// here. The records made by ParseRecord, RecordOfRunWord and RecordOfStopwatch keep this rule.
std::string OutcomeText(const RunRecord& record) {
  const std::string word(NamesOf(record.status).outcome);
  if (record.status == RunStatus::kExit) return word + " " + std::to_string(*record.exit_code);
  if (record.status == RunStatus::kSignal) return word + " " + std::to_string(*record.signal);
  return word;
}

// A word that names no run, such as "no-program", is returned unchanged.
std::string OutcomeTextOfWord(std::string_view word) {
  const std::optional<RunRecord> record = RecordOfRunWord(word);
  return record ? OutcomeText(*record) : std::string(word);
}

std::string RecordText(const RunRecord& record) {
  std::string text = "status: " + std::string(StatusWord(record.status)) + "\n";
  // Cut down to whole milliseconds: 1999 microseconds are written as 1 and read back as 1000.
  text += "cpu-ms: " + std::to_string(record.cpu_microseconds / 1000) + "\n";
  text += "wall-ms: " + std::to_string(record.wall_milliseconds) + "\n";
  text += "memory-kib: " + std::to_string(record.memory_kib) + "\n";
  if (record.accounting) {
    text += "accounting: " + std::string(AccountingWord(*record.accounting)) + "\n";
  }
  if (record.memory_accounting) {
    text +=
        "memory-accounting: " + std::string(MemoryAccountingWord(*record.memory_accounting)) + "\n";
  }
  if (record.exit_code) text += "exit-code: " + std::to_string(*record.exit_code) + "\n";
  if (record.signal) text += "signal: " + std::to_string(*record.signal) + "\n";
  if (!record.message.empty()) {
    std::string line = record.message;
    // A line feed inside the message would start a new line, which SplitLines would take for
    // another key, so it becomes a space.
    std::replace(line.begin(), line.end(), '\n', ' ');
    text += "message: " + line + "\n";
  }
  return text;
}

std::optional<RunRecord> ParseRecord(std::string_view text, std::string& failure) {
  const auto values = SplitLines(text, failure);
  if (!values) return std::nullopt;
  // Must come before the `at` calls below and in ReadNumbers, which expect these keys to exist.
  for (int key = 0; key < kRequiredKeys; ++key) {
    if (!values->contains(static_cast<Key>(key))) {
      failure = "no key " + std::string(kKeys[key]);
      return std::nullopt;
    }
  }
  RunRecord record;
  const std::optional<RunStatus> status = StatusOfWord(values->at(kStatus));
  if (!status) {
    failure = "an unknown status " + std::string(values->at(kStatus));
    return std::nullopt;
  }
  record.status = *status;
  if (!ReadNumbers(*values, record, failure)) return std::nullopt;
  // Refusing such a record here lets OutcomeText use the number without a test.
  if ((record.status == RunStatus::kExit && !record.exit_code) ||
      (record.status == RunStatus::kSignal && !record.signal)) {
    failure = "no key " +
              std::string(kKeys[record.status == RunStatus::kExit ? kExitCode : kSignalNumber]);
    return std::nullopt;
  }
  if (const auto accounting = values->find(kAccounting); accounting != values->end()) {
    const auto word =
        std::find(std::begin(kAccountingWords), std::end(kAccountingWords), accounting->second);
    if (word == std::end(kAccountingWords)) {
      failure = "an unknown accounting " + std::string(accounting->second);
      return std::nullopt;
    }
    record.accounting = static_cast<Accounting>(word - std::begin(kAccountingWords));
  }
  if (const auto memory = values->find(kMemoryAccounting); memory != values->end()) {
    record.memory_accounting = MemoryAccountingOfWord(memory->second);
    if (!record.memory_accounting) {
      failure = "an unknown memory-accounting " + std::string(memory->second);
      return std::nullopt;
    }
  }
  if (const auto message = values->find(kMessage); message != values->end()) {
    record.message = message->second;
  }
  return record;
}

// 1,990,000 microseconds give 19 tenths, and a negative time counts as 0. The upper bound is
// applied before the cast, so a huge time cannot wrap round.
std::int32_t ElapsedTenths(const RunRecord& record) {
  const std::int64_t tenths =
      std::max<std::int64_t>(record.cpu_microseconds, 0) / kMicrosecondsPerTenth;
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(tenths, std::numeric_limits<std::int32_t>::max()));
}

std::int32_t StopwatchMarker(const RunRecord& record) {
  if (record.status == RunStatus::kTimeLimit || record.status == RunStatus::kWallLimit) {
    return stopwatch::kStoppedAtLimit;
  }
  if (record.status == RunStatus::kCannotStart) return kCannotStartMarker;
  // Tests the signal and not the status, so a memory-limit run ended by signal 9 gives 128 + 9 =
  // 137, which RecordOfStopwatch reads back as plain signal 9.
  if (record.signal) return stopwatch::kSignalMarkerBase + *record.signal;
  return record.exit_code.value_or(0);
}

RunRecord RecordOfStopwatch(const stopwatch::StopwatchRecord& stopwatch) {
  RunRecord record;
  // Widened to 64 bits before the multiplication, since 21,475 tenths already exceed 32 bits in
  // microseconds. Wall time and memory stay 0, as nothing is read for them here.
  record.cpu_microseconds = std::int64_t{stopwatch.time_tenths} * kMicrosecondsPerTenth;
  const std::int32_t marker = stopwatch.marker;
  const auto rule =
      std::find_if(std::begin(kMarkerRules), std::end(kMarkerRules),
                   [&](const MarkerRule& r) { return r.first <= marker && marker <= r.last; });
  record.status = rule == std::end(kMarkerRules) ? RunStatus::kExit : rule->status;
  if (record.status == RunStatus::kSignal) record.signal = marker - stopwatch::kSignalMarkerBase;
  // For kOk the marker is 0, so the exit code is 0; the time limit and a failed start leave both
  // numbers empty.
  if (record.status == RunStatus::kExit || record.status == RunStatus::kOk) {
    record.exit_code = marker;
  }
  return record;
}

}  // namespace run_record
