// What passes between the runner and a box's keeper: the orders, the keeper's word that it is
// ready and the report survive the trip through a command line and a pipe, and a text that is not
// whole (cut short, a key missing, unknown or repeated, a value that is no number) is refused.
#include "runner/box_keeper.h"

#include <gtest/gtest.h>

#include "runner/keeper_codec.h"

namespace runner {
namespace {

// No two numbers here are alike, so a field written under another's key or read into the wrong
// member shows up in the round trip. group_handle and the two flags of the limits are left unset
// on purpose of the checks on them below.
KeeperOrders SomeOrders() {
  KeeperOrders orders;
  orders.report_handle = 4;
  orders.orders_handle = 5;
  orders.answer_handle = 9;
  orders.input_name = "rux.be";
  orders.answer_name = "rux.ki";
  orders.written_bytes = 3000;
  orders.limits.address_space_bytes = 1000;
  orders.limits.file_size_bytes = 2000;
  orders.limits.processes = 30;
  orders.limits.open_files = 64;
  orders.limits.stack_bytes = 5000;
  orders.group_channel = 11;
  orders.filter_handle = 12;
  orders.room_bytes = 70'000'000;
  // An argument that looks like an option and one that is empty must both arrive as words of their
  // own, neither taken by the keeper nor dropped.
  orders.command = {"/box/program", "--an-option", ""};
  return orders;
}

TEST(KeeperOrders, RoundTripThroughTheCommandLine) {
  const std::vector<std::string> words = KeeperCommand("/box/keeper", SomeOrders());
  // Three words come before the command (the path, the mode, the orders as one text), and the
  // command adds its own three: 3 + 3 = 6.
  ASSERT_EQ(words.size(), 6u);
  EXPECT_EQ(words[0], "/box/keeper");
  EXPECT_EQ(words[1], kKeeperMode);
  // The parser takes only what follows the path and the mode: the orders' text first, then the
  // command word by word.
  const std::optional<KeeperOrders> back = ParseKeeperOrders({words.begin() + 2, words.end()});
  ASSERT_TRUE(back);
  EXPECT_EQ(back->report_handle, 4);
  EXPECT_EQ(back->orders_handle, 5);
  EXPECT_EQ(back->answer_handle, 9);
  EXPECT_EQ(back->input_name, "rux.be");
  EXPECT_EQ(back->answer_name, "rux.ki");
  EXPECT_EQ(back->written_bytes, 3000);
  EXPECT_EQ(back->limits.address_space_bytes, 1000);
  EXPECT_EQ(back->limits.file_size_bytes, 2000);
  EXPECT_EQ(back->limits.processes, 30);
  EXPECT_EQ(back->limits.open_files, 64);
  EXPECT_EQ(back->limits.stack_bytes, 5000);
  // SomeOrders sets neither flag, nor group_handle below, so these checks pin what orders hold
  // when nobody has told them otherwise.
  EXPECT_TRUE(back->limits.no_core_files);
  EXPECT_TRUE(back->limits.no_message_queues);
  EXPECT_EQ(back->group_channel, 11);
  EXPECT_EQ(back->group_handle, -1);
  EXPECT_EQ(back->filter_handle, 12);
  EXPECT_EQ(back->room_bytes, 70'000'000);
  EXPECT_EQ(back->command, SomeOrders().command);
}

TEST(KeeperOrders, OrdersThatAreNotWholeAreRefused) {
  std::vector<std::string> words = KeeperCommand("/box/keeper", SomeOrders());
  // Each case replaces only this word and leaves the command valid, so a refusal can come from the
  // orders' text alone.
  const std::string good = words[2];
  // The cases edit the text by position: "report" must stay its first line and "room-bytes" its
  // last key before "end". If the writer's order changes, a case may still be refused, but for a
  // missing or repeated key instead of the reason it names.
  struct Case {
    const char* name;
    std::string orders;
  } cases[] = {
      {"a key missing", good.substr(good.find('\n') + 1)},
      {"a key unknown", "nice 19\n" + good},
      {"a key twice", "report 4\n" + good},
      {"no end", good.substr(0, good.size() - 4)},
      {"a number that is none", "report four\n" + good.substr(good.find('\n') + 1)},
      {"a handle out of range", "report 99999999999\n" + good.substr(good.find('\n') + 1)},
      {"a room of a negative size",
       good.substr(0, good.find("room-bytes")) + "room-bytes -1\nend\n"},
  };
  for (const Case& c : cases) {
    words[2] = c.orders;
    EXPECT_FALSE(ParseKeeperOrders({words.begin() + 2, words.end()})) << c.name;
  }
  // The same text passes in the round trip above, where a command follows it.
  EXPECT_FALSE(ParseKeeperOrders({good})) << "no command";
}

TEST(KeeperReport, RoundTripsAndAReportThatIsNotWholeIsNone) {
  KeeperReport report;
  report.exec_error = 2;
  report.signalled = true;
  report.code = 11;
  report.cpu_microseconds = 123456;
  report.peak_resident_kib = 789;
  report.answer = AnswerState::kRefused;
  report.output_full = true;
  // Spaces and a colon inside the value must not end it: it runs to the end of its line.
  report.box_failure = "cannot remove tree: Device or resource busy";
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
  EXPECT_EQ(back->box_failure, report.box_failure);
  // Cuts the whole answer line, from its key through its newline, so that the case below can add
  // another state without repeating the key.
  const std::string without_answer =
      text.substr(0, text.find("answer")) + text.substr(text.find('\n', text.find("answer")) + 1);
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"cut short", text.substr(0, text.size() - 4)},
      {"the keeper was killed before it wrote", ""},
      {"an answer state unknown",
       without_answer.substr(0, without_answer.size() - 4) + "answer maybe\nend\n"},
      {"a flag that is neither 0 nor 1", "signalled 2\n" + text.substr(text.find("code"))},
      {"more after the end", text + "code 0\n"},
  };
  for (const auto& c : cases) EXPECT_FALSE(ParseReport(c.text)) << c.name;
}

// After each report the keeper says whether the box is whole again: a failure survives the trip,
// and a report, the ready word or a text cut short is no such word.
TEST(BoxState, RoundTripsAndOnlyAWholeStateCounts) {
  // A whole box gives a value that is empty, a refused text gives no value. ConfinedBox::Settle
  // keeps the box only for the first, so the two must stay distinct.
  EXPECT_EQ(ParseBoxState(BoxStateText("")), "");
  const std::string failure = "its processes and files did not go";
  EXPECT_EQ(ParseBoxState(BoxStateText(failure)), failure);
  const std::string whole = BoxStateText("");
  // Ready word, report and box state reach the runner through the same pipe and all close with
  // "end", so only their keys tell them apart.
  for (const std::string& other :
       {std::string(), whole.substr(0, whole.size() - 4), ReadyText(), ReportText({}),
        whole + whole}) {
    EXPECT_FALSE(ParseBoxState(other)) << other;
  }
}

TEST(KeeperReady, TheWordCountsOnlyWholeAndAlone) {
  const std::string ready = ReadyText();
  EXPECT_TRUE(IsReadyText(ready));
  // The runner hands over all it has read from the pipe up to then, so the word followed by
  // anything more must fail too.
  for (const std::string& other :
       {std::string(), ready.substr(0, ready.size() - 4), std::string("keeper gone\nend\n"),
        ReportText({}), ready + ready}) {
    EXPECT_FALSE(IsReadyText(other)) << other;
  }
}

TEST(TestOrder, RoundTripsAndAnOrderThatIsNotWholeIsNone) {
  const std::string text = TestOrderText({123456789012});
  // The input's raw bytes follow the order in the same pipe, so the "end" line is what parts them.
  // The size is beyond 32 bits, which a narrower field would cut.
  EXPECT_EQ(text, "input-bytes 123456789012\nend\n");
  ASSERT_TRUE(ParseTestOrder(text));
  EXPECT_EQ(ParseTestOrder(text)->input_bytes, 123456789012);
  for (const char* bad : {"input-bytes -1\nend\n", "input-bytes 12\n", "input-bytes x\nend\n",
                          "end\n", "input-bytes 1\ninput-bytes 2\nend\n"}) {
    EXPECT_FALSE(ParseTestOrder(bad)) << bad;
  }
}

TEST(Fields, ReadExactlyTheKeysExpected) {
  FieldWriter writer;
  writer.Add("name", "a b c");
  writer.Add("size", -12);
  // Only the first space parts key from value, which is why "a b c" comes back whole; lines keep
  // the order of the Add calls.
  EXPECT_EQ(writer.Text(), "name a b c\nsize -12\nend\n");
  constexpr std::string_view keys[] = {"name", "size"};
  const std::optional<Fields> fields = Fields::Read(writer.Text(), keys);
  ASSERT_TRUE(fields);
  EXPECT_EQ(fields->Text("name"), "a b c");
  EXPECT_EQ(fields->Number("size"), -12);
  // A value that is no number reads as nothing, not as 0, and stays readable as text.
  EXPECT_EQ(fields->Number("name"), std::nullopt);
  constexpr std::string_view more_keys[] = {"name", "size", "kind"};
  // One expected key without a line, here "kind", refuses the whole text; no partial result comes
  // back.
  EXPECT_FALSE(Fields::Read(writer.Text(), more_keys));
}

}  // namespace
}  // namespace runner
