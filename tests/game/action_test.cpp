/*
 * Checks the undo records of a card game, from text to table. The text tests turn single records
 * and whole logs into strings and back, and pin down which input is refused, skipped or tidied.
 * The table tests lay out one fixed position, apply records with Redo and take them back with
 * UndoModel, comparing snapshots of the table before and after. The last test goes the other way:
 * Perform receives cards and columns, makes the move and returns the record that describes it, or
 * null when the move is illegal.
 */
#include "play/action.h"

#include <gtest/gtest.h>

#include "engine/log.h"
#include "play/action_complete.h"
#include "play/action_log.h"
#include "play/action_magic.h"
#include "play/action_play.h"
#include "play/action_standby.h"
#include "table_fixture.h"

namespace {

using table_fixture::FourSuitTable;
using table_fixture::Snap;
using Status = ReadActionResult::Status;

// Drops the status, so text that does not parse comes back as a null action; callers that
// dereference the result at once must pass a valid record.
std::unique_ptr<IAction> Read(std::string_view text) { return ReadAction(text).action; }

ActionLog Log(std::initializer_list<std::string_view> lines) {
  ActionLog log;
  for (auto line : lines) log.push_back(Read(line));
  return log;
}

// The digit before the dash names the kind: 0 play, 1 standby, 2 magic, 3 complete. The fields
// follow in constructor order with flags as 0 or 1, so ActionComplete(0, 4, true, 5) becomes 3-0 4
// 1 5.
TEST(ActionTextTest, RecordsWriteTheirFixedTextForm) {
  const std::pair<std::unique_ptr<IAction>, std::string> cases[] = {
      {std::make_unique<ActionPlay>(1, 3, 0, false), "0-1 3 0 0"},
      {std::make_unique<ActionPlay>(3, 2, 5, true), "0-3 2 5 1"},
      {std::make_unique<ActionStandby>(2), "1-2"},
      {std::make_unique<ActionComplete>(0, 4, true, 5), "3-0 4 1 5"},
      {std::make_unique<ActionMagic>(std::vector<ActionMagic::magicInfo>{{6, 0, 3}, {9, 4, 1}}),
       R"(2-{"fPos":6,"fHeapId":0,"tHeapId":3} {"fPos":9,"fHeapId":4,"tHeapId":1})"},
  };
  for (const auto& [action, text] : cases) {
    EXPECT_EQ(action->ToData(), text);
    const ReadActionResult read = ReadAction(text);
    ASSERT_EQ(read.status, Status::Record) << text;
    EXPECT_EQ(read.action->Type(), action->Type());
    EXPECT_EQ(read.action->ToData(), text);
  }
}

// Other numbers in the flag field still parse, so 2 and -1 are both written back as 0. In magic
// records the key order is free and extra keys are dropped on writing.
TEST(ActionTextTest, ATurnUpFlagIsTrueOnlyWhenItIsOne) {
  EXPECT_EQ(Read("0-1 3 0 2")->ToData(), "0-1 3 0 0");
  EXPECT_EQ(Read("3-1 2 -1 4")->ToData(), "3-1 2 0 4");
  EXPECT_EQ(Read(R"(2-{"tHeapId":3,"fHeapId":0,"fPos":6,"extra":true})")->ToData(),
            R"(2-{"fPos":6,"fHeapId":0,"tHeapId":3})");
}

// A single record must match its form to the character: one space between fields, the exact number
// of fields, whole numbers that fit, no plus sign and nothing after the last field. ReadUndoInfo
// is more lenient about spacing, so the same stray spaces pass there.
TEST(ActionTextTest, TextThatIsNotARecordIsMalformed) {
  const char* cases[] = {
      "",          "0",           "x-1 3 0 0",   "0-1 3 0",    "0-1 3 0 0 0", "0-1  3 0 0", "0-1 3 0 0 ",
      "0-a 3 0 0", "0-1 3 0 0\r", "1-",          "1-2 3",      "1-+2",        "3-0 4 1",    "2-",
      "2-{\"fPos\":6}", R"(2-{"fPos":6,"fHeapId":0,"tHeapId":3}  {"fPos":9,"fHeapId":4,"tHeapId":1})",
      R"(2-{"fPos":6.5,"fHeapId":0,"tHeapId":3})", R"(2-[6,0,3])", "2-not json", "0-99999999999 1 2 0",
  };
  for (const char* text : cases) {
    const ReadActionResult read = ReadAction(text);
    EXPECT_EQ(read.status, Status::Malformed) << text;
    EXPECT_EQ(read.action, nullptr);
  }
}

// A log survives a record of a kind this program does not know: 7-2 is left out and its neighbours
// stay in order. A malformed line, by contrast, costs the whole log.
TEST(ActionTextTest, UnknownKindsAreReportedAndSkipped) {
  eng::LogCapture capture;
  EXPECT_EQ(ReadAction("4-1 2 3 4").status, Status::UnknownKind);
  EXPECT_TRUE(capture.Contains("Read action erro"));
  const auto log = ReadUndoInfo("0-1 3 0 0\n7-2\n1-2");
  ASSERT_TRUE(log.has_value());
  EXPECT_EQ(GetUndoInfoStr(*log), "0-1 3 0 0\n1-2");

  // A log of many unknown records says so once and gives their count.
  eng::LogCapture many;
  std::string text = "1-2";
  for (int i = 0; i < 1000; ++i) text += "\n9-1";
  const auto skipped = ReadUndoInfo(text);
  ASSERT_TRUE(skipped.has_value());
  EXPECT_EQ(GetUndoInfoStr(*skipped), "1-2");
  EXPECT_EQ(many.lines().size(), 2u);
  EXPECT_TRUE(many.Contains("1000 records of unknown kinds skipped"));
}

TEST(ActionLogTextTest, RecordsAreJoinedBySingleLineFeedsWithNoneAtTheEnd) {
  EXPECT_EQ(GetUndoInfoStr({}), "");
  const auto empty = ReadUndoInfo("");
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
  EXPECT_EQ(GetUndoInfoStr(Log({"0-1 3 0 0"})), "0-1 3 0 0");
  EXPECT_EQ(GetUndoInfoStr(Log({"0-1 3 0 0", "1-2", "0-2 1 4 1"})), "0-1 3 0 0\n1-2\n0-2 1 4 1");
}

// Blank lines, carriage returns, tabs and repeated spaces are tolerated without a log message.
// Writing the log out again gives the plain form, so text holding only white space ends up as an
// empty string.
TEST(ActionLogTextTest, StrayLineEndsAndSpacesLeaveNoDoubt) {
  const std::string magic = R"(2-{"fPos":6,"fHeapId":0,"tHeapId":3} {"fPos":9,"fHeapId":4,"tHeapId":1})";
  const std::pair<std::string, std::string> cases[] = {
      {"0-1 3 0 0\n", "0-1 3 0 0"},
      {"\n0-1 3 0 0", "0-1 3 0 0"},
      {"0-1 3 0 0\n\n1-2", "0-1 3 0 0\n1-2"},
      {"0-1 3 0 0\r\n1-2\r\n", "0-1 3 0 0\n1-2"},
      {"0-1  3 0   0 \t\n \t 1-2", "0-1 3 0 0\n1-2"},
      {"1-2\n" + std::string(R"(2-{"fPos":6,"fHeapId":0,"tHeapId":3}   {"fPos":9,"fHeapId":4,"tHeapId":1})"),
       "1-2\n" + magic},
      {" \n\r\n", ""},
  };
  for (const auto& [text, read] : cases) {
    eng::LogCapture capture;
    const auto log = ReadUndoInfo(text);
    ASSERT_TRUE(log.has_value()) << text;
    EXPECT_EQ(GetUndoInfoStr(*log), read) << text;
    EXPECT_TRUE(capture.lines().empty()) << text;
  }
}

TEST(ActionLogTextTest, ALogWithAnyLineThatIsNotARecordIsRefusedWhole) {
  for (const char* text : {"0-1 3 0 0\n1-x", "0-1 3 0 0\n\n0-1 3 0", "0-1 3 0 0 1\r\n1-2", "0 -1 3 0 0",
                           "0-1 3 0 0\n1-2 2"}) {
    eng::LogCapture capture;
    EXPECT_FALSE(ReadUndoInfo(text).has_value()) << text;
    EXPECT_TRUE(capture.Contains("saved action log refused")) << text;
  }
}

// Column 0: 5 of suit 0 stuck under a movable 4, 3 of suit 1; column 1: a lone 5 of suit 1 on a
// face-down card; column 2: a complete run of suit 2 on a face-down card; column 3: empty;
// columns 4 and 5: a face-down card under a lone card. Stock pile 0 undealt, piles 1 and 2 dealt.
class ActionFitTest : public testing::Test {
 protected:
  // Lay takes a column and three lists: face-down cards, face-up cards that cannot move, and the
  // movable run. C takes rank, suit and, for the second copy of a card, 1. The second copy of suit
  // 2 is placed nowhere, which leaves it for the test that completes that suit twice.
  void SetUp() override {
    t.Lay(gh(0), {&t.C(0, 3)}, {&t.C(5, 0)}, {&t.C(4, 1), &t.C(3, 1)});
    t.Lay(gh(1), {&t.C(1, 3)}, {}, {&t.C(5, 1)});
    t.Lay(gh(2), {&t.C(2, 3)}, {}, {&t.C(5, 2), &t.C(4, 2), &t.C(3, 2), &t.C(2, 2), &t.C(1, 2), &t.C(0, 2)});
    t.Lay(gh(4), {&t.C(3, 3)}, {}, {&t.C(4, 3)});
    t.Lay(gh(5), {&t.C(5, 3)}, {}, {&t.C(2, 0)});
    for (int rank = 0; rank < 6; ++rank) t.table.SHS()[0].Push(t.C(rank, 0, 1));
    std::vector<Card*> spare = {&t.C(1, 0), &t.C(3, 0), &t.C(4, 0), &t.C(0, 1), &t.C(1, 1), &t.C(2, 1),
                                &t.C(0, 1, 1), &t.C(1, 1, 1), &t.C(2, 1, 1), &t.C(3, 1, 1), &t.C(4, 1, 1), &t.C(5, 1, 1)};
    for (int i = 0; i < 12; ++i) t.table.SHS()[1 + i / 6].Push(*spare[i]);
    // Popping with no columns to receive the cards marks the pile as dealt while the laid columns
    // stay as they are.
    t.table.SHS()[1].Pop(std::span<GameHeap>{});
    t.table.SHS()[2].Pop(std::span<GameHeap>{});
  }
  GameHeap& gh(int i) { return t.table.GHS()[i]; }
  FourSuitTable t;
};

TEST_F(ActionFitTest, RecordsThatFitApplyAndUndoBackExactly) {
  const char* fitting[] = {
      "0-2 0 3 0",  // the run onto the empty column
      "0-1 0 4 0",  // the 3 onto the 4
      "0-1 5 0 1",  // the 2 onto the 3, turning up the card under it
      "3-0 2 1 7",  // the complete run, turning up the card under it
      "1-0",        // the last undealt pile
      R"(2-{"fPos":6,"fHeapId":0,"tHeapId":3} {"fPos":1,"fHeapId":0,"tHeapId":1})",
  };
  for (const char* text : fitting) {
    const auto before = Snap(t.table);
    const auto action = Read(text);
    ASSERT_TRUE(action->Redo(t.table)) << text;
    // Catches a Redo that answers true without moving anything, which the comparison after the
    // undo would not notice.
    EXPECT_NE(Snap(t.table), before) << text;
    ASSERT_TRUE(action->UndoModel(t.table)) << text;
    EXPECT_EQ(Snap(t.table), before) << text;
  }
}

// A refused record must leave no trace, even when only part of it is wrong: in the last entry it
// is the second info that names a column off the table. The turn-up flag must agree with the table
// too; moving the 2 off column 5 exposes a face-down card, so 0-1 5 0 0 is refused.
TEST_F(ActionFitTest, RecordsThatDoNotFitTheTableAreRefusedAndChangeNothing) {
  const char* refused[] = {
      "0-3 0 3 0",   "0-0 0 3 0",  "0-7 2 3 0",  // more (or fewer) cards than the movable run
      "0-1 0 0 0",                              // onto its own column
      "0-1 6 3 0",   "0-1 -1 3 0", "0-1 0 6 0",  // columns outside the table
      "0-1 0 1 0",                              // a target that does not accept the card
      "0-1 0 4 1",   "0-1 5 0 0",               // a turn-up flag that does not match
      "0-1 3 0 0",                              // from an empty column
      "1-1",         "1-3",        "1--1",       // a pile already dealt, or outside the table
      "3-0 1 0 2",                              // a column without a complete run
      "3-8 2 1 7",   "3-1 2 1 7",               // a slot outside the table or not the first free one
      "3-0 2 0 7",   "3-0 2 1 -1",              // a wrong turn-up flag, negative steps
      R"(2-{"fPos":10,"fHeapId":0,"tHeapId":3})",  // a movable card
      R"(2-{"fPos":1,"fHeapId":0,"tHeapId":0})",   // onto its own column
      R"(2-{"fPos":41,"fHeapId":0,"tHeapId":3})",  // no card at that code
      R"(2-{"fPos":1,"fHeapId":0,"tHeapId":3} {"fPos":1,"fHeapId":0,"tHeapId":9})",  // second info off the table
  };
  const auto before = Snap(t.table);
  for (const char* text : refused) {
    const auto action = Read(text);
    if (!action) {
      ADD_FAILURE() << "does not parse: " << text;
      continue;
    }
    EXPECT_FALSE(action->Redo(t.table)) << text;
    EXPECT_EQ(Snap(t.table), before) << text;
  }
  EXPECT_FALSE(ActionMagic({}).Redo(t.table));
}

TEST_F(ActionFitTest, SecondCompletionIntoAFullSlotIsRefused) {
  ASSERT_TRUE(Read("3-0 2 1 7")->Redo(t.table));
  std::vector<Card*> run;
  // The second copy of suit 2, from 5 down to 0 and face up, makes a complete run on the empty
  // column 3.
  for (int rank = 5; rank >= 0; --rank) run.push_back(&t.C(rank, 2, 1));
  for (Card* c : run) c->SetFront(true);
  gh(3).Push(run);
  const auto before = Snap(t.table);
  EXPECT_FALSE(Read("3-0 3 0 0")->Redo(t.table));
  EXPECT_EQ(Snap(t.table), before);
  // The same run goes into slot 1, so the refusal above was due to the occupied slot alone.
  EXPECT_TRUE(Read("3-1 3 0 0")->Redo(t.table));
}

// None of these records was applied, so there is nothing to take back: pile 0 is still undealt,
// slot 0 holds no run and column 3 is empty.
TEST_F(ActionFitTest, UndoOfARecordThatDoesNotMatchTheTableIsRefused) {
  const auto before = Snap(t.table);
  for (const char* text : {"0-3 3 0 0", "0-1 0 5 1", "1-0", "3-0 2 0 0", R"(2-{"fPos":1,"fHeapId":5,"tHeapId":3})"}) {
    EXPECT_FALSE(Read(text)->UndoModel(t.table)) << text;
    EXPECT_EQ(Snap(t.table), before) << text;
  }
}

TEST_F(ActionFitTest, PerformRefusesIllegalActionsAndRecordsLegalOnes) {
  EXPECT_EQ(ActionPlay::Perform(t.table, t.C(5, 0), gh(3)), nullptr) << "an unmovable card";
  EXPECT_EQ(ActionPlay::Perform(t.table, t.C(3, 1), gh(1)), nullptr) << "a target that refuses it";
  EXPECT_EQ(ActionPlay::Perform(t.table, t.C(3, 1), gh(0)), nullptr) << "its own column";
  EXPECT_EQ(ActionComplete::Perform(t.table, gh(0), 1), nullptr);
  const ActionMagic::Move own[] = {{&t.C(0, 3), &gh(0)}};
  EXPECT_EQ(ActionMagic::Perform(t.table, own), nullptr);

  // From here each step builds on the table the previous one left. Perform works out the numbers
  // itself: one card leaves column 5 for column 0 and exposes a face-down card, hence 1, 5, 0 and
  // flag 1.
  const auto play = ActionPlay::Perform(t.table, t.C(2, 0), gh(0));
  ASSERT_NE(play, nullptr);
  EXPECT_EQ(play->ToData(), "0-1 5 0 1");
  const auto complete = ActionComplete::Perform(t.table, gh(2), 4);
  ASSERT_NE(complete, nullptr);
  EXPECT_EQ(complete->ToData(), "3-0 2 1 4");
  const ActionMagic::Move dig[] = {{&t.C(5, 0), &gh(3)}, {&t.C(0, 3), &gh(3)}};
  const auto magic = ActionMagic::Perform(t.table, dig);
  ASSERT_NE(magic, nullptr);
  EXPECT_EQ(magic->ToData(), R"(2-{"fPos":6,"fHeapId":0,"tHeapId":3} {"fPos":1,"fHeapId":0,"tHeapId":3})");
  EXPECT_EQ(ActionStandby::Perform(t.table)->ToData(), "1-0");
  EXPECT_EQ(ActionStandby::Perform(t.table), nullptr);
}

}  // namespace
