// What test_checker says about one file of a test set: errors and warnings at places in it,
// written one to a line as "FILE:LINE:COLUMN: error|warning: message", in the order of their
// places, but for a finding that explains the others (LF line ends), which comes first.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace test_checker {

/// Lines count from 1 and end at LF, or at a CR that no LF follows; columns count bytes from 1.
struct Place {
  int line = 1;
  int column = 1;
};

enum class Severity { kError, kWarning };

struct Finding {
  Place place;
  Severity severity = Severity::kError;
  std::string message;
  bool leads = false;  // written before the others: the cause of what they say
};

class FileFindings {
 public:
  /// `file_name` as the host names it, with "/".
  explicit FileFindings(std::string file_name) : file_name_(std::move(file_name)) {}

  void Error(Place place, std::string message);
  void Warning(Place place, std::string message);
  /// A warning that explains the findings after it, written first.
  void LeadingWarning(Place place, std::string message);

  /// Writes every finding in the order of their places (in the order found at the same place),
  /// the leading ones first, warnings as errors when `warnings_are_errors`.
  void WriteTo(std::ostream& out, bool warnings_are_errors) const;
  int Count(Severity severity) const;
  const std::string& FileName() const { return file_name_; }

 private:
  std::string file_name_;
  std::vector<Finding> findings_;
};

}  // namespace test_checker
