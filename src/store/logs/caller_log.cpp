/*
 * Formats one call as coloured text and appends it to the caller log. format_call_record picks the
 * form by kind and builds it in a RecordText, which works out columns from the text gathered so
 * far, so the order of the pieces decides where each tab lands. append_call_record puts the header
 * in front when needed and hands both to the file in one write.
 */
#include "store/logs/caller_log.h"

#include "store/kit/colour_code.h"
#include "store/kit/number_text.h"
#include "store/kit/time_helpers.h"
#include "store/users/user_record.h"

namespace tw::store {
namespace {

std::string colour(int digit) {
  return colour_code(digit);
}

constexpr std::string_view kCrLf = "\r\n";

// The text of a record with the caller log's TAB rule.
class RecordText {
 public:
  RecordText& operator<<(std::string_view bytes) {
    text_.append(bytes);
    return *this;
  }
  // Blanks until the next byte falls in column n; past it already, a new line first.
  RecordText& tab(int n) {
    if (column() > n) text_.append(kCrLf);
    const int c = column();
    if (c < n) text_.append(static_cast<size_t>(n - c), ' ');
    return *this;
  }
  // A number as the log prints it: the signed form and one blank.
  RecordText& number(int64_t n) { return *this << signed_form(n) << " "; }
  [[nodiscard]] const std::string& text() const { return text_; }

 private:
  [[nodiscard]] int column() const {
    // Gives the column the next byte will take. Only CR restarts the count, so after CR LF the LF
    // has used column 1 and the answer is 2.
    const size_t cr = text_.rfind('\r');
    const size_t start = cr == std::string::npos ? 0 : cr + 1;
    return static_cast<int>(text_.size() - start) + 1;
  }
  std::string text_;
};

std::string bar() {
  return colour(7) + std::string(78, ' ') + colour(0) + std::string(kCrLf);
}

// The tag after the call number; empty when none applies.
std::string account_tag(const CallRecordInputs& in) {
  // The first match wins: a deleted account shows only that tag, and a first call is "New user!"
  // whatever calls_today says.
  if (in.record_name.starts_with(kDeletedName))
    return "  " + colour(9) + " _Deleted user!_ " + colour(0);
  if (in.calls < 2) return "  " + colour(8) + " New user! " + colour(0);
  if (in.calls_today > 1) {
    return "  " + colour(8) + "_# of calls today:" + signed_form(in.calls_today) + "_" + colour(0);
  }
  return {};
}

void account_body(RecordText& r, const CallRecordInputs& in) {
  const std::string tag = account_tag(in);
  r << "Call:";
  // caller_number already includes this call, so a count of 1201 is logged as 1200.
  r.number(in.caller_number - 1);
  r << tag;
  r.tab(43);
  if (!tag.empty()) r << "  ";
  r << "Time on: " << FormatDuration(in.seconds_on, DurationForm::kClock);
  // The lone CR makes the name line start at column 1. A 25-character name with a five-digit
  // account fills 41 columns, so the tab to 41 below starts a new line; with four digits it adds
  // nothing.
  r << "\rName: " << std::string_view(in.user_name).substr(0, 25) << "  (#"
    << trimmed_form(in.account) << ")";
  r.tab(41);
  r << " First nm: " << std::string_view(in.first_name).substr(0, 28) << kCrLf;
  r << "Fone: " << in.phone;
  // With the LF in column 1, "Fone: " and a 12-character number end in column 19, so ten blanks
  // follow.
  r.tab(30);
  r << "Level:";
  r.number(in.security_level);
  r.tab(45);
  r << "Speed:";
  if (in.remote_speed) {
    r.number(*in.remote_speed);
    r << kCrLf;
  } else {
    r << colour(9) << " LOCAL " << colour(0) << kCrLf;
  }
  r << "Time: " << in.logon_stamp;
  r.tab(41);
  r << "Birthdate: " << in.birthdate << "\r" << kCrLf;
  r << in.activity << "\r" << kCrLf;
}

}  // namespace

std::string format_call_log_header(std::string_view now) {
  return colour(1) + std::string(18, ' ') + "Caller log since:  " + std::string(now) + colour(0) +
         "\r" + std::string(kCrLf) + bar();
}

std::string format_call_record(const CallRecordInputs& in) {
  RecordText r;
  // The CR after the colour reset restarts the column count, so the code's bytes do not shift the
  // tabs of the first line.
  r << colour(0) << "\r";
  switch (in.kind) {
    case CallRecordInputs::Kind::kPreLogon:
      r << "Date/Time: " << in.now << "  " << colour(8) << "_[ Pre-logon activity ]_" << colour(0)
        << kCrLf << in.activity << "\r" << kCrLf;
      break;
    // This form carries the logon stamp but leaves out the activity text.
    case CallRecordInputs::Kind::kRemoteSysop:
      r << colour(9) << "<*> REMOTE SYSOP  LOG-IN! <*>" << colour(0) << kCrLf << colour(9) << "   ("
        << in.logon_stamp << ")   " << colour(0) << "\r" << kCrLf;
      break;
    case CallRecordInputs::Kind::kAccount:
      account_body(r, in);
      break;
  }
  r << bar();
  return r.text();
}

void append_call_record(platform::DosFileSystem& dos, std::string_view path,
                        const CallRecordInputs& in) {
  platform::DosFile log = dos.open(path, platform::OpenMode::kAppend);
  std::string bytes;
  // The bar in the header is already 78 blanks plus CR LF, so a log with a whole header is never
  // under 80 bytes and gets no second one.
  if (log.length() < 80) bytes = format_call_log_header(in.now);
  bytes += format_call_record(in);
  log.write(bytes);
  log.close();
}

}  // namespace tw::store
