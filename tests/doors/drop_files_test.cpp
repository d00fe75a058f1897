// The drop files line by line, and who may run a door.
#include "doors/drop_files.h"

#include <gtest/gtest.h>

#include "doors/door_access.h"

namespace tw::doors {
namespace {

// Compares the text of three drop files with what a door expects to read, and tries the rule for
// who may run a door. The drop file tests start from one set of facts for a remote call, and
// copies with a few fields altered give the local and sysop variants. Doors read these files by
// line position, so the remote files are compared whole, while some variants are checked by short
// runs of neighbouring lines. The access test stands apart and builds its own records.
DropFileFacts remote_caller() {
  DropFileFacts f;
  f.account_number = 7;
  f.user_name = "JOHN SMITH";
  // Goes into CHAIN.TXT as the third line, with capitals only at the start of each word;
  // DORINFO1.DEF and DOOR.SYS do not carry it.
  f.first_name = "BOULDER, CO";
  f.password = "SECRET";
  // DOOR.SYS prints this twice, with two blanks in place of the first dash.
  f.phone = "303-555-1234";
  f.last_call = "Aug 04, 1992 09:15 P";
  f.security_level = 30;
  f.calls = 12;
  f.ansi = 1;
  f.expert = 0;
  // DOOR.SYS gives 24 for this 23, and 25 when the value is 0.
  f.page_length = 23;
  f.upload_kbytes = 100;
  f.uploads = 2;
  f.download_kbytes = 300;
  f.downloads = 4;
  f.remote = true;
  // 1830 seconds are 30.5 minutes. CHAIN.TXT gives the seconds, DORINFO1.DEF gives 30 whole
  // minutes, and DOOR.SYS gives both.
  f.seconds_left = 1830;
  f.logon_time = 54000;
  f.seconds_on = 120;
  // The two speeds agree on this call; the local DOOR.SYS case sets them apart as 0 and 19200 and
  // expects 19200.
  f.port_rate = 38400;
  f.port_speed = 38400;
  f.com_port = 1;
  f.board_name = "Tarnwick BBS";
  f.sysop_name = "THE SYSOP";
  f.text_directory = "C:\\TWBBS\\TEXT\\";
  f.data_directory = "C:\\TWBBS\\DATA\\";
  return f;
}

// The last item gets its CR LF as well, so a drop file without a final line end does not compare
// equal.
std::string lines(std::initializer_list<const char*> items) {
  std::string out;
  for (const char* item : items)
    out += std::string(item) + "\r\n";
  return out;
}

TEST(DropFiles, ChainTxtForARemoteCaller) {
  // Names stored in capitals come out in mixed case, and the call log's path is the data directory
  // with CALLLOG.@SC added.
  EXPECT_EQ(chain_txt(remote_caller()), lines({"7",
                                               "John Smith",
                                               "Boulder, Co",
                                               "Pork",
                                               "18",
                                               "MF",
                                               "0",
                                               "Aug 04, 1992 09:15 P",
                                               "80",
                                               "25",
                                               "30",
                                               "0",
                                               "0",
                                               "1",
                                               "1",
                                               "1830",
                                               "C:\\TWBBS\\TEXT\\",
                                               "C:\\TWBBS\\DATA\\",
                                               "C:\\TWBBS\\DATA\\CALLLOG.@SC",
                                               "38400",
                                               "1",
                                               "Tarnwick BBS",
                                               "The Sysop",
                                               "54000",
                                               "120",
                                               "100",
                                               "2",
                                               "300",
                                               "4",
                                               "8N1"}));
  DropFileFacts sysop = remote_caller();
  sysop.security_level = 99;
  sysop.remote = false;
  const std::string text = chain_txt(sysop);
  // The run starts at the 25 above. Against the remote caller the level line goes from 30 to 255,
  // the first flag from 0 to 1 and the fourth from 1 to 0; the two flags between them and the
  // seconds stay as they were.
  EXPECT_NE(text.find("\r\n25\r\n255\r\n1\r\n0\r\n1\r\n0\r\n1830\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\nKB\r\n"), std::string::npos);
}

TEST(DropFiles, DorinfoSplitsNamesAtTheirFirstBlank) {
  // The two lines of 30 near the end are different facts that happen to agree: the security level,
  // and the 1830 seconds left as whole minutes.
  EXPECT_EQ(dorinfo1_def(remote_caller()),
            lines({"Tarnwick BBS", "THE", "SYSOP", "COM1", "38400", "38400 BAUD,N,8,1", "JOHN",
                   "SMITH", "Nowhere.", "1", "30", "30", "0"}));
  // The port facts still say COM port 1 and 38400, but a local call is written as COM0 at 9600. A
  // name without a blank fills its second line with a single blank, which keeps the later lines in
  // their places.
  DropFileFacts local = remote_caller();
  local.remote = false;
  local.user_name = "GANDALF";
  local.sysop_name = "SYSOP";
  EXPECT_EQ(dorinfo1_def(local),
            lines({"Tarnwick BBS", "SYSOP", " ", "COM0", "9600", "9600 BAUD,N,8,1", "GANDALF", " ",
                   "Nowhere.", "1", "30", "30", "0"}));
}

TEST(DropFiles, DoorSysOnARemoteAndALocalCall) {
  EXPECT_EQ(door_sys(remote_caller()), lines({"COM1:",
                                              "38400",
                                              "8",
                                              "1",
                                              "N",
                                              "Y",
                                              "Y",
                                              "N",
                                              "N",
                                              "JOHN SMITH",
                                              "None of your business.",
                                              "303  555-1234",
                                              "303  555-1234",
                                              "SECRET",
                                              "30",
                                              "12",
                                              "Aug 04, 1992 09:15 P",
                                              "1830",
                                              "30",
                                              "GR",
                                              "24",
                                              "N",
                                              " ",
                                              "7",
                                              "01/01/99",
                                              "7",
                                              "0",
                                              "0",
                                              "0",
                                              "0"}));
  // Each altered field has its own mark in the text: account 1 turns the second line before the
  // name from N to Y, no ANSI turns GR into NG, a page length of 0 gives 25, and expert gives Y.
  DropFileFacts local = remote_caller();
  local.remote = false;
  local.port_rate = 0;
  local.port_speed = 19200;
  local.account_number = 1;
  local.ansi = 0;
  local.page_length = 0;
  local.expert = 1;
  const std::string text = door_sys(local);
  EXPECT_EQ(text.substr(0, 14), "COM0:\r\n19200\r\n") << "the configured port speed";
  EXPECT_NE(text.find("\r\nY\r\nN\r\nJOHN SMITH"), std::string::npos) << "account 1";
  EXPECT_NE(text.find("\r\nNG\r\n25\r\nY\r\n"), std::string::npos);
}

TEST(DoorAccess, LevelLocalOnlyAndRestriction) {
  struct Case {
    int16_t door_level;
    int16_t local_only;
    const char* restriction;
    int16_t user_level;
    const char* restrictions;
    bool remote;
    bool open;
  };
  // The level limit is inclusive: 20 opens a level-20 door, 19 does not. A local-only door is
  // closed to a remote 97 but open to a remote 98. Restriction X needs an X among the user's
  // letters, so AXB passes and AB fails, and level 98 passes without it. The door's own level
  // still binds that user: 98 does not open a level-99 door. A blank restriction asks for nothing.
  const Case cases[] = {
      {20, 0, " ", 20, "", true, true},    {20, 0, " ", 19, "", false, false},
      {20, 1, " ", 97, "", true, false},   {20, 1, " ", 97, "", false, true},
      {20, 1, " ", 98, "", true, true},    {20, 0, "X", 50, "AB", true, false},
      {20, 0, "X", 50, "AXB", true, true}, {20, 0, "X", 98, "", true, true},
      {99, 0, " ", 98, "", false, false},
  };
  for (const Case& c : cases) {
    store::DoorRecord door;
    door.security_level = c.door_level;
    door.local_only = c.local_only;
    door.restriction = c.restriction;
    store::UserRecord user;
    user.security_level = c.user_level;
    user.restrictions = c.restrictions;
    // The message spells out the whole row, since a failure in the loop reports the same source
    // line whichever case it was.
    EXPECT_EQ(door_open_to(door, user, c.remote), c.open)
        << "door level " << c.door_level << " local " << c.local_only << " restriction '"
        << c.restriction << "', user level " << c.user_level << " '" << c.restrictions
        << "', remote " << c.remote;
  }
}

}  // namespace
}  // namespace tw::doors
