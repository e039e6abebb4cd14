// The keeper's orders and report survive the trip through a command line and a pipe, and a
// report cut short is no report.
#include "runner/box_keeper.h"

#include <gtest/gtest.h>

namespace runner {
namespace {

TEST(KeeperOrders, RoundTripThroughTheCommandLine) {
  KeeperOrders orders;
  orders.report_handle = 4;
  orders.answer_handle = 9;
  orders.answer_name = "rux.ki";
  orders.limits = {1000, 2000, 30, 64, true};
  orders.command = {"/box/program", "--an-option", ""};
  const std::vector<std::string> words = KeeperCommand("/box/keeper", orders);
  ASSERT_GE(words.size(), 2u);
  EXPECT_EQ(words[0], "/box/keeper");
  EXPECT_EQ(words[1], kKeeperMode);
  const std::optional<KeeperOrders> back = ParseKeeperOrders({words.begin() + 2, words.end()});
  ASSERT_TRUE(back);
  EXPECT_EQ(back->report_handle, 4);
  EXPECT_EQ(back->answer_handle, 9);
  EXPECT_EQ(back->answer_name, "rux.ki");
  EXPECT_EQ(back->limits.address_space_bytes, 1000);
  EXPECT_EQ(back->limits.file_size_bytes, 2000);
  EXPECT_EQ(back->limits.processes, 30);
  EXPECT_EQ(back->limits.open_files, 64);
  EXPECT_EQ(back->command, orders.command);
  EXPECT_FALSE(ParseKeeperOrders({"4", "x"})) << "too few words";
  EXPECT_FALSE(ParseKeeperOrders({"4", "9", "a", "b", "1", "1", "1", "/p"})) << "not a number";
}

TEST(KeeperReport, RoundTripsAndACutReportIsNone) {
  KeeperReport report;
  report.exec_error = 2;
  report.signalled = true;
  report.code = 11;
  report.cpu_microseconds = 123456;
  report.peak_resident_kib = 789;
  report.answer = AnswerState::kRefused;
  report.output_full = true;
  const std::string text = ReportText(report);
  const std::optional<KeeperReport> back = ParseReport(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->exec_error, 2);
  EXPECT_TRUE(back->signalled);
  EXPECT_EQ(back->code, 11);
  EXPECT_EQ(back->cpu_microseconds, 123456);
  EXPECT_EQ(back->peak_resident_kib, 789);
  EXPECT_EQ(back->answer, AnswerState::kRefused);
  EXPECT_TRUE(back->output_full);
  EXPECT_FALSE(ParseReport(text.substr(0, text.size() - 4))) << "cut short";
  EXPECT_FALSE(ParseReport("")) << "the keeper was killed before it wrote";
}

}  // namespace
}  // namespace runner
