/*
 * Picks one of three jobs by the first argument and the argument count, runs sz or rz through
 * run_child, and turns the outcome into an exit status. When sending, sz's error stream feeds a
 * SendReport, and a file counts as sent only if its record there is complete. A batch also ties
 * each list line to its record by send_index, so that LogWriter can write outcomes in list order
 * while sz is still running. When receiving, rz works inside a LandingDirectory, and the file
 * moves to the target only after a clean end.
 */
#include "xfer/xfer_command.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <limits>
#include <optional>
#include <variant>

#include "drive_map/drive_map.h"
#include "xfer/child_run.h"
#include "xfer/landing.h"
#include "xfer/send_report.h"
#include "xfer/transfer_log.h"

namespace tw::xfer {

namespace fs = std::filesystem;

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

bool regular_file_at(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// sz's arguments for a protocol, or nullopt for one it cannot send.
std::optional<std::vector<std::string>> send_arguments(const std::string& protocol, bool batch) {
  // SendReport reads sz's verbose messages, so without -vv no file would be seen to complete.
  std::vector<std::string> args{"sz", "-vv", "-b"};
  if (protocol == "zmodem") return args;
  if (protocol == "ymodem") {
    args.emplace_back("--ymodem");
    return args;
  }
  // XMODEM carries a single file per session, so a batch asking for it gets nullopt and ends as a
  // usage error.
  if (protocol == "xmodem" && !batch) {
    args.emplace_back("--xmodem");
    return args;
  }
  return std::nullopt;
}

// One line of the batch list, with where it stands on the host.
struct ListedFile {
  std::string name;  // as the list gives it, padding removed
  std::optional<fs::path> host;
  int send_index = -1;  // its place among the files given to sz; -1 when it cannot be sent
};

// A line that maps to no regular file stays in the result without a host path, so it still gets
// its log line. An unreadable list gives an empty result, which send_batch reports as failed.
std::vector<ListedFile> read_list(const fs::path& list, const Environment& env) {
  std::vector<ListedFile> files;
  std::ifstream in(list, std::ios::binary);
  const auto drives = tools::make_drive_map(env.drives, env.current_directory);
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
      line.pop_back();
    if (line.empty()) continue;
    ListedFile file;
    file.name = line;
    if (const auto* map = std::get_if<tools::DriveMap>(&drives)) {
      const auto host = tools::host_path(*map, line, env.current_directory);
      if (const auto* path = std::get_if<fs::path>(&host); path && regular_file_at(*path)) {
        file.host = *path;
      }
    }
    files.push_back(std::move(file));
  }
  return files;
}

// Writes the log line of each listed file as soon as its outcome is final, so a helper ended
// outright still leaves the lines of the files that went through.
class LogWriter {
 public:
  // The list is held by reference and must outlive the writer. If the log cannot be opened, lines
  // are dropped but outcomes are still tracked.
  LogWriter(const fs::path& log, const std::vector<ListedFile>& files)
      : fd_(::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)), files_(files) {}
  ~LogWriter() {
    if (fd_ >= 0) ::close(fd_);
  }
  LogWriter(const LogWriter&) = delete;
  LogWriter& operator=(const LogWriter&) = delete;

  // Writes the lines that are settled; with sz_ended, all of them.
  void settle(const SendReport& report, bool sz_ended) {
    const auto& sent = report.files();
    // Stops at the first undecided file, which keeps the log in list order; next_ remembers the
    // place, so no line is written twice.
    while (next_ < files_.size()) {
      const ListedFile& file = files_[next_];
      bool ok = false;
      int64_t bytes = 0;
      int64_t cps = 0;
      if (file.send_index >= 0) {
        const auto i = static_cast<size_t>(file.send_index);
        const bool begun = i < sent.size();
        // sz works in order, so a later record settles an earlier file even if that one never
        // completed. With indexes 0, -1, 1, the start of record 1 settles the first two lines, and
        // the third waits for its own completion or for sz to end.
        const bool final = sz_ended || (begun && (sent[i].complete || i + 1 < sent.size()));
        if (!final) return;
        if (begun && sent[i].complete) {
          ok = true;
          bytes = sent[i].bytes;
          cps = sent[i].cps;
        }
      }
      all_sent_ = all_sent_ && ok;
      write(log_line(ok, bytes, cps, file.name));
      ++next_;
    }
  }
  [[nodiscard]] bool all_sent() const { return all_sent_; }

 private:
  void write(const std::string& line) {
    if (fd_ >= 0) {
      ssize_t ignored = ::write(fd_, line.data(), line.size());
      (void)ignored;
    }
  }
  int fd_;
  const std::vector<ListedFile>& files_;
  size_t next_ = 0;
  bool all_sent_ = true;
};

// A zero exit status alone is not enough: the report must also show the file complete.
int send_one(const std::string& protocol, const fs::path& file) {
  auto args = send_arguments(protocol, false);
  if (!args) return kUsage;
  if (!regular_file_at(file)) return kFailed;
  args->push_back(file.string());
  SendReport report;
  ChildRun run;
  run.argv = *args;
  run.on_error_output = [&](std::string_view bytes) { report.feed(bytes); };
  const ChildEnd end = run_child(run);
  report.finish();
  const bool sent = !report.files().empty() && report.files().front().complete;
  return end.started && end.exit_code == 0 && !end.interrupted && sent ? kOk : kFailed;
}

int send_batch(const std::string& protocol, const fs::path& list, const fs::path& log,
               const Environment& env) {
  auto args = send_arguments(protocol, true);
  if (!args) return kUsage;
  std::vector<ListedFile> files = read_list(list, env);
  int sendable = 0;
  // Only files with a host path take a number, matching the order of sz's arguments and thus of
  // the report's records: three lines with the second unresolved get 0, -1, 1.
  for (ListedFile& file : files) {
    if (!file.host) continue;
    file.send_index = sendable++;
    args->push_back(file.host->string());
  }
  LogWriter writer(log, files);
  SendReport report;
  bool interrupted = false;
  int exit_code = 0;
  if (sendable > 0) {
    ChildRun run;
    run.argv = *args;
    run.on_error_output = [&](std::string_view bytes) {
      report.feed(bytes);
      writer.settle(report, false);
    };
    const ChildEnd end = run_child(run);
    interrupted = end.interrupted;
    exit_code = end.started ? end.exit_code : 127;
  }
  // Must come before the last settle: a final "Bytes Sent" line without its line end would
  // otherwise be missed and its file logged as not sent.
  report.finish();
  writer.settle(report, true);
  // An empty list fails too, though all_sent() is still true for it.
  return writer.all_sent() && !files.empty() && exit_code == 0 && !interrupted ? kOk : kFailed;
}

std::optional<std::vector<std::string>> receive_arguments(const std::string& protocol) {
  // Restricted: the sender may name no path of its own.
  if (protocol == "zmodem") return std::vector<std::string>{"rz", "-b", "-R"};
  if (protocol == "ymodem") return std::vector<std::string>{"rz", "--ymodem", "-b", "-R"};
  if (protocol == "xmodem") return std::vector<std::string>{"rz", "-X", "-b", "upload"};
  if (protocol == "xmodem-crc") return std::vector<std::string>{"rz", "-X", "-c", "-b", "upload"};
  return std::nullopt;
}

// Unset or empty means no limit; a character other than a digit, or a number too large, gives
// nullopt. The bound is tested before multiplying, so value * 10 + 9 cannot overflow.
std::optional<uint64_t> parse_limit(const char* text) {
  if (text == nullptr || *text == '\0') return std::numeric_limits<uint64_t>::max();
  uint64_t value = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9' || value > std::numeric_limits<uint64_t>::max() / 10 - 10) {
      return std::nullopt;
    }
    value = value * 10 + static_cast<uint64_t>(*p - '0');
  }
  return value;
}

int receive(const std::string& protocol, const fs::path& target, const Environment& env) {
  const auto args = receive_arguments(protocol);
  if (!args) return kUsage;
  std::optional<uint64_t> limit = parse_limit(env.upload_limit);
  if (!limit) return kUsage;
  struct stat st {};
  const fs::path directory = target.parent_path();
  if (::stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kFailed;
  // lstat does not follow links, so even a dangling link at the target counts as taken.
  if (::lstat(target.c_str(), &st) == 0) return kFailed;  // never replace a file
  // Clearing old landings first lets the space they held count as free below.
  remove_stale_landings(target);
  if (const auto free = free_bytes(directory)) limit = std::min(*limit, *free);
  if (*limit == 0) return kFailed;

  LandingDirectory landing(target);
  if (!landing.ok()) return kFailed;
  ChildRun run;
  run.argv = *args;
  run.working_directory = landing.directory().string();
  // One byte more than allowed may be written, so a file cut at the limit shows as too large.
  run.file_size_limit = *limit == std::numeric_limits<uint64_t>::max() ? *limit : *limit + 1;
  run.on_error_output = [](std::string_view) {};
  const ChildEnd end = run_child(run);
  // Checked before landing, so a cut-off transfer is never moved; the landing directory's
  // destructor removes what arrived.
  if (!end.started || end.exit_code != 0 || end.interrupted || stop_requested()) return kFailed;
  // With a limit of 1000, rz can write 1001 bytes at most, and land() refuses a file of that size.
  return landing.land(*limit).empty() ? kOk : kFailed;
}

}  // namespace

int run_xfer(const std::vector<std::string>& args, const Environment& env) {
  if (args.size() == 3 && args[0] == "send") return send_one(args[1], args[2]);
  if (args.size() == 4 && args[0] == "batch") return send_batch(args[1], args[2], args[3], env);
  if (args.size() == 3 && args[0] == "receive") return receive(args[1], args[2], env);
  return kUsage;
}

}  // namespace tw::xfer
