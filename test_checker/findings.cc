/*
 * Collects the findings of one file as they are met and sorts only a copy on printing, so findings
 * may be added in any order and the stored list keeps the order of discovery.
 */
#include "test_checker/findings.h"

#include <algorithm>
#include <tuple>

namespace test_checker {

void FileFindings::Error(Place place, std::string message) {
  findings_.push_back({place, Severity::kError, std::move(message)});
}

void FileFindings::Warning(Place place, std::string message) {
  findings_.push_back({place, Severity::kWarning, std::move(message)});
}

void FileFindings::LeadingWarning(Place place, std::string message) {
  findings_.push_back({place, Severity::kWarning, std::move(message), true});
}

void FileFindings::WriteTo(std::ostream& out, bool warnings_are_errors) const {
  std::vector<Finding> sorted = findings_;
  // The flag is negated because false sorts before true, which puts a leading finding first
  // whatever its line. Stability keeps two findings at 3:1 in the order found.
  std::stable_sort(sorted.begin(), sorted.end(), [](const Finding& a, const Finding& b) {
    return std::make_tuple(!a.leads, a.place.line, a.place.column) <
           std::make_tuple(!b.leads, b.place.line, b.place.column);
  });
  for (const Finding& finding : sorted) {
    const bool error = finding.severity == Severity::kError || warnings_are_errors;
    out << file_name_ << ':' << finding.place.line << ':' << finding.place.column << ": "
        << (error ? "error" : "warning") << ": " << finding.message << '\n';
  }
}

int FileFindings::Count(Severity severity) const {
  // Goes by the stored severity: a warning that WriteTo printed as an error still counts as a
  // warning here.
  return static_cast<int>(std::count_if(findings_.begin(), findings_.end(),
                                        [&](const Finding& f) { return f.severity == severity; }));
}

}  // namespace test_checker
