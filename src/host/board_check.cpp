/*
 * Checks a board by opening its stores in turn with the code that mends them on opening, and
 * reporting what had to be mended. repair_stores does this on a directory tree and returns one
 * finding for each step it ran; fingerprints and compare tell which files changed meanwhile.
 * check_board runs it on a scratch copy, or on the board itself under its lock when repairs are
 * wanted. The steps share the configuration, counters and file names, so their order matters:
 * configuration and counters first, users before mail.
 */
#include "host/board_check.h"

#include <unistd.h>

#include <cstdlib>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <system_error>

#include "board/unload_record.h"
#include "host/board_snapshot.h"
#include "lifecycle/start_up.h"
#include "platform/core/runtime_error.h"
#include "platform/dos/dos_files.h"
#include "store/doors/door_file.h"
#include "store/files/file_area.h"
#include "store/files/upload_landings.h"
#include "store/kit/record_file.h"
#include "store/mail/mail_file.h"
#include "store/messages/open_sub.h"
#include "store/messages/sub_files.h"
#include "store/messages/sub_table.h"
#include "store/system/board_config.h"
#include "store/system/counters_file.h"
#include "store/system/file_name_table.h"
#include "store/system/response_source.h"
#include "store/system/store_view.h"
#include "store/system/system_counters.h"
#include "store/users/user_count_check.h"
#include "store/users/user_file.h"

namespace tw::host {
namespace fs = std::filesystem;

namespace {

using store::FileNameTable;

std::string read_whole(platform::DosFileSystem& dos, const std::string& path) {
  platform::DosFile file = dos.open(path, platform::OpenMode::kInput);
  // At most 1 MiB is read, however long the file is; the configuration, the counters and the
  // unload record go through here.
  return file.read_at(0, static_cast<size_t>(std::min<int64_t>(file.length(), 1 << 20)));
}

// Runs one store's step; an error that escapes it is the store's finding.
template <class Step>
void step(std::vector<StoreFinding>& findings, std::string store, Step run) {
  StoreFinding finding{std::move(store), true, {}};
  try {
    run(finding);
  } catch (const std::exception& e) {
    // Notes the step made before the exception stay in the finding, and the steps after it still
    // run.
    finding.sound = false;
    finding.notes.push_back(std::string("cannot be read: ") + e.what());
  }
  findings.push_back(std::move(finding));
}

// Marks the store unsound along with the note. A note pushed directly, such as a number of
// accounts, leaves the verdict alone.
void damaged(StoreFinding& finding, std::string note) {
  finding.sound = false;
  finding.notes.push_back(std::move(note));
}

}  // namespace

// Changes the files below root: the mending is how damage is found. A caller that only wants to
// look has to pass a copy. Findings come back in the order of the steps.
std::vector<StoreFinding> repair_stores(const fs::path& root) {
  std::vector<StoreFinding> findings;
  platform::DosFileSystem dos;
  store::BoardConfig config;
  store::SystemCounters counters;
  store::FileNameTable files;
  std::string system_directory = "\\TWBBS\\";
  bool loaded = false;
  try {
    dos.map_drive('C', root);
    dos.set_current_drive('C');
    (void)dos.change_directory("\\TWBBS");
  } catch (const std::exception& e) {
    // Without the drive mapped no store can be reached, so this one finding is the whole result.
    findings.push_back({"board " + root.string(), false, {e.what()}});
    return findings;
  }
  step(findings, "configuration CONFIG.@SC", [&](StoreFinding&) {
    config = store::parse_board_config(read_whole(dos, system_directory + "CONFIG.@SC"));
  });
  step(findings, "counters BBSDATA.@SC", [&](StoreFinding&) {
    counters = store::parse_system_counters(read_whole(dos, system_directory + "BBSDATA.@SC"));
  });
  // The indexes rely on the two steps above being the first to add findings; a step put before
  // them would break this test.
  loaded = findings[0].sound && findings[1].sound;
  if (!loaded) return findings;  // the board itself would not start: nothing more can be opened
  // The drive of the text directory is put in front: with "D:\TEXT\" the system directory becomes
  // "D:\TWBBS\". CONFIG.@SC itself had to be read before that drive was known.
  if (config.text_directory.size() >= 2 && config.text_directory[1] == ':') {
    system_directory = config.text_directory.substr(0, 2) + system_directory;
  }
  files = store::file_name_table(config);
  files[FileNameTable::kCounters] = system_directory + "BBSDATA.@SC";
  // The view is built on the same counters the steps look at. Opening a store may lower a count in
  // them, which is why later steps remember the count from before and compare.
  const store::StoreView store{dos, config, files, counters};

  step(findings, "interrupted rewrites", [&](StoreFinding& f) {
    // Leftovers of interrupted rewrites go first, before the steps below open the stores. Finding
    // one counts as damage, even though removing it is all the mending there is.
    for (const std::string& directory :
         {system_directory, config.data_directory, files[FileNameTable::kBatch]}) {
      if (const int removed = dos.remove_stale_temporaries(directory); removed > 0) {
        damaged(f, std::to_string(removed) + " temporary file(s) of a rewrite cut short in " +
                       directory + ", removed");
      }
    }
    store::remove_stale_message_temporaries(store);
  });
  step(findings, "response texts RESPONSE.@SC", [&](StoreFinding& f) {
    const int32_t size = dos.file_size(config.data_directory + "RESPONSE.@SC");
    // This is only reported: no step here rebuilds the file, so the finding stays after a repair
    // until the board has started. A negative size is shown as 0 bytes.
    if (size < store::kResponseFileMinimum) {
      damaged(f, "holds " + std::to_string(std::max<int32_t>(size, 0)) +
                     " bytes, fewer than a response file has: the board builds it anew with "
                     "RESP.EXE when it starts");
    }
  });

  // Both files are declared outside the steps because the mail step works with them too, after the
  // user step has had its chance to set the user count. They are closed at the end.
  store::RecordFile<store::UserRecord> users(dos, files[FileNameTable::kUsers]);
  store::RecordFile<store::IndexEntry> alpha(dos, files[FileNameTable::kAlphaIndex]);
  step(findings, "users USERS.@SC, index ALPHAUSR.@SC", [&](StoreFinding& f) {
    const store::UserCountCheck check = store::check_user_count(store, users, alpha);
    f.notes.push_back(std::to_string(check.records) + " account(s)");
    if (check.count_set) {
      damaged(f, "the user count said " + std::to_string(check.count_was) + ", set to " +
                     std::to_string(check.records));
    }
    // The mismatch is the damage; that the index was then rebuilt is only a note.
    if (!check.index_was_sound) damaged(f, "the index does not match the user file");
    if (check.index_rebuilt) f.notes.push_back("index rebuilt");
  });

  store::UserRecord nobody;
  platform::DosFile mail;
  step(findings, "mail MAIL.@SC", [&](StoreFinding& f) {
    const store::UserFiles user_files{dos, files, users, alpha, counters.user_count};
    const store::MailFiles mail_files{user_files, mail, 0, nobody};
    // The size is taken before the check, which can lay the slot map down afresh. A changed size
    // counts as damage only when the file held something before, so a mail file that starts out
    // empty is not reported.
    const int32_t before = dos.file_size(files[FileNameTable::kMail]);
    store::check_mail_file(mail_files);
    if (counters.user_count > 0) {
      if (const int32_t settled = store::repair_mail_file(mail_files, store::MailRepair::kFull);
          settled > 0) {
        damaged(f, std::to_string(settled) + " slot mark(s) did not match the mailboxes, settled");
      }
    }
    if (before > 0 && before != dos.file_size(files[FileNameTable::kMail])) {
      damaged(f, "the slot map was short, laid down afresh");
    }
  });

  step(findings, "message base SUBDATA.@SC and the subs", [&](StoreFinding& f) {
    // Constructing the table already mends SUBDATA.@SC, and repair() tells what was done. The loop
    // below therefore runs over the mended total, and opening each sub does the same for that
    // sub's own files.
    store::SubTable table(store);
    if (table.repair().filled) damaged(f, "SUBDATA.@SC held no sub: the count's subs written");
    if (table.repair().lowered) damaged(f, "the sub count was past SUBDATA.@SC, lowered");
    for (int record = 1; record <= table.total(); ++record) {
      store::OpenSub sub(store, table, record);
      const store::OpenRepair& r = sub.repair();
      const std::string name = "sub " + std::to_string(record) + " (" +
                               std::string(sub.sub().title_file.trimmed()) + ")";
      if (r.unusable) damaged(f, name + ": its files cannot be opened (a bad location)");
      if (r.title_name) damaged(f, name + ": the title file name was no file name, mended");
      if (r.count) damaged(f, name + ": fewer headers than its message count, count lowered");
      if (r.highest_serial) damaged(f, name + ": the highest serial did not match, mended");
      sub.close();
    }
    f.notes.push_back(std::to_string(table.total()) + " sub(s)");
  });

  step(findings, "file area DIRDATA.@SC and the file lists", [&](StoreFinding& f) {
    store::UserRecord sysop;
    sysop.security_level = 99;
    store::FileAreaStore area(store, sysop);
    // No result of load_directories is used here, so its repairs are read from the counters. A
    // moved id counter means that directories were made anew; a different directory count means
    // that it was lowered.
    const int16_t count_before = counters.directory_count;
    const auto made_before = counters.directory_id_counter;
    store::load_directories(area);
    if (counters.directory_id_counter != made_before) {
      damaged(f, "DIRDATA.@SC held no directory: the count's directories laid down afresh");
    }
    if (counters.directory_count != count_before) {
      damaged(f, "the directory count was past DIRDATA.@SC, lowered");
    }
    // Directories count from 1, up to the count as it stands after load_directories.
    for (int16_t d = 1; d <= counters.directory_count; ++d) {
      const store::ListRepair r = store::open_file_list(area, d);
      const std::string name = "directory " + std::to_string(d);
      if (r.renamed) damaged(f, name + ": its list's name was unusable, renamed");
      if (r.mismatch) damaged(f, name + ": fewer files than its file count, count lowered");
      store::close_file_list(area);
    }
    f.notes.push_back(std::to_string(counters.directory_count) + " directory(ies)");
  });

  step(findings, "doors DOORDATA.@SC", [&](StoreFinding& f) {
    const int16_t count_before = counters.door_count;
    const store::DoorFile doors(store);
    // The door file may correct the count while it is constructed, so the count from before is
    // compared with the one it now reports.
    if (doors.count() != count_before) {
      damaged(f,
              "the door count was past DOORDATA.@SC, lowered to " + std::to_string(doors.count()));
    }
    f.notes.push_back(std::to_string(doors.count()) + " door(s)");
  });

  step(findings, "drop files and UNLOAD.@SC", [&](StoreFinding& f) {
    const std::string unload = files[FileNameTable::kBatch] + "UNLOAD.@SC";
    if (dos.file_size(unload) > 0) {
      std::string fault;
      try {
        const board::UnloadRecord record = board::parse_unload_record(read_whole(dos, unload));
        if (board::resumable_account(record, counters.user_count)) {
          f.notes.push_back("a call of account " + std::to_string(record.account_number) +
                            " is out at a door: the next start resumes it");
          // Returning here also skips the loop over the drop files, so the files of a call that
          // can still be resumed stay in place.
          return;
        }
        fault = "it names account " + std::to_string(record.account_number);
      } catch (const platform::RuntimeError& e) {
        // A record that cannot be parsed is handled like one that names an unusable account: the
        // reason goes into the note and the file is removed. Other exceptions end the step as
        // unreadable.
        fault = e.what();
      }
      // As the start-up does with a call it cannot resume: the state and the drop files go, and
      // the next start is a normal one.
      damaged(f, "UNLOAD.@SC cannot be resumed (" + fault + "), removed");
      dos.delete_if_present(unload);
    }
    for (const std::string_view drop : lifecycle::kDropFiles) {
      const std::string path = system_directory + std::string(drop);
      if (dos.file_size(path) == 0) continue;
      damaged(f, std::string(drop) + " left by a run that never came back, removed");
      dos.delete_if_present(path);
    }
  });

  step(findings, "upload landings", [&](StoreFinding& f) {
    if (const int removed = store::remove_stale_upload_landings(store); removed > 0) {
      damaged(f, std::to_string(removed) +
                     " landing directory(ies) of an upload cut short by a kill, removed");
    }
  });
  // The shared files are closed before the caller takes fingerprints of the tree again.
  users.close();
  alpha.close();
  mail.close();
  return findings;
}

namespace {

// What each file below root holds, by its path relative to root.
std::map<std::string, std::pair<uintmax_t, size_t>> fingerprints(const fs::path& root) {
  std::map<std::string, std::pair<uintmax_t, size_t>> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::ifstream in(it->path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // std::hash values can be compared only within one run of the program. That is enough here,
    // since both maps of a comparison are made in the same run and neither is kept.
    out[fs::relative(it->path(), root, ec).string()] = {bytes.size(),
                                                        std::hash<std::string>{}(bytes)};
  }
  return out;
}

std::vector<std::string> compare(const std::map<std::string, std::pair<uintmax_t, size_t>>& before,
                                 const std::map<std::string, std::pair<uintmax_t, size_t>>& after) {
  // The first pass finds files that are gone or differ in size or hash, the second those that are
  // new. check_board looks for the word "added " at the start, so the wording here matters.
  std::vector<std::string> out;
  for (const auto& [path, print] : before) {
    const auto found = after.find(path);
    if (found == after.end()) {
      out.push_back("removed " + path);
    } else if (found->second != print) {
      out.push_back("changed " + path);
    }
  }
  for (const auto& [path, print] : after) {
    if (!before.contains(path)) out.push_back("added " + path);
  }
  return out;
}

void print_findings(const std::vector<StoreFinding>& findings, std::ostream& out) {
  for (const StoreFinding& finding : findings) {
    // Both words are padded to nine characters, the indent of the notes below them.
    out << (finding.sound ? "sound    " : "DAMAGED  ") << finding.store << "\n";
    for (const std::string& note : finding.notes)
      out << "         " << note << "\n";
  }
}

// A scratch directory that goes with its object.
struct Scratch {
  fs::path path;
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "tarnwick-check-XXXXXX").string();
    // mkdtemp fills in the pattern in place. When it fails, path stays empty; check_board tests
    // for that, and the destructor then removes nothing.
    if (::mkdtemp(pattern.data())) path = pattern;
  }
  ~Scratch() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
  // A copy would remove the same directory a second time, perhaps while the other object still
  // uses it.
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
};

}  // namespace

std::vector<std::string> differences(const fs::path& before, const fs::path& after) {
  return compare(fingerprints(before), fingerprints(after));
}

// Returns 0 for a sound board, 1 for a damaged one, and 2 when the check could not be made: no
// board there, a running board with repair wanted, no scratch directory, or a failed copy. Without
// repair, the repairs touch only the copy.
int check_board(const fs::path& board, bool repair, std::ostream& out, std::ostream& errors) {
  std::error_code ec;
  if (!fs::is_directory(board / "TWBBS", ec)) {
    errors << "tarnwick: " << board.string() << " holds no board (no TWBBS directory)\n";
    return 2;
  }
  if (repair) {
    // The lock is held while the repairs run, so the board cannot start in the middle of them.
    const int lock = lock_board_directory(board);
    if (lock < 0) {
      errors << "tarnwick: the board in " << board.string()
             << " is running; stop it before --repair (a check without it reads a running "
                "board)\n";
      return 2;
    }
    // Taken once the lock is held, so that the changes listed later are those of the repairs and
    // not of a board at work.
    const auto before = fingerprints(board);
    const std::vector<StoreFinding> findings = repair_stores(board);
    const std::vector<std::string> changed = compare(before, fingerprints(board));
    print_findings(findings, out);
    for (const std::string& change : changed)
      out << "repaired: " << change << "\n";
    // Looked at once more: what the repairs could not mend is still damaged.
    const std::vector<StoreFinding> after = repair_stores(board);
    ::close(lock);
    // The first pass reports as damaged even what it has just mended, so it cannot give the
    // verdict. A count it lowered, for example, is found in order by the second pass.
    const bool sound =
        std::all_of(after.begin(), after.end(), [](const StoreFinding& f) { return f.sound; });
    out << (sound ? "The board is sound.\n" : "The board is still damaged:\n");
    if (!sound) print_findings(after, out);
    return sound ? 0 : 1;
  }
  const Scratch scratch;
  if (scratch.path.empty()) {
    errors << "tarnwick: cannot make a scratch directory for the board's copy\n";
    return 2;
  }
  const fs::path copy = scratch.path / "board";
  if (const auto error = snapshot_board(board, copy)) {
    errors << "tarnwick: " << *error << "\n";
    return 2;
  }
  // Taken from the copy and not from the board, which may go on writing during the check.
  const auto before = fingerprints(copy);
  const std::vector<StoreFinding> findings = repair_stores(copy);
  const std::vector<std::string> changed = compare(before, fingerprints(copy));
  print_findings(findings, out);
  // A store the board has not opened yet is made empty when it first does: no damage.
  bool changes_kept = false;
  for (const std::string& change : changed) {
    // rfind with position 0 tests only the start of the string, and substr(6) below drops the six
    // characters of "added ".
    if (change.rfind("added ", 0) == 0) {
      out << "not yet made " << change.substr(6)
          << " (the board makes it empty when it opens it)\n";
    } else {
      out << "a repair " << change << "\n";
      // A file that a repair changed or removed counts as damage even if no step reported
      // anything, because the store was not as the opening code wants it.
      changes_kept = true;
    }
  }
  // Both are needed: a finding can be unsound without a changed file, such as a store that cannot
  // be read, and a file can change without a finding.
  const bool sound = !changes_kept && std::all_of(findings.begin(), findings.end(),
                                                  [](const StoreFinding& f) { return f.sound; });
  out << (sound ? "The board is sound.\n"
                : "The board is damaged: tarnwick check --repair " + board.string() +
                      " (with the board stopped) makes these repairs.\n");
  return sound ? 0 : 1;
}

}  // namespace tw::host
