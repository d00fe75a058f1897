/*
 * Turns a parsed reply file into posts and letters, and keeps a journal so that the work can stop
 * and go on. import_replies finds the entry for this caller and this file's hash, then walks the
 * replies from the entry's count. For each reply it first journals where the reply will land, then
 * hands it to Importer, saves the user, and journals it as done. Importer sends conference 0 to
 * letter() and other conferences to post(), and both put their outcome into the shared
 * ImportReport. The order of these writes is what lets stored_before() settle, on the next run,
 * whether an interrupted reply had been stored.
 */
#include "qwk/reply_import.h"

#include <algorithm>
#include <optional>

#include "store/kit/time_helpers.h"
#include "store/mail/letter_block.h"
#include "store/mail/letter_sending.h"
#include "store/messages/message_text.h"
#include "store/messages/open_sub.h"
#include "store/messages/post_rules.h"
#include "store/messages/sub_table.h"
#include "store/messages/uploaded_text.h"
#include "store/users/user_file.h"

namespace tw::qwk {

namespace {

// The journal is shared by all callers, so this bounds the whole file, not one caller's part of
// it.
constexpr size_t kJournalEntries = 200;
constexpr size_t kShortestTitle = 3;
// The test is "at or above", so 3587 bytes is the longest letter text let through.
constexpr int32_t kLetterLimit = 3588;  // an uploaded letter fits one block

// Changes ASCII letters only and ignores the locale, so bytes above 127 in a name stay as they
// are.
std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string journal_path(const DoorBoard& board) {
  return board.config.data_directory + "QWKREPS.TXT";
}

// One journal line. For example "12,0123456789ABCDEF,3,-1,0" says that account 12 has had three
// replies of that file dealt with and none is under way.
struct JournalEntry {
  int32_t account = 0;
  std::string key;
  // A count that is also the index of the next reply to handle. Refused replies count too, so they
  // are not tried again.
  size_t done = 0;
  // Where reply `done` will land, written before it is stored: the serial the message base's
  // counter held (the post takes the next one) and the mail slot a letter takes. After a cut-off
  // import these tell whether that reply was stored before the cut.
  int32_t serial_before = -1;  // -1: no reply under way
  // Stays 0 for a post; stored_before() takes 0 for a letter as "not stored".
  int32_t letter_slot = 0;
};

// The comma-separated numbers after the key.
std::vector<int64_t> numbers_after(std::string_view text) {
  std::vector<int64_t> out;
  size_t at = 0;
  // "<=" rather than "<" lets empty text, or the empty field after a last comma, still produce its
  // element.
  while (at <= text.size()) {
    size_t end = text.find(',', at);
    if (end == std::string_view::npos) end = text.size();
    out.push_back(std::atoll(std::string(text.substr(at, end - at)).c_str()));
    at = end + 1;
  }
  return out;
}

std::vector<JournalEntry> read_journal(DoorBoard& board) {
  std::vector<JournalEntry> entries;
  const std::string path = journal_path(board);
  if (board.dos.file_size(path) == 0) return entries;
  platform::DosFile file = board.dos.open(path, platform::OpenMode::kBinary);
  const std::string bytes = file.read_at(0, static_cast<size_t>(file.length()));
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t c1 = line.find(',');
    // Without a first comma c2 takes over npos, so one test below drops lines that lack either
    // comma.
    const size_t c2 = c1 == std::string::npos ? c1 : line.find(',', c1 + 1);
    if (c2 == std::string::npos) continue;
    JournalEntry e;
    e.account = std::atoi(line.substr(0, c1).c_str());
    e.key = line.substr(c1 + 1, c2 - c1 - 1);
    const std::vector<int64_t> n = numbers_after(std::string_view(line).substr(c2 + 1));
    // A negative count is raised to 0. Cast as it stands it would become a huge size_t, and the
    // whole file would pass for already imported.
    e.done = static_cast<size_t>(std::max<int64_t>(0, n[0]));
    // A line with the count alone keeps the defaults, -1 and 0, meaning that no reply is under
    // way.
    if (n.size() >= 3) {
      e.serial_before = static_cast<int32_t>(n[1]);
      e.letter_slot = static_cast<int32_t>(n[2]);
    }
    entries.push_back(std::move(e));
  }
  return entries;
}

void write_journal(DoorBoard& board, const std::vector<JournalEntry>& entries) {
  std::string bytes;
  // Entries are appended at the end, so the front holds the oldest. With 201 entries first is 1
  // and the oldest one is left out; a file whose entry is gone counts as new when it is uploaded
  // again.
  const size_t first = entries.size() > kJournalEntries ? entries.size() - kJournalEntries : 0;
  for (size_t i = first; i < entries.size(); ++i)
    bytes += std::to_string(entries[i].account) + "," + entries[i].key + "," +
             std::to_string(entries[i].done) + "," + std::to_string(entries[i].serial_before) +
             "," + std::to_string(entries[i].letter_slot) + "\r\n";
  board.dos.write_file_atomically(journal_path(board), bytes);
}

std::string which(const PacketMessage& reply) {
  return "Reply " + std::to_string(reply.logical_number) + " (\"" + reply.subject + "\")";
}

// Lives for one import_replies call and holds references to the caller's board, clock and report,
// which must outlive it. A refusal is not an error to the loop: it is listed in the report, and
// the reply still counts as dealt with.
class Importer {
 public:
  Importer(DoorBoard& board, const platform::Clock& clock, ImportReport& report)
      : board_(board), clock_(clock), report_(report), table_(board.store()) {}

  void import(const PacketMessage& reply) {
    if (reply.conference == 0) {
      letter(reply);
    } else {
      post(reply);
    }
  }

  // Whether a reply whose storing was cut off landed where the journal said it would: a post
  // with the serial after `serial_before` by the caller with its title, or a letter from the
  // caller with its title in `slot` of the recipient's mailbox.
  bool stored_before(const PacketMessage& reply, int32_t serial_before, int32_t slot) {
    if (reply.conference != 0) {
      const int record = sub_record(reply.conference);
      if (record == 0) return false;
      store::OpenSub sub(board_.store(), table_, record);
      // If the journal holds 41, the post would have got serial 42. Index 0 means that no message
      // with that serial is in this sub.
      const int index = sub.usable() ? sub.index_of(serial_before + 1) : 0;
      if (index == 0) return false;
      const store::MessageHeader h = sub.header(index);
      // The serial alone proves nothing, since another caller's post may have taken it after the
      // cut. The title is cut to 60 characters because post() stores it that way.
      return h.author_number == board_.account && h.title.trimmed() == reply.subject.substr(0, 60);
    }
    const int32_t recipient = store::find_user(board_.user_files(), upper(reply.to));
    if (recipient == 0 || slot == 0) return false;
    const store::UserRecord record = recipient == board_.account
                                         ? board_.user
                                         : store::read_user(board_.user_files(), recipient);
    const store::LetterList mailbox(record.mail_waiting.view());
    for (size_t i = 0; i < mailbox.size(); ++i) {
      // The slot must be listed in the recipient's mailbox; a slot number that is merely in use by
      // someone else's mail does not count.
      if (mailbox.slot(i) != slot) continue;
      const std::optional<std::string> block = store::read_letter_block(board_.mail_files(), slot);
      if (!block) return false;
      const store::LetterHeader h = store::parse_letter_header(*block);
      // The 50 characters must stay in step with the cut that letter() makes in draft.title, or a
      // long title would not match and the letter would go out twice.
      return h.sender_account == board_.account && h.title == reply.subject.substr(0, 50);
    }
    return false;
  }

 private:
  // Returns nothing, so post() and letter() can write "return refuse(...)" to list the reason and
  // leave in one statement.
  void refuse(const PacketMessage& reply, std::string_view why) {
    report_.refused.push_back(which(reply) + ": " + std::string(why));
  }

  bool wants_anonymity(const PacketMessage& reply) const {
    return upper(reply.from) == kAnonymousFrom;
  }

  // The sub whose conference number the reply names, if the caller may see it.
  int sub_record(uint16_t conference) {
    // Records are numbered from 1, so the sub at index 0 gives 1 and a result of 0 is free to mean
    // "none". A sub hidden from the caller gives 0 as well, and so gets the same refusal as one
    // that does not exist.
    const std::vector<store::SubRecord> subs = table_.read_all();
    for (size_t n = 0; n < subs.size(); ++n)
      if (subs[n].abs_number == conference && store::accessible(subs[n], board_.user))
        return static_cast<int>(n) + 1;
    return 0;
  }

  // The checks that can refuse come before the text is filtered and stored, so a reply refused by
  // them changes neither the sub nor the caller's post count.
  void post(const PacketMessage& reply) {
    const int record = sub_record(reply.conference);
    if (record == 0) return refuse(reply, "there is no such conference here.");
    store::OpenSub sub(board_.store(), table_, record);
    const store::SubRecord& s = sub.sub();
    if (!sub.usable()) return refuse(reply, "that sub can not be written just now.");
    if (!s.takes_messages() || !store::may_post(s, board_.user, store::PostFrom::kMenu))
      return refuse(reply, "You can not post here!");
    if (reply.is_private())
      return refuse(reply, "a private reply goes to the E-Mail conference, not to a sub.");
    const bool anonymous = wants_anonymity(reply);
    if (anonymous && !store::may_post_anonymously(s, board_.user))
      return refuse(reply, "this sub takes no anonymous messages.");
    if (reply.subject.size() < kShortestTitle)
      return refuse(reply, "The name must be at least three characters.");
    // A text of exactly the limit is refused too.
    if (static_cast<int64_t>(reply.text.size()) >= store::upload_limit(s))
      return refuse(reply, "Sorry, the file you uploaded is too big.");

    // Stays empty when the reply names no message or names one that is not in the sub; the reply
    // is then posted without a reference line rather than refused.
    std::string regarding;
    if (reply.reference > 0) {
      const int index = sub.index_of(reply.reference);
      if (index > 0) regarding = "[" + sub.header(index).title.trimmed() + "]";
    }
    const store::FilteredText filtered = store::filtered_upload_lines(reply.text);
    report_.bombs += filtered.bombs;
    const std::string name = board_.user.name.trimmed();
    const std::string head = store::message_head(store::author_line(name, board_.account),
                                                 store::DateStamp(clock_), regarding);
    store::NewMessage message{reply.subject.substr(0, 60),
                              store::kUploadedMessage,
                              anonymous,
                              1,
                              store::message_text(head, filtered.lines),
                              reply.text.size() > static_cast<size_t>(kLetterLimit)};
    // The post can still fail here although the sub was usable above, so the counts below go up
    // only after it succeeded.
    const std::optional<store::Posted> posted =
        sub.post(message, store::Author{name, board_.account});
    if (!posted) return refuse(reply, "that sub can not be written just now.");
    // Stops at 32767 instead of overflowing the 16-bit count. The change is in memory until
    // import_replies calls save_user.
    if (board_.user.posts < INT16_MAX) ++board_.user.posts;
    ++report_.posted;
  }

  void letter(const PacketMessage& reply) {
    const store::UserFiles users = board_.user_files();
    const int32_t recipient = store::find_user(users, upper(reply.to));
    if (recipient == 0) return refuse(reply, "no user of that name to send it to.");
    const store::MailFiles mail = board_.mail_files();
    // Asked before the letter is built, so that the caller gets the exact reason; delivery is
    // checked again further down because it can fail on its own.
    switch (store::letter_refusal(mail, recipient)) {
      case store::LetterRefusal::kNone:
        break;
      case store::LetterRefusal::kAllowanceUsed:
        return refuse(reply, "You can not send any more mail.");
      case store::LetterRefusal::kNoSuchAccount:
        return refuse(reply, "That account does not exist.");
      case store::LetterRefusal::kDeletedUser:
        return refuse(reply, "That user was deleted.");
      case store::LetterRefusal::kMailboxFull:
        return refuse(reply, "Sorry, but that mailbox is currently full.");
      case store::LetterRefusal::kMailFull:
        return refuse(reply, "The mail system is full now..");
    }
    const bool anonymous = wants_anonymity(reply);
    if (anonymous && !store::may_send_anonymously(board_.user, board_.config, recipient))
      return refuse(reply, "you may not send that letter anonymously.");
    if (reply.subject.size() < 2) return refuse(reply, "a letter needs a title.");
    if (static_cast<int64_t>(reply.text.size()) >= kLetterLimit)
      return refuse(reply, "Sorry, the file you uploaded is too big.");
    store::FilteredText filtered = store::filtered_upload_lines(reply.text);
    report_.bombs += filtered.bombs;
    store::LetterDraft draft;
    draft.anonymous = anonymous;
    draft.uploaded = true;
    draft.sender_account = board_.account;
    draft.title = reply.subject.substr(0, 50);
    draft.sender =
        store::letter_sender(store::ProperCase(board_.user.name.trimmed()), board_.account);
    draft.date = store::DateStamp(clock_);
    draft.lines = std::move(filtered.lines);
    const store::BuiltLetter built = store::build_letter(draft);
    // The byte limit above does not settle whether the built letter fits. If lines had to be left
    // out, the letter is refused whole instead of being sent cut short.
    if (built.lines_left_out > 0) return refuse(reply, "too long for one letter.");
    const store::Delivery delivery = store::store_caller_letter(mail, recipient, built.text);
    if (delivery == store::Delivery::kMailboxFull)
      return refuse(reply, "Sorry, but that mailbox is currently full.");
    if (delivery != store::Delivery::kDelivered)
      return refuse(reply, "The mail system is full now..");
    ++report_.letters;
  }

  DoorBoard& board_;
  const platform::Clock& clock_;
  ImportReport& report_;
  store::SubTable table_;
};

}  // namespace

std::string reply_file_key(std::string_view bytes) {
  uint64_t hash = 14695981039346656037ULL;  // FNV-1a
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string key(16, '0');
  // Fills the key from the right, lowest four bits first, so a hash ending in 0x1A gives a key
  // ending in "1A". The width is fixed at 16 with leading zeros, and the digits hold no comma that
  // could upset a journal line.
  for (int i = 15; i >= 0; --i) {
    key[static_cast<size_t>(i)] = kHex[hash & 0xF];
    hash >>= 4;
  }
  return key;
}

ImportReport import_replies(DoorBoard& board, const ReplyFile& replies, std::string_view file_bytes,
                            const platform::Clock& clock) {
  ImportReport report;
  const std::string key = reply_file_key(file_bytes);
  std::vector<JournalEntry> journal = read_journal(board);
  auto entry = std::find_if(journal.begin(), journal.end(), [&](const JournalEntry& e) {
    return e.account == board.account && e.key == key;
  });
  if (entry == journal.end()) {
    journal.push_back({board.account, key, 0, -1, 0});
    // push_back may move the elements, so the iterator is taken afresh. Nothing is added to the
    // journal after this, which keeps entry valid through the loop.
    entry = journal.end() - 1;
  }
  // A file without replies is not reported as already imported; it passes through the loop below
  // untouched and leaves no journal entry.
  if (entry->done >= replies.replies.size() && !replies.replies.empty()) {
    report.already_imported = true;
    report.skipped = static_cast<int>(replies.replies.size());
    return report;
  }
  // Includes replies that an earlier run refused; their reasons are not listed a second time.
  report.skipped = static_cast<int>(entry->done);
  Importer importer(board, clock, report);
  for (size_t i = entry->done; i < replies.replies.size(); ++i) {
    const PacketMessage& reply = replies.replies[i];
    // Only the first reply of a run can be resumed. entry->done moves along with i, so it is the
    // -1 set after each reply that makes this false for the later ones. With a journal of
    // "3,41,0", reply index 3 is looked for under serial 42.
    const bool resumed = i == entry->done && entry->serial_before >= 0;
    if (resumed && importer.stored_before(reply, entry->serial_before, entry->letter_slot)) {
      ++report.skipped;
    } else {
      // Where the reply will land, before it is stored.
      entry->serial_before = board.counters.message_serial;
      entry->letter_slot = reply.conference == 0 ? store::free_mail_slot(board.mail_files()) : 0;
      // Must reach the disk before import(). If the reply were stored first, a cut in between
      // would leave no trace of it, and the next run would store it again.
      write_journal(board, journal);
      importer.import(reply);
      board.save_user();
    }
    // The count and the cleared landing place go out in one write, so the journal does not show a
    // finished reply as still under way.
    entry->done = i + 1;
    entry->serial_before = -1;
    entry->letter_slot = 0;
    write_journal(board, journal);
  }
  return report;
}

}  // namespace tw::qwk
