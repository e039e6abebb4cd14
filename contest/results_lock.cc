#include "contest/results_lock.h"

#include <chrono>
#include <cstring>
#include <set>
#include <string>
#include <thread>

#include "process/this_process.h"
#include "textio/host.h"

namespace contest {
namespace {

namespace fs = std::filesystem;

// How long a run waits for another to finish looking at the claims; the look takes
// milliseconds, so a run that holds it longer is stuck, and named.
constexpr std::chrono::seconds kAdmissionPatience{30};
constexpr std::chrono::milliseconds kAdmissionPoll{10};
constexpr std::string_view kPairWord = "pair ";
constexpr std::string_view kCoversWord = "covers ";
// The pairs named in the message, beyond which it counts them.
constexpr std::size_t kNamedPairs = 3;

std::string Holder(const process::LockAttempt& attempt) {
  if (attempt.holder == 0) return "another contest_runner";
  return (attempt.note.empty() ? std::string("a process") : attempt.note) + ", process " +
         std::to_string(attempt.holder);
}

std::string Why(int error) { return std::strerror(error); }

// The claim's name: this host and process, in letters a file name holds on every system.
std::string ClaimName() {
  std::string host = process::ThisHost().substr(std::strlen("host "));
  for (char& c : host) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '-' || c == '_';
    if (!plain) c = '_';
  }
  return ResultsLock::kClaimPrefix + host + "-" + std::to_string(process::OwnProcessId());
}

// The lock under which a run looks at the others' claims and writes its own.
process::MachineLock Admit(const fs::path& path, const std::string& note) {
  const auto give_up = std::chrono::steady_clock::now() + kAdmissionPatience;
  for (;;) {
    process::LockAttempt attempt = process::TryMachineLock(path.string(), note);
    if (attempt.lock) return std::move(*attempt.lock);
    if (attempt.error != 0) {
      throw ContestError(
          path.string() + ": cannot take the lock of the results: " + Why(attempt.error),
          exit_status::kCannotWrite);
    }
    if (std::chrono::steady_clock::now() >= give_up) {
      throw ContestError(path.string() + ": the results are held by " + Holder(attempt) +
                             ", which has not let them go for " +
                             std::to_string(kAdmissionPatience.count()) +
                             " s; this run stops so as not to mix with it",
                         exit_status::kBusy);
    }
    std::this_thread::sleep_for(kAdmissionPoll);
  }
}

std::string Listed(const std::vector<std::string>& shared) {
  std::string text;
  for (std::size_t n = 0; n < shared.size() && n < kNamedPairs; ++n) {
    std::string pair = shared[n];
    pair[pair.rfind('/')] = ' ';
    text += (n == 0 ? "" : ", ") + pair;
  }
  if (shared.size() > kNamedPairs) {
    text += " and " + std::to_string(shared.size() - kNamedPairs) + " more";
  }
  return text;
}

// The line "covers ..." of a claim's text, without its word.
std::string CoversOf(const std::string& text) {
  const std::size_t at = text.find(std::string("\n") + std::string(kCoversWord));
  if (at == std::string::npos) return "";
  const std::size_t from = at + 1 + kCoversWord.size();
  return text.substr(from, text.find('\n', from) - from);
}

// Stops the run when a live claim names one of `ours`; a stale claim is removed.
void CheckClaim(const fs::path& claim, const std::set<std::string>& ours) {
  process::LockAttempt attempt = process::TryMachineLock(claim.string());
  if (attempt.lock) {
    // Its run ended without removing it (it was killed): nothing holds these pairs.
    std::error_code ignored;
    fs::remove(claim, ignored);
    return;
  }
  if (attempt.error != 0) return;  // not a claim (a folder of that name): it claims nothing
  const std::string text = textio::ReadFileWhole(claim.string()).value_or("");
  std::vector<std::string> shared;
  for (const std::string& pair : PairsOfClaim(text)) {
    if (ours.contains(pair)) shared.push_back(pair);
  }
  if (shared.empty()) return;
  const std::string covers = CoversOf(text);
  throw ContestError(claim.string() + ": the results of " + Listed(shared) +
                         " are in use by " + Holder(attempt) +
                         (covers.empty() ? "" : " (" + covers + ")") +
                         "; this run stops so as not to mix with it (try again when it ends)",
                     exit_status::kBusy);
}

}  // namespace

std::string MakeFolder(const fs::path& folder) {
  const textio::IoCode code = textio::CurrentHost().MakeDirectory(folder.string());
  // Taken before the code is looked at, so the host's note is collected after a success as well as
  // after a failure.
  const textio::HostFailure failure = textio::TakeHostFailure();
  if (code == textio::kNoError) return "";
  return failure.reason.empty() ? "run-time error " + std::to_string(code)
                                : std::string(failure.reason);
}

void MakeResultsFolder(const Contest& contest) {
  const std::string why = MakeFolder(contest.results);
  if (why.empty()) return;
  throw ContestError(contest.results.string() + ": cannot make the results folder: " + why,
                     exit_status::kCannotWrite);
}

std::string ClaimedPair(const Contest& contest, const Pair& pair) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (const unsigned char c : pair.contestant) {
    if (c < 0x20 || c == 0x7F || c == '%') {
      text += '%';
      text += kDigits[c >> 4];
      text += kDigits[c & 0xF];
    } else {
      text += static_cast<char>(c);
    }
  }
  return text + "/" + contest.tasks[static_cast<std::size_t>(pair.task)].name;
}

std::string ClaimText(const std::string& holder, const std::string& covers,
                      const std::vector<std::string>& pairs) {
  std::string text = holder;
  text.append("\n").append(kCoversWord).append(covers);
  for (const std::string& pair : pairs) text.append("\n").append(kPairWord).append(pair);
  return text;
}

std::vector<std::string> PairsOfClaim(const std::string& text) {
  std::vector<std::string> pairs;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t end = std::min(text.find('\n', from), text.size());
    const std::string_view line(text.data() + from, end - from);
    if (line.starts_with(kPairWord) && line.find('/') != std::string_view::npos) {
      pairs.emplace_back(line.substr(kPairWord.size()));
    }
    from = end + 1;
  }
  return pairs;
}

ResultsLock::ResultsLock(const Contest& contest, const std::vector<const Pair*>& pairs,
                         const std::string& covers) {
  MakeResultsFolder(contest);
  // The shards of one contest may run on several machines that share the folder: the holder is
  // named by its host as well as its pid.
  const std::string holder = "contest_runner on " + process::ThisHost();
  const process::MachineLock admitted = Admit(contest.results / kAdmissionFile, holder);
  std::set<std::string> ours;
  std::vector<std::string> named;
  for (const Pair* pair : pairs) {
    named.push_back(ClaimedPair(contest, *pair));
    ours.insert(named.back());
  }
  const std::string own = ClaimName();
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(contest.results, error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(kClaimPrefix) && name != own) CheckClaim(entry.path(), ours);
  }
  if (error) {
    throw ContestError(contest.results.string() + ": cannot list the results folder: " +
                           error.message(),
                       exit_status::kCannotWrite);
  }
  const fs::path path = contest.results / own;
  process::LockAttempt attempt =
      process::TryMachineLock(path.string(), ClaimText(holder, covers, named));
  if (!attempt.lock) {
    throw ContestError(path.string() + ": cannot claim the pairs of this run: " +
                           (attempt.error != 0 ? Why(attempt.error) : "held by " + Holder(attempt)),
                       exit_status::kCannotWrite);
  }
  claim_ = std::move(attempt.lock);
}

ResultsLock::~ResultsLock() {
  std::error_code ignored;
  if (claim_) fs::remove(claim_->path(), ignored);
}

}  // namespace contest
