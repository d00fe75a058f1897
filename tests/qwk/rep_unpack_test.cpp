/*
 * Checks how a reply packet is opened: the zip listing is parsed, entry names are judged, and the
 * reply file is returned as bytes or the packet refused with a reason. The packet tests build real
 * archives with the zip program in a temporary directory, so that program must be installed. The
 * order of steps there matters, since TARNWICK.MSG is replaced between archives. The last test
 * covers the helper that runs a program and captures a limited amount of its output.
 */
#include "qwk/rep_unpack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qwk/door_programs.h"
#include "support/test_pc.h"

namespace tw::qwk {
namespace {

namespace fs = std::filesystem;

TEST(ZipListing, EntriesOfUnixAndDosZipsAreRead) {
  const std::string listing =
      "Archive:  x.rep\n"
      "Zip file size: 351 bytes, number of entries: 3\n"
      "-rw----     2.0 fat      384 bx defN 27-Jan-04 07:16 TARNWICK.MSG\n"
      "lrwxrwxrwx  3.0 unx        5 bx stor 27-Jan-04 07:09 link\n"
      "drwxr-xr-x  3.0 unx        0 bx stor 27-Jan-04 07:09 a dir/\n"
      "3 files, 389 bytes uncompressed, 177 bytes compressed:  53.9%\n";
  const auto entries = parse_zip_listing(listing);
  // The checks below dereference the optional and index into it, so a failure has to stop the test
  // here.
  ASSERT_TRUE(entries.has_value());
  ASSERT_EQ(entries->size(), 3U);
  EXPECT_EQ((*entries)[0].name, "TARNWICK.MSG");
  EXPECT_EQ((*entries)[0].size, 384U);
  EXPECT_TRUE((*entries)[1].link);
  EXPECT_EQ((*entries)[2].name, "a dir/");
  EXPECT_TRUE((*entries)[2].directory);
  // A listing whose count does not match what it lists is no listing.
  std::string short_one = listing;
  // The replacement changes only the announced count. The three entry lines stay valid, so the
  // mismatch alone must cause the refusal.
  short_one.replace(short_one.find("entries: 3"), 10, "entries: 4");
  EXPECT_FALSE(parse_zip_listing(short_one).has_value());
  EXPECT_FALSE(parse_zip_listing("garbage\n").has_value());
}

TEST(ZipListing, NamesThatLeaveTheDirectoryAreUnsafe) {
  for (const char* bad : {"../X.MSG", "a/../../X", "/etc/passwd", "\\X.MSG", "C:X.MSG", "..", ""})
    EXPECT_TRUE(unsafe_entry_name(bad)) << bad;
  // Dots count as climbing only when they make up a whole path component, so names that merely
  // begin or end with two dots pass.
  for (const char* fine : {"X.MSG", "a/b.txt", "..x", "x.."})
    EXPECT_FALSE(unsafe_entry_name(fine)) << fine;
}

struct Packets : ::testing::Test {
  testing::TempDir tmp;
  fs::path file(const std::string& name, const std::string& bytes) {
    const fs::path p = tmp.path() / name;
    // The stream is a temporary that closes at the end of the statement, so the bytes are on disk
    // before zip reads the file.
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  std::string zip(const std::string& name, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"zip", "-q"};
    argv.insert(argv.end(), args.begin(), args.end());
    // The archive name goes in after "zip -q" and ahead of the options and inputs passed in.
    argv.insert(argv.begin() + 2, (tmp.path() / name).string());
    EXPECT_EQ(run_quietly(argv), 0);
    return (tmp.path() / name).string();
  }
};

TEST_F(Packets, TheReplyFileIsTakenAndBadPacketsRefusedWhole) {
  const std::string reply = std::string(128, ' ') + "a reply";
  file("TARNWICK.MSG", reply);
  file("OTHER.TXT", "other");
  fs::create_symlink("/etc/passwd", tmp.path() / "LINK");
  // 5 MB of zeros pack into a small archive but unpack to five times the 1 MB limit used below.
  file("ZEROS", std::string(5 << 20, '\0'));
  const std::string good = zip("GOOD.REP", {"-j", (tmp.path() / "TARNWICK.MSG").string(),
                                            (tmp.path() / "OTHER.TXT").string()});
  // With -y the link is stored as a link instead of the file it points to. The packet also holds a
  // proper TARNWICK.MSG, so its refusal shows that one bad entry spoils the whole packet.
  const std::string linked = zip("LINKED.REP", {"-j", "-y", (tmp.path() / "TARNWICK.MSG").string(),
                                                (tmp.path() / "LINK").string()});
  // This overwrites the small reply file, so GOOD.REP and LINKED.REP have to be zipped before it.
  fs::rename(tmp.path() / "ZEROS", tmp.path() / "TARNWICK.MSG");
  const std::string bomb = zip("BOMB.REP", {"-j", (tmp.path() / "TARNWICK.MSG").string()});
  const std::string none = zip("NONE.REP", {"-j", (tmp.path() / "OTHER.TXT").string()});
  // A packet whose entry climbs out: zipped as QQ/TARNWICK.MSG, then renamed in its bytes.
  fs::create_directory(tmp.path() / "QQ");
  file("QQ/TARNWICK.MSG", reply);
  std::string climbing;
  {
    const fs::path keep = fs::current_path();
    // zip stores the path as given, so it must run from this directory for the entry to be named
    // QQ/TARNWICK.MSG. The old directory is put back right after.
    fs::current_path(tmp.path());
    climbing = zip("CLIMB.REP", {"QQ/TARNWICK.MSG"});
    fs::current_path(keep);
    std::ifstream in(climbing, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The name occurs in the local header and again in the central directory, and the loop changes
    // both. Old and new text are three bytes each, so the offsets and lengths stored in the
    // archive still hold.
    for (size_t at = bytes.find("QQ/"); at != std::string::npos; at = bytes.find("QQ/", at))
      bytes.replace(at, 3, "../");
    std::ofstream(climbing, std::ios::binary | std::ios::trunc) << bytes;
  }

  // The id is given in lower case while the entry is upper case, so names must match whatever
  // their case. The extra OTHER.TXT does no harm.
  const Unpacked taken = unpack_reply_packet(good, "tarnwick", 1 << 20);
  ASSERT_TRUE(taken.reply_file.has_value()) << taken.problem;
  EXPECT_EQ(*taken.reply_file, reply);
  const struct {
    std::string path;
    const char* problem;
  } refused[] = {{linked, "link"},
                 {climbing, "outside it (../TARNWICK.MSG)"},
                 {bomb, "larger than"},
                 {none, "no TARNWICK.MSG"},
                 {file("JUNK.REP", "not a zip").string(), "no zip packet"}};
  for (const auto& r : refused) {
    const Unpacked u = unpack_reply_packet(r.path, "TARNWICK", 1 << 20);
    EXPECT_FALSE(u.reply_file.has_value()) << r.path;
    EXPECT_NE(u.problem.find(r.problem), std::string::npos) << u.problem;
  }
  // Nothing was unpacked beside the packets.
  EXPECT_FALSE(fs::exists(tmp.path() / "LINK.MSG"));
}

TEST(CapturedOutput, StopsAProgramThatWritesTooMuch) {
  // The limit is inclusive: three bytes fit a limit of three. Endless output, a failing exit
  // status and a program that cannot be started all give no value.
  EXPECT_EQ(captured_output({"printf", "abc"}, 3), "abc");
  EXPECT_FALSE(captured_output({"yes"}, 1 << 16).has_value());
  EXPECT_FALSE(captured_output({"false"}, 16).has_value());
  EXPECT_FALSE(captured_output({"/nonexistent/program"}, 16).has_value());
}

}  // namespace
}  // namespace tw::qwk
