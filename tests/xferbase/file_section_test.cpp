/*
 * Runs the file section with scripted keys and checks which section it hands the caller to, what
 * it shows, and which directory stays chosen between visits.
 */
#include "xferbase/file_section.h"

#include <gtest/gtest.h>

#include "file_fixture.h"

namespace tw::xferbase {
namespace {

TEST_F(FileSectionTest, TheSectionIsClosedWithoutADirectoryTheCallerMaySee) {
  EXPECT_EQ(file_section(board, board::SectionVisit::kNormal), board::NextSection::kMainMenu);
  EXPECT_TRUE(on_screen("There is no file section."));
  make_directories(1);  // the sysop's alone
  screen().cls();
  (void)file_section(board, board::SectionVisit::kNormal);
  EXPECT_TRUE(on_screen("You can not use the file section!"));
}

TEST_F(FileSectionTest, ThePromptMovesBetweenDirectoriesAndLeavesForTheMessageBase) {
  make_directories(4);
  board.user.ansi = 0;
  board.user.expert = 1;
  keys("+-9\rM");
  EXPECT_EQ(file_section(board, board::SectionVisit::kNormal), board::NextSection::kMessageBase);
  // Level 20 sees directories 2 to 4 as 1 to 3: + moves to the second, - back, 9 names none.
  EXPECT_EQ(board.file_section.chosen, 1);
  EXPECT_TRUE(board.activity.contains("+,-,9,M")) << board.activity.text();
  // The second visit starts at directory 1, where the first left board.file_section, so a single -
  // is enough to wrap round to 3.
  keys("-Q");
  EXPECT_EQ(file_section(board, board::SectionVisit::kNormal), board::NextSection::kMainMenu);
  EXPECT_EQ(board.file_section.chosen, 3);  // before the first: the last
}

TEST_F(FileSectionTest, LeavingWithABatchOffersIt) {
  make_directories(2);
  add_file(2, "one.zip");
  board.user.expert = 1;
  board.file_section.batch.push_back({"C:\\TWBBS\\FILES\\one.zip     ", 1, 1, 0, 2, 1});
  // Q leaves the prompt and N answers the batch offer; without the N the script runs dry and the
  // fixture's idle handler throws on an untimed wait.
  keys("QN");
  (void)file_section(board, board::SectionVisit::kNormal);
  EXPECT_TRUE(on_screen("Execute batch download now? [y/N]"));
}

}  // namespace
}  // namespace tw::xferbase
