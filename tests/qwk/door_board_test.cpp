// The door on a board laid down on disk: the packet it builds from the stores, the replies it
// posts and sends under the board's rules, a reply file uploaded twice, and a kill at any moment
// of an import.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "qwk/door_board.h"
#include "qwk/packet_builder.h"
#include "qwk/qwk_format.h"
#include "qwk/reply_import.h"
#include "store/kit/time_helpers.h"
#include "store/mail/letter_block.h"
#include "store/mail/letter_sending.h"
#include "store/mail/mail_file.h"
#include "store/messages/message_text.h"
#include "store/messages/open_sub.h"
#include "store/messages/sub_table.h"
#include "store/messages/uploaded_text.h"
#include "store/new_board.h"
#include "store/users/user_file.h"
#include "support/crash_points.h"
#include "support/test_pc.h"

namespace tw::qwk {
namespace {

namespace fs = std::filesystem;

// These are record numbers in the user file: DoorBoardAccounts writes its accounts in this order,
// counting from 1, so a new account belongs at the end of its table.
constexpr int16_t kSysop = 1;
constexpr int16_t kCaller = 2;  // JOHN DOE, level 30
constexpr int16_t kLow = 3;     // LOW LEVEL, level 15, three letters sent already

// A message of a packet as its header block says.
struct Packed {
  char status = ' ';
  std::string number;
  uint16_t conference = 0;
  std::string from;
  std::string subject;
  std::string text;
  size_t header_block = 0;  // from 1
};

// Header fields and text blocks are padded with blanks on the right. Leading blanks are kept, and
// a field of nothing but blanks comes out empty.
std::string trimmed(std::string_view s) {
  while (!s.empty() && s.back() == ' ')
    s.remove_suffix(1);
  return std::string(s);
}

// Walks MESSAGES.DAT from header to header. Block 0 is skipped, as it belongs to the file and not
// to a message. A header at index 1 whose count says 2 has one text block, so the next header is
// at index 3; counted from 1, as the packet's indexes count, the two are header blocks 2 and 4.
std::vector<Packed> unpack_messages(const std::string& dat) {
  std::vector<Packed> out;
  size_t block = 1;
  while ((block + 1) * kBlockSize <= dat.size()) {
    const std::string h = dat.substr(block * kBlockSize, kBlockSize);
    Packed p;
    p.status = h[0];
    p.number = trimmed(h.substr(1, 7));
    // The low byte comes first: bytes 0x01 and 0x02 make 0x0201, or 513. The casts keep a byte
    // above 127 from being sign-extended where char is signed, which would set the upper bits of
    // the number.
    p.conference = static_cast<uint16_t>(static_cast<unsigned char>(h[123]) |
                                         (static_cast<unsigned char>(h[124]) << 8));
    p.from = trimmed(h.substr(46, 25));
    p.subject = trimmed(h.substr(71, 25));
    // The count includes the header itself, hence one block less for the text and a step of the
    // full count to the next header.
    const size_t blocks = std::stoul(h.substr(116, 6));
    p.text = trimmed(dat.substr((block + 1) * kBlockSize, (blocks - 1) * kBlockSize));
    p.header_block = block + 1;
    out.push_back(p);
    block += blocks;
  }
  return out;
}

// The result points into the packet, so the packet must outlive it. It is null when no file has
// that name; the tests dereference it directly where the file has to be there.
const PacketFile* find_file(const Packet& packet, std::string_view name) {
  for (const PacketFile& f : packet.files)
    if (f.name == name) return &f;
  return nullptr;
}

// Every test starts from a board freshly laid down in its own temporary directory. The helpers
// open a new door for each call, so what they return has gone through the files and does not come
// from the memory of a door the test still holds.
class DoorOnABoard : public ::testing::Test {
 protected:
  DoorOnABoard() { lay_down(); }

  // The order matters: configuration, counters and an empty sub table come first, then the
  // accounts, and then a door, which is opened for an account that must already exist. The subs
  // are added through that door.
  void lay_down() {
    // The kill test for imports calls this again on every pass, so whatever the last pass left
    // must go first.
    fs::remove_all(tmp.path() / "TWBBS");
    for (const char* dir : {"DATA", "TEXT", "MAIL", "BATCH", "FILES", "MSGS"})
      fs::create_directories(tmp.path() / "TWBBS" / dir);
    platform::DosFileSystem dos;
    dos.map_drive('C', tmp.path());
    const store::BoardConfig config = store::new_board_config();
    store::SystemCounters counters = store::new_board_counters();
    // The count has to agree with the empty SUBDATA file written below; insert_after then adds the
    // three subs.
    counters.sub_count = 0;
    dos.write_file_atomically("C:\\TWBBS\\CONFIG.@SC", store::format_board_config(config));
    dos.write_file_atomically("C:\\TWBBS\\BBSDATA.@SC", store::format_system_counters(counters));
    dos.write_file_atomically(config.data_directory + "SUBDATA.@SC", "");
    { DoorBoardAccounts accounts(tmp.path()); }
    // Three subs: open to all; for level 50 and up; anonymous posts taken, uploads small.
    DoorBoard b(drives(), "C:\\TWBBS\\", kSysop);
    store::SubTable table(b.store());
    for (int i = 0; i < 3; ++i)
      (void)table.insert_after(table.total());
    store::SubRecord general = table.read(1);
    general.name = "General";
    table.write(1, general);
    store::SubRecord closed = table.read(2);
    closed.name = "Closed";
    // Above the caller's level of 30 and below the sysop's 99, so the caller's packet and replies
    // have to do without this sub.
    closed.access_level = 50;
    table.write(2, closed);
    store::SubRecord open = table.read(3);
    open.name = "Anything Goes";
    open.anonymous_ok = 1;
    open.max_upload = 692;  // uploads of fewer than 500 bytes
    table.write(3, open);
  }

  // The user file: the sysop, the caller and a caller of a low level, with their index.
  struct DoorBoardAccounts {
    explicit DoorBoardAccounts(const fs::path& root) {
      platform::DosFileSystem dos;
      dos.map_drive('C', root);
      const store::BoardConfig config = store::new_board_config();
      store::FileNameTable files = store::file_name_table(config);
      files[store::FileNameTable::kCounters] = "C:\\TWBBS\\BBSDATA.@SC";
      // The counters lay_down wrote are read back and only the user count is changed, which keeps
      // the other counters as the new board has them.
      store::SystemCounters counters = store::parse_system_counters(
          dos.open(files[store::FileNameTable::kCounters], platform::OpenMode::kBinary)
              .read_at(0, 4096));
      store::RecordFile<store::UserRecord> users;
      store::RecordFile<store::IndexEntry> alpha;
      const struct {
        const char* name;
        int16_t level;
        int16_t mail_sent;
      } accounts[] = {{"SYSOP", 99, 1}, {"JOHN DOE", 30, 1}, {"LOW LEVEL", 15, 3}};
      counters.user_count = 3;
      dos.write_file_atomically(files[store::FileNameTable::kCounters],
                                store::format_system_counters(counters));
      // From here on this variable shares its name with the namespace. Names such as
      // store::UserRecord still work, because the lookup of a name before :: passes over
      // variables.
      store::UserFiles store{dos, files, users, alpha, counters.user_count};
      int16_t n = 0;
      for (const auto& a : accounts) {
        store::UserRecord u;
        u.name = a.name;
        u.security_level = a.level;
        u.mail_sent = a.mail_sent;
        // One flag for each sub, by its place in the table: '1' puts the sub in the newscan. All
        // are on, so a packet takes every visible sub unless a test clears a flag.
        u.sub_newscan = std::string(80, '1');
        store::write_user(store, ++n, u);
      }
      store::update_index(store, 0, store::IndexEntry{std::string_view("SYSOP"), 1});
      users.close();
      alpha.close();
      platform::DosFile mail;
      store::UserRecord none;
      store::check_mail_file(store::MailFiles{store, mail, 0, none});
      mail.close();
    }
  };

  std::map<char, fs::path> drives() const { return {{'C', tmp.path()}}; }
  // The conference of sub `record`: its absolute number.
  uint16_t conference(int record) {
    // A sub's place in the table and its conference number are different things: the tests name
    // subs by place, while packets and replies carry the absolute number.
    auto b = door(kSysop);
    return static_cast<uint16_t>(store::SubTable(b->store()).read(record).abs_number);
  }
  // A door used as a temporary, as in door(kCaller)->user, is gone at the end of the statement.
  // Copy what is needed later, or keep the pointer.
  std::unique_ptr<DoorBoard> door(int16_t account) {
    return std::make_unique<DoorBoard>(drives(), "C:\\TWBBS\\", account);
  }

  // A message posted as the sysop would post it.
  int32_t post(int record, const std::string& title, const std::string& line,
               bool anonymous = false) {
    // The text is given the author and date head that a typed message has. The serial returned is
    // what the read mark is compared with.
    auto b = door(kSysop);
    store::SubTable table(b->store());
    store::OpenSub sub(b->store(), table, record);
    const std::string head =
        store::message_head(store::author_line("SYSOP", 1), store::DateStamp(clock));
    return sub
        .post({title, store::kTypedMessage, anonymous, 1, store::message_text(head, {line}), false},
              store::Author{"SYSOP", 1})
        ->serial;
  }

  std::vector<store::MessageHeader> headers(int record) {
    auto b = door(kSysop);
    store::SubTable table(b->store());
    store::OpenSub sub(b->store(), table, record);
    return sub.headers();
  }
  std::string text_of(int record, const store::MessageHeader& h) {
    auto b = door(kSysop);
    store::SubTable table(b->store());
    store::OpenSub sub(b->store(), table, record);
    return sub.text(h).bytes;
  }

  // The sender is JOHN DOE whichever account uploads the reply, so a test that imports as another
  // account also shows that the account, not the name in the packet, decides which rules apply.
  static PacketMessage reply(uint16_t conference, std::string to, std::string subject,
                             std::string text) {
    PacketMessage m;
    m.number = conference;  // where a reply file keeps its conference
    m.conference = conference;
    m.to = std::move(to);
    m.from = "JOHN DOE";
    m.subject = std::move(subject);
    m.text = std::move(text);
    return m;
  }
  // Goes the whole way of an upload: the replies are encoded into a file's bytes, parsed again and
  // imported, with the raw bytes handed on beside the parsed file. The vector is a copy, so a test
  // can pass the same replies twice and get the same upload.
  ImportReport import(int16_t account, std::vector<PacketMessage> replies) {
    std::string bytes = first_block("TARNWICK");
    for (PacketMessage& m : replies)
      bytes += encode_message(m);
    const ReplyFile file = parse_reply_file(bytes, 1 << 20);
    auto b = door(account);
    return import_replies(*b, file, bytes, clock);
  }

  testing::TempDir tmp;
  // None of these tests advances it, so all messages bear the same date, and what counts as new
  // rests on the serials alone.
  platform::VirtualClock clock;
};

TEST_F(DoorOnABoard, APacketHoldsTheNewMessagesAndLettersAndTheMarkMovesOnlyWhenItArrived) {
  const int32_t old = post(1, "Old news", "seen already");
  // The literal is split because a hex escape takes in every hex digit that follows: written in
  // one piece, the 4 of the colour code would become part of the \x03 before it.
  post(1, "Hello",
       "a \x03"
       "4red\x03"
       "0 word");
  post(3, "Secret", "who wrote this?", true);
  post(2, "Closed talk", "not for the caller");
  {
    auto caller = door(kCaller);
    // The mark is the serial of the last message read, so "Old news" itself no longer counts as
    // new. Of the four messages posted, that one and the one in the closed sub must stay out,
    // which leaves two.
    caller->user.message_mark = old;
    // Saved before the letter is delivered: the list of waiting mail is part of the user record
    // too, and saving this earlier copy afterwards could undo the delivery.
    caller->save_user();
    auto sysop = door(kSysop);
    store::LetterDraft draft;
    draft.sender_account = kSysop;
    draft.title = "Welcome";
    draft.sender = store::letter_sender("Sysop", kSysop);
    draft.date = store::DateStamp(clock);
    draft.lines = {"Glad you came."};
    ASSERT_EQ(
        store::store_caller_letter(sysop->mail_files(), kCaller, store::build_letter(draft).text),
        store::Delivery::kDelivered);
  }
  auto b = door(kCaller);
  const std::vector<SubChoice> subs = visible_subs(*b);
  // The list holds the visible subs without gaps: subs[1] is the third sub of the table, "Anything
  // Goes".
  ASSERT_EQ(subs.size(), 2U) << "the closed sub is not the caller's to see";
  const Packet packet = build_packet(*b, subs, "TARNWICK", clock);
  EXPECT_EQ(packet.messages, 2);
  EXPECT_EQ(packet.letters, 1);

  // The letter comes first, then the messages in the order of the subs.
  const std::vector<Packed> packed = unpack_messages(find_file(packet, "MESSAGES.DAT")->bytes);
  ASSERT_EQ(packed.size(), 3U);
  EXPECT_EQ(packed[0].status, '+');
  EXPECT_EQ(packed[0].conference, kMailConference);
  EXPECT_EQ(packed[0].from, "Sysop");
  EXPECT_EQ(packed[0].subject, "Welcome");
  EXPECT_NE(packed[0].text.find("Glad you came."), std::string::npos);
  EXPECT_EQ(packed[1].subject, "Hello");
  EXPECT_EQ(packed[1].from, "SYSOP");
  // The exact match also shows that the head post() put before the line is not repeated in the
  // packet's text. The closing 0xE3 is the line end of the QWK format.
  EXPECT_EQ(packed[1].text, "a \x1b[0;31;1mred\x1b[0m word\xE3") << "colour codes as ANSI";
  EXPECT_EQ(packed[1].conference, subs[0].conference);
  EXPECT_EQ(packed[2].from, "< Anonymous User >");
  EXPECT_EQ(packed[2].text.find("SYSOP"), std::string::npos) << "the author stays hidden";
  // Each conference's index points at its messages' header blocks.
  const std::string& index = find_file(packet, index_file_name(subs[1].conference))->bytes;
  // An index entry is five bytes, the first four being the header's block number as a Microsoft
  // binary single. One new message in this conference makes one entry.
  ASSERT_EQ(index.size(), 5U);
  EXPECT_EQ(from_mbf_single(index.substr(0, 4)), packed[2].header_block);
  const std::string& control = find_file(packet, "CONTROL.DAT")->bytes;
  EXPECT_NE(control.find("\r\n0\r\nE-Mail\r\n"), std::string::npos);
  EXPECT_NE(control.find("\r\nAnything Goes\r\n"), std::string::npos);
  // Even the name of the closed sub must not reach the caller.
  EXPECT_EQ(control.find("Closed"), std::string::npos);
  EXPECT_NE(find_file(packet, "DOOR.ID"), nullptr);

  // Built is not arrived: the mark is where it was until the transfer succeeded.
  EXPECT_EQ(door(kCaller)->user.message_mark, old);
  move_read_mark(*b, packet);
  EXPECT_EQ(door(kCaller)->user.message_mark, packet.highest_serial);
  auto again = door(kCaller);
  EXPECT_EQ(build_packet(*again, visible_subs(*again), "TARNWICK", clock).messages, 0);
}

// Each pass stops the work at a later change, the n-th, until a pass runs to its end. A mark
// between the two values, such as the serial of "One", would mean a half-done move.
TEST_F(DoorOnABoard, AKillWhileThePacketIsMadeOrTheMarkMovesLeavesTheOldMarkOrTheNew) {
  post(1, "One", "x");
  const int32_t newest = post(3, "Two", "y");
  for (int n = 1;; ++n) {
    {
      auto b = door(kCaller);
      // An earlier pass may have moved the mark already, and then this one would have nothing new
      // to pack.
      b->user.message_mark = 0;
      b->save_user();
    }
    const bool killed = testing::run_killed_at_change(n, [&] {
      auto b = door(kCaller);
      move_read_mark(*b, build_packet(*b, visible_subs(*b), "TARNWICK", clock));
    });
    const store::UserRecord after = door(kCaller)->user;
    EXPECT_EQ(after.name.trimmed(), "JOHN DOE") << n;
    EXPECT_TRUE(after.message_mark == 0 || after.message_mark == newest) << n;
    if (!killed) {
      EXPECT_EQ(after.message_mark, newest);
      break;
    }
  }
}

TEST_F(DoorOnABoard, TheSubsChosenAreTheNewscansUnlessTheCallerChoosesOthers) {
  post(1, "In one", "x");
  post(3, "In three", "x");
  {
    auto b = door(kCaller);
    std::string flags = b->user.sub_newscan.str();
    // The flag decides whether the sub is chosen beforehand, not whether it is seen: visible_subs
    // still lists both.
    flags[2] = '0';  // the third sub left out of the newscan
    b->user.sub_newscan = flags;
    b->save_user();
  }
  auto b = door(kCaller);
  std::vector<SubChoice> subs = visible_subs(*b);
  ASSERT_EQ(subs.size(), 2U);
  EXPECT_TRUE(subs[0].chosen);
  EXPECT_FALSE(subs[1].chosen);
  EXPECT_EQ(build_packet(*b, subs, "X", clock).messages, 1);
  // The choice is changed in the list alone and the user record is left as it is, so build_packet
  // has to go by the list and not by the newscan flags. The first packet moved no mark, so "In
  // three" is still new.
  subs[0].chosen = false;
  subs[1].chosen = true;
  const Packet packet = build_packet(*b, subs, "X", clock);
  ASSERT_EQ(packet.messages, 1);
  EXPECT_EQ(unpack_messages(find_file(packet, "MESSAGES.DAT")->bytes)[0].subject, "In three");
}

TEST_F(DoorOnABoard, RepliesArePostedAndSentUnderTheBoardsRulesAndRefusalsListed) {
  const int32_t hello = post(1, "Hello", "first");
  const uint16_t general = conference(1);
  const uint16_t anything = conference(3);
  // The second line holds an escape sequence that counts as a bomb. The reply is taken all the
  // same, with that line replaced, so it adds to both posted and bombs.
  PacketMessage answer = reply(general, "SYSOP", "Re: Hello", "My answer\r\x1b[1;\"p\"bomb\r");
  answer.reference = hello;
  PacketMessage anonymous = reply(anything, "ALL", "Masked", "guess who\r");
  // A sender named "Anonymous", in capitals or not, asks for an anonymous post. The third sub
  // takes it; the first, where the same wish is made below, refuses.
  anonymous.from = "Anonymous";
  PacketMessage named_anonymous = reply(general, "ALL", "Masked too", "x\r");
  named_anonymous.from = "anonymous";
  PacketMessage private_reply = reply(general, "SYSOP", "Just us", "psst\r");
  // The status '+' marks a private message, which has no place in a public conference.
  private_reply.status = '+';
  const struct {
    PacketMessage reply;
    const char* refusal;  // nullptr: taken
  } cases[] = {
      {answer, nullptr},
      {reply(0, "SYSOP", "A letter", "Dear sysop\r"), nullptr},
      {anonymous, nullptr},
      {reply(conference(2), "ALL", "Closed", "x\r"), "no such conference"},
      {reply(99, "ALL", "Nowhere", "x\r"), "no such conference"},
      {named_anonymous, "no anonymous"},
      {private_reply, "private reply"},
      {reply(anything, "ALL", "Long", std::string(500, 'x') + "\r"), "too big"},
      {reply(general, "ALL", "Hi", "x\r"), "at least three"},
      {reply(0, "NOBODY HERE", "Lost letter", "x\r"), "no user of that name"},
  };
  std::vector<PacketMessage> replies;
  for (const auto& c : cases)
    replies.push_back(c.reply);
  // Of the ten replies three are taken, two posts and one letter, and seven are refused. A refusal
  // does not stop the replies after it. The closed sub and the number 99 get the same answer, so
  // the caller can't tell the two apart.
  const ImportReport report = import(kCaller, replies);
  EXPECT_EQ(report.posted, 2);
  EXPECT_EQ(report.letters, 1);
  EXPECT_EQ(report.bombs, 1);
  std::vector<std::string> expected;
  for (const auto& c : cases)
    if (c.refusal != nullptr) expected.emplace_back(c.refusal);
  // The refusals are compared by position, in the order of the replies, so the sizes must agree
  // before the loop indexes both lists.
  ASSERT_EQ(report.refused.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_NE(report.refused[i].find(expected[i]), std::string::npos) << report.refused[i];

  const std::vector<store::MessageHeader> in_general = headers(1);
  // The sysop's "Hello" and the answer; the refused replies to this sub left nothing behind.
  ASSERT_EQ(in_general.size(), 2U);
  EXPECT_EQ(in_general[1].title.trimmed(), "Re: Hello");
  EXPECT_EQ(in_general[1].author.trimmed(), "JOHN DOE");
  EXPECT_EQ(in_general[1].author_number, kCaller);
  EXPECT_EQ(in_general[1].kind, store::kUploadedMessage);
  const std::string text = text_of(1, in_general[1]);
  EXPECT_NE(text.find("Regarding:  [Hello]\r"), std::string::npos);
  EXPECT_NE(text.find("My answer\r"), std::string::npos);
  EXPECT_NE(text.find(store::kDefusedBombLine), std::string::npos);
  EXPECT_EQ(headers(3).at(0).anonymous, 1);

  auto b = door(kCaller);
  EXPECT_EQ(b->user.posts, 2);
  // The account began with one letter sent. The letter to the sysop makes two, and the refused one
  // to an unknown name is not counted.
  EXPECT_EQ(b->user.mail_sent, 2);
  auto sysop = door(kSysop);
  const store::LetterList mailbox(sysop->user.mail_waiting.view());
  ASSERT_EQ(mailbox.size(), 1U);
  const store::LetterHeader letter =
      store::parse_letter_header(*store::read_letter_block(sysop->mail_files(), mailbox.slot(0)));
  EXPECT_EQ(letter.title, "A letter");
  EXPECT_EQ(letter.sender_account, kCaller);
}

// The first refusal is about posting and not "no such conference": at level 15 the sub can be seen
// but not posted to. The second comes from the three letters the account has already sent.
TEST_F(DoorOnABoard, ALowLevelCallerPostsWhereTheLevelAllowsAndSendsNoFourthLetter) {
  const ImportReport report = import(kLow, {reply(conference(1), "ALL", "Too low", "x\r"),
                                            reply(0, "SYSOP", "Fourth letter", "x\r")});
  ASSERT_EQ(report.refused.size(), 2U);
  EXPECT_NE(report.refused[0].find("You can not post here!"), std::string::npos);
  EXPECT_NE(report.refused[1].find("You can not send any more mail."), std::string::npos);
  EXPECT_TRUE(headers(1).empty());
}

TEST_F(DoorOnABoard, AReplyFileUploadedAgainChangesNothing) {
  const std::vector<PacketMessage> replies = {reply(conference(1), "ALL", "Once only", "x\r"),
                                              reply(0, "SYSOP", "A letter once", "y\r")};
  EXPECT_EQ(import(kCaller, replies).posted, 1);
  const ImportReport again = import(kCaller, replies);
  EXPECT_TRUE(again.already_imported);
  // The second report counts nothing, and the stores below confirm it: one message and one letter,
  // as after the first upload.
  EXPECT_EQ(again.posted + again.letters, 0);
  EXPECT_EQ(headers(1).size(), 1U);
  EXPECT_EQ(store::LetterList(door(kSysop)->user.mail_waiting.view()).size(), 1U);
  // Another caller's upload of the same bytes is that caller's own.
  EXPECT_FALSE(import(kSysop, replies).already_imported);
}

// The replies go to two subs and the mailbox, so the kills also fall between one store and the
// next. Each pass repeats the whole upload after the kill, and the counts of exactly one catch a
// reply that was lost as well as one stored twice.
TEST_F(DoorOnABoard, AnImportKilledAnywhereLeavesTheStoresWholeAndGoesOnOnceAgain) {
  const std::vector<PacketMessage> replies = {
      reply(conference(1), "ALL", "First reply", "one\r"), reply(0, "SYSOP", "A letter", "two\r"),
      reply(conference(3), "ALL", "Third reply", "three\r")};
  for (int n = 1;; ++n) {
    // A fresh board for every pass, since the replies of the last one would spoil the counts.
    lay_down();
    const bool killed = testing::run_killed_at_change(n, [&] { (void)import(kCaller, replies); });
    // Whatever the kill left, the stores open and read, and the upload done again (as the
    // caller would) leaves each reply stored exactly once.
    for (int record : {1, 3})
      for (const store::MessageHeader& h : headers(record))
        EXPECT_NE(text_of(record, h).find("JOHN DOE"), std::string::npos) << n;
    (void)import(kCaller, replies);
    EXPECT_EQ(headers(1).size(), 1U) << "kill at change " << n;
    EXPECT_EQ(headers(3).size(), 1U) << "kill at change " << n;
    EXPECT_EQ(store::LetterList(door(kSysop)->user.mail_waiting.view()).size(), 1U)
        << "kill at change " << n;
    // Tested after the checks, so the pass without a kill is checked as well; there the second
    // import meets a finished one and must add nothing.
    if (!killed) break;
  }
}

}  // namespace
}  // namespace tw::qwk
