// The command interpreter with scripted children: built-in commands, batch-file control flow,
// redirections, where programs are found and how their arguments reach them.
#include "platform/shell/command_interpreter.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/test_pc.h"

namespace tw::platform {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::TestPc;

class CommandInterpreterTest : public ::testing::Test {
 protected:
  // The shell starts in C:\TWBBS, so relative names in the tests mean that directory, and what it
  // prints is gathered in console_.
  CommandInterpreterTest() {
    fs::create_directories(pc_.drive_c() / "TWBBS" / "DATA");
    EXPECT_TRUE(dos().change_directory("\\TWBBS"));
    shell().set_console_writer([this](std::string_view text) { console_ += text; });
  }
  DosFileSystem& dos() { return pc_.dos(); }
  CommandInterpreter& shell() { return pc_.pc().command(); }
  ScriptedLauncher& launcher() { return *pc_.launcher(); }
  fs::path c() const { return pc_.drive_c(); }
  void batch(std::string_view dos_path, std::initializer_list<std::string_view> lines) {
    std::string text;
    for (std::string_view line : lines) {
      text += line;
      text += "\r\n";
    }
    pc_.write_file(dos_path, text);
  }
  std::vector<std::string> argv(size_t run) { return pc_.launcher()->runs().at(run).argv; }

  TestPc pc_;
  std::string console_;
};

TEST_F(CommandInterpreterTest, EchoRemAndTheEchoState) {
  // The first line is shown after the prompt because echo is on, and @ hides the second. The rem
  // line is not parsed, so its > makes no file and its open quote no error. echo. gives an empty
  // line, echo alone the state, the blank line and the label nothing. With echo on again, the next
  // command is shown.
  batch("T.BAT", {"echo first", "@echo off", "rem > X.TXT \"never parsed", "echo  second  ",
                  "echo.", "echo.dot", "echo", "   ", ":label", "echo on", "echo third"});
  const CommandResult result = shell().run_batch("T.BAT", {});
  EXPECT_EQ(console_,
            "C:\\TWBBS>echo first\r\nfirst\r\nsecond\r\n\r\ndot\r\nECHO is off\r\n"
            "C:\\TWBBS>echo third\r\nthird\r\n");
  EXPECT_EQ(result.error, "");
  EXPECT_FALSE(fs::exists(c() / "TWBBS" / "X.TXT"));
}

TEST_F(CommandInterpreterTest, ParametersVariablesAndShift) {
  // %3 and %UNSET% become empty, %% becomes %, and a % without a partner stays. shift moves %0 as
  // well: T.BAT a b turns into a b. Variable names match in any case, and setting one to nothing
  // removes it.
  batch("T.BAT",
        {"@echo off", "set Name=Joe Bloggs", "echo %0 %1 %2 [%3] %NAME% %% %UNSET%. 50% off",
         "shift", "echo %0 %1", "set NAME=", "echo [%name%]"});
  shell().run_batch("T.BAT", {"a", "b"});
  EXPECT_EQ(console_, "T.BAT a b [] Joe Bloggs % . 50% off\r\na b\r\n[]\r\n");
  EXPECT_EQ(shell().variables().count("NAME"), 0u);
  // What a parameter holds is not expanded again.
  console_.clear();
  batch("U.BAT", {"@echo %1"});
  shell().set_variable("x", "expanded");
  // If the line were expanded a second time, %X% would come out as the word expanded.
  shell().run_batch("U.BAT", {"%X%"});
  EXPECT_EQ(console_, "%X%\r\n");
}

TEST_F(CommandInterpreterTest, DrivesAndDirectories) {
  TempDir d;
  fs::create_directories(d.path() / "FILES");
  dos().map_drive('D', d.path());
  // Each drive keeps its own directory: C: returns to \TWBBS, and cd.. then goes to the root,
  // where the second prog runs. The last line, cd d:, prints the directory of D: without changing
  // the drive.
  batch("T.BAT", {"@echo off", "d:", "cd \\files", "prog", "cd", "C:", "cd..", "prog", "cd\\twbbs",
                  "Q:", "cd \\NOPE", "cd d:"});
  shell().run_batch("T.BAT", {});
  ASSERT_EQ(launcher().runs().size(), 2u);
  EXPECT_EQ(launcher().runs()[0].working_directory, d.path() / "FILES");
  EXPECT_EQ(launcher().runs()[1].working_directory, c());
  EXPECT_EQ(dos().current_drive(), 'C');
  EXPECT_EQ(dos().current_directory('C'), "\\TWBBS");
  EXPECT_EQ(console_, "D:\\FILES\r\nInvalid drive\r\nInvalid directory\r\nD:\\FILES\r\n");
}

TEST_F(CommandInterpreterTest, IfExistErrorlevelAndStrings) {
  launcher().on("fail", [](const ChildSpec&) { return ChildResult{3, true}; });
  pc_.write_file("GO.BAT", "");
  // errorlevel n means n or higher. DATA\NUL exists when the directory does, so it tests for a
  // directory. Without arguments %2==x becomes ==x, which is still a valid comparison. echo leaves
  // the exit code alone, so the last line still sees the 3.
  batch("T.BAT", {"@echo off", "fail", "if errorlevel 3 echo at least 3",
                  "if errorlevel 4 echo at least 4", "if not errorlevel 4 echo below 4",
                  "if exist go.bat echo go there", "if exist *.BAT echo batch files",
                  "if not exist NONE.TXT echo none missing", "if exist DATA\\NUL echo data dir",
                  "if exist NONE\\NUL echo no dir", "if \"%1\"==\"\" echo no args",
                  "if not %2==x echo not x", "if errorlevel 3 if exist GO.BAT echo nested"});
  const CommandResult result = shell().run_batch("T.BAT", {});
  EXPECT_EQ(console_,
            "at least 3\r\nbelow 4\r\ngo there\r\nbatch files\r\nnone missing\r\ndata dir\r\n"
            "no args\r\nnot x\r\nnested\r\n");
  EXPECT_EQ(result.exit_code, 3);  // the batch file ends with its last program's code
  EXPECT_EQ(dos().last_exit_code(), 3);
}

TEST_F(CommandInterpreterTest, GotoJumpsBothWaysAndRedirectsEcho) {
  // On the first pass DONE.TXT is missing, so x and y are written and goto Skip jumps back. On the
  // second the file exists and :end is taken; without that the loop would not stop. Labels match
  // in any case, with or without the colon, and words after a label are ignored.
  batch("T.BAT", {"@echo off", "goto skip", "echo not shown", ":SKIP", "echo after skip",
                  "if exist DONE.TXT goto :end", "echo x> DONE.TXT", "echo y >>DONE.TXT",
                  "goto Skip", ":end extra words", "echo end"});
  shell().run_batch("T.BAT", {});
  EXPECT_EQ(console_, "after skip\r\nafter skip\r\nend\r\n");
  EXPECT_EQ(pc_.read_file("DONE.TXT"), "x\r\ny\r\n");
}

TEST_F(CommandInterpreterTest, CallReturnsAndABatchFileNamedWithoutCallTakesOver) {
  // b.bat is called and returns; C is started without call, so A.BAT ends there and its last line
  // is not reached.
  batch("A.BAT",
        {"@echo off", "call b.bat one \"two words\"", "echo back in A", "C", "echo never"});
  // echo shows the quotes around %2, while the program gets the argument without them.
  batch("B.BAT", {"@echo in B %1 %2", "prog %2"});
  batch("C.BAT", {"@echo in C %0"});
  shell().run_batch("A.BAT", {});
  EXPECT_EQ(console_, "in B one \"two words\"\r\nback in A\r\nin C C\r\n");
  ASSERT_EQ(launcher().runs().size(), 1u);
  EXPECT_EQ(argv(0), (std::vector<std::string>{"prog", "two words"}));
}

TEST_F(CommandInterpreterTest, BbsInABatchFileStartsTheBoardAgain) {
  // BBS.BAT exists and would print its line if it were run. For these spellings the interpreter
  // sets restart_board instead and ends the batch file. One door per pass gives the three runs.
  for (const char* bbs : {"BBS.BAT", "bbs", "C:\\TWBBS\\BBS.BAT"}) {
    batch("GO.BAT", {"@echo off", "door", bbs, "echo never"});
    batch("BBS.BAT", {"echo the real one"});
    console_.clear();
    const CommandResult result = shell().run_batch("GO.BAT", {});
    EXPECT_TRUE(result.restart_board) << bbs;
    EXPECT_EQ(console_, "") << bbs;
  }
  EXPECT_EQ(launcher().runs().size(), 3u);
}

TEST_F(CommandInterpreterTest, RedirectionsOfProgramsAndBatchFiles) {
  pc_.write_file("IN.TXT", "input");
  shell().run_line("prog a > OUT.TXT");
  // out.txt and OUT.TXT name one host file. Further down, NUL becomes the host's null device, and
  // CON means no redirection at all.
  shell().run_line("prog >>out.txt");
  shell().run_line("prog<IN.TXT >NUL");
  shell().run_line("prog > CON");
  // A reference, so later runs show up in it; the checks on back() and on the size of 5 need that.
  const auto& runs = launcher().runs();
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0].argv, (std::vector<std::string>{"prog", "a"}));
  EXPECT_EQ(runs[0].stdout_file, c() / "TWBBS" / "OUT.TXT");
  EXPECT_EQ(runs[1].stdout_file, c() / "TWBBS" / "OUT.TXT");
  EXPECT_TRUE(runs[1].stdout_append);
  EXPECT_EQ(runs[2].stdin_file, c() / "TWBBS" / "IN.TXT");
  EXPECT_EQ(runs[2].stdout_file, fs::path("/dev/null"));
  EXPECT_EQ(runs[3].stdout_file, std::nullopt);

  // A batch file's output redirection: the file is emptied once and every command adds to it.
  pc_.write_file("LOG.TXT", "old");
  batch("V.BAT", {"@echo off", "echo listing %1", "lister %1"});
  // The > empties the file once, so old is gone. Commands inside the batch file then append; if
  // lister truncated the file, the line written by echo would be lost.
  shell().run_line("V.BAT GAME.ZIP > LOG.TXT");
  EXPECT_EQ(pc_.read_file("LOG.TXT"), "listing GAME.ZIP\r\n");
  EXPECT_EQ(runs.back().stdout_file, c() / "TWBBS" / "LOG.TXT");
  EXPECT_TRUE(runs.back().stdout_append);

  const CommandResult missing = shell().run_line("prog < NONE.TXT");
  EXPECT_EQ(missing.error, "File not found - NONE.TXT");
  EXPECT_NE(missing.exit_code, 0);
  EXPECT_EQ(runs.size(), 5u);  // not started
}

TEST_F(CommandInterpreterTest, ProgramsAreFoundInTheCurrentDirectoryThenOnPath) {
  // Created through the host to get a name in mixed case. DOS names in any case must find it, and
  // argv then holds the host's spelling.
  std::ofstream(c() / "TWBBS" / "Resp.Exe") << "";
  pc_.write_file("TOOL.EXE", "");
  // Without an extension TOOL.EXE is taken before TOOL.BAT, so this text must not appear.
  pc_.write_file("TOOL.BAT", "@echo the batch file\r\n");
  pc_.write_file("ZMODEMD.BAT", "@echo zmodem %1\r\n");
  shell().run_line("RESP.EXE NEW > NUL");
  shell().run_line("resp new");
  shell().run_line("tool");
  shell().run_line("zmodemd 2");
  shell().run_line("LS");  // not on PATH as given, found in lower case
  shell().run_line("NOSUCHPROGRAM");
  const auto& runs = launcher().runs();
  // Six commands give five runs, as ZMODEMD.BAT is run by the interpreter itself.
  ASSERT_EQ(runs.size(), 5u);
  EXPECT_EQ(runs[0].argv, (std::vector<std::string>{(c() / "TWBBS" / "Resp.Exe").string(), "NEW"}));
  EXPECT_EQ(runs[1].argv[0], (c() / "TWBBS" / "Resp.Exe").string());
  EXPECT_EQ(runs[2].argv[0], (c() / "TWBBS" / "TOOL.EXE").string());
  EXPECT_EQ(runs[3].argv[0], "ls");
  EXPECT_EQ(runs[4].argv[0], "NOSUCHPROGRAM");  // the launcher decides
  EXPECT_EQ(console_, "zmodem 2\r\n");
  // A DOS path that names nothing is not handed to any launcher.
  const CommandResult result = shell().run_line("C:\\TOOLS\\NOPE.EXE x");
  EXPECT_EQ(result.error, "Bad command or file name");
  EXPECT_EQ(result.exit_code, 127);
  EXPECT_EQ(runs.size(), 5u);
}

TEST_F(CommandInterpreterTest, DosPathArgumentsBecomeHostPathsAndNothingElseIsTouched) {
  TempDir d;
  dos().map_drive('D', d.path());
  fs::create_directories(c() / "FILES");
  // DOS paths are converted even when the file does not exist: d:game.zip is taken from the
  // current directory of D:, its new name goes to upper case, and a trailing backslash becomes a
  // slash. E: is not mapped, C:\..\ETC leads above the root and BAD.NAME.X has two dots, so they
  // stay as typed. Characters such as ; and $(x) arrive literally, and quotes keep two words as
  // one argument.
  shell().run_line(
      "prog C:\\files\\GAME.ZIP \\TWBBS\\X d:game.zip C:\\FILES\\ DATA\\ -vv @ /C 50% "
      "a;b $(x) `y` a&b a|b \"two  words\" E:\\X C:\\..\\ETC C:\\BAD.NAME.X http://x");
  EXPECT_EQ(argv(0), (std::vector<std::string>{"prog",
                                               (c() / "FILES" / "GAME.ZIP").string(),
                                               (c() / "TWBBS" / "X").string(),
                                               (d.path() / "GAME.ZIP").string(),
                                               (c() / "FILES").string() + "/",
                                               (c() / "TWBBS" / "DATA").string() + "/",
                                               "-vv",
                                               "@",
                                               "/C",
                                               "50%",
                                               "a;b",
                                               "$(x)",
                                               "`y`",
                                               "a&b",
                                               "a|b",
                                               "two  words",
                                               "E:\\X",
                                               "C:\\..\\ETC",
                                               "C:\\BAD.NAME.X",
                                               "http://x"}));
}

TEST_F(CommandInterpreterTest, AProtocolBatchFileRunsItsDriverAndLeavesItsCode) {
  launcher().on("sz", [](const ChildSpec&) { return ChildResult{5, true}; });
  fs::create_directories(c() / "FILES");
  batch("ZMODEMD.BAT", {"@echo off", "sz -b %4"});
  // A value that looks like a parameter must reach the child unexpanded.
  shell().set_variable("DSZPORT", "%1");
  // A DOS search path means nothing to a host program, and the child's environment below does not
  // contain it.
  shell().set_variable("PATH", "C:\\DOS");
  const CommandResult result = shell().run_line(
      "C:\\TWBBS\\ZMODEMD.BAT 2 1200 2400 C:\\FILES\\GAME.ZIP", ChildTerminal::kLine);
  ASSERT_EQ(launcher().runs().size(), 1u);
  const ChildSpec& child_spec = launcher().runs()[0];
  EXPECT_EQ(child_spec.argv,
            (std::vector<std::string>{"sz", "-b", (c() / "FILES" / "GAME.ZIP").string()}));
  // The terminal given for the batch file is handed on to the program it starts.
  EXPECT_EQ(child_spec.terminal, ChildTerminal::kLine);
  EXPECT_EQ(child_spec.environment, (std::vector<std::pair<std::string, std::string>>{
                                        {"DSZPORT", "%1"}, {"TWBBS_DRIVES", "C=" + c().string()}}));
  EXPECT_EQ(result.exit_code, 5);
  EXPECT_EQ(dos().last_exit_code(), 5);
}

TEST_F(CommandInterpreterTest, BadBatchFilesStopWithAClearMessage) {
  struct Case {
    std::vector<std::string_view> lines;
    std::string error;
  };
  // Where prog follows the bad line, it must not run, which the unchanged number of runs shows.
  // The last file calls itself and is stopped by the limit of 32 levels instead of recursing
  // without end.
  const std::vector<Case> cases = {
      {{"@echo off", "goto nowhere", "prog"}, "Label not found: NOWHERE in T.BAT"},
      {{"@echo off", "goto", "prog"}, "Label not found: (none given) in T.BAT"},
      {{"@echo off", "prog \"unbalanced", "prog"},
       "Syntax error: unbalanced quotes: prog \"unbalanced (in T.BAT)"},
      {{"@echo off", "prog >", "prog"},
       "Syntax error: a redirection without a file name: prog > (in T.BAT)"},
      {{"@echo off", "call T.BAT"},
       "Batch files nested too deeply: more than 32 levels of CALL at T.BAT"},
  };
  for (const Case& t : cases) {
    std::string text;
    for (std::string_view line : t.lines)
      text += std::string(line) + "\r\n";
    pc_.write_file("T.BAT", text);
    console_.clear();
    const size_t before = launcher().runs().size();
    const CommandResult result = shell().run_batch("T.BAT", {});
    EXPECT_EQ(result.error, t.error);
    // The error is returned and also printed, just once even when it arises many calls deep.
    EXPECT_EQ(console_, t.error + "\r\n");
    EXPECT_NE(result.exit_code, 0) << t.error;
    EXPECT_EQ(launcher().runs().size(), before) << t.error;
  }
  const CommandResult missing = shell().run_batch("NONE.BAT", {});
  EXPECT_EQ(missing.error, "Batch file missing: NONE.BAT");
  EXPECT_NE(missing.exit_code, 0);
}

TEST_F(CommandInterpreterTest, AProgramThatCannotStartIsABadCommandAndTheBatchGoesOn) {
  // false means that the program did not start; the code 127 then makes the errorlevel 1 line
  // true.
  launcher().on("door", [](const ChildSpec&) { return ChildResult{127, false}; });
  batch("GO.BAT", {"@echo off", "door", "if errorlevel 1 echo failed", "BBS"});
  const CommandResult result = shell().run_batch("GO.BAT", {});
  EXPECT_EQ(console_, "Bad command or file name\r\nfailed\r\n");
  // The error of the failed door is kept although later lines ran.
  EXPECT_EQ(result.error, "Bad command or file name");
  EXPECT_TRUE(result.restart_board);
}

TEST_F(CommandInterpreterTest, CopyDelAndDirectories) {
  pc_.write_file("\\FILES\\A.ZIP", "zip a");
  pc_.write_file("\\FILES\\B.ZIP", "zip b");
  EXPECT_EQ(shell().run_line("MD C:\\NEW").exit_code, 0);
  // NUL swallows the message of this copy, so console_ holds only that of the next one.
  EXPECT_EQ(shell().run_line("COPY C:\\FILES\\A.ZIP C:\\NEW\\ > NUL").exit_code, 0);
  EXPECT_EQ(pc_.read_file("\\NEW\\A.ZIP"), "zip a");
  // A.ZIP is already in \NEW and is overwritten without a question, so the count is 2.
  shell().run_line("copy \\files\\*.zip \\new");
  EXPECT_EQ(console_, "        2 file(s) copied\r\n");
  EXPECT_EQ(pc_.read_file("\\NEW\\B.ZIP"), "zip b");
  EXPECT_EQ(shell().run_line("COPY \\FILES\\A.ZIP \\NEW\\C.ZIP").exit_code, 0);
  EXPECT_EQ(pc_.read_file("\\NEW\\C.ZIP"), "zip a");
  EXPECT_NE(shell().run_line("COPY \\FILES\\NONE.ZIP \\NEW").exit_code, 0);
  // A bare drive is that drive's current directory (C:\TWBBS here), not its root.
  EXPECT_EQ(shell().run_line("COPY \\FILES\\B.ZIP C: > NUL").exit_code, 0);
  EXPECT_EQ(pc_.read_file("\\TWBBS\\B.ZIP"), "zip b");
  EXPECT_FALSE(pc_.file_exists("\\B.ZIP"));
  // The pattern takes A.ZIP, B.ZIP and C.ZIP, so the second del finds nothing and fails. The
  // directory is then empty, and rd can remove it.
  EXPECT_EQ(shell().run_line("del \\new\\*.zip").exit_code, 0);
  EXPECT_FALSE(pc_.file_exists("\\NEW\\A.ZIP"));
  EXPECT_NE(shell().run_line("del \\new\\*.zip").exit_code, 0);
  EXPECT_EQ(shell().run_line("rd \\new").exit_code, 0);
  EXPECT_FALSE(fs::exists(c() / "NEW"));
  // The commands above are built in, so none of them may reach the launcher.
  EXPECT_TRUE(launcher().runs().empty());
}

}  // namespace
}  // namespace tw::platform
