/*
 * Writes the calls of the day as lines of items, reads such lines back and removes the file when
 * the day changes. Writing and reading share kLineItems, so both follow the same item order.
 * start_new_day_log has to run before the first append of a new day; otherwise that line joins the
 * old file and is deleted with it.
 */
#include "store/logs/daily_log_file.h"

#include "platform/core/runtime_error.h"
#include "store/kit/item_layout.h"
#include "store/kit/item_reader.h"
#include "store/kit/number_text.h"
#include "store/kit/time_helpers.h"

namespace tw::store {
namespace {

// The caller number leads the line as a plain number; the viewer does not use it, so reading
// takes whatever text stands there (a line the sysop edited is still shown).
struct CallerNumber {
  int32_t value = 0;
};

}  // namespace

template <>
struct ItemCodec<CallerNumber> {
  // The item must still be consumed so that the name comes next; value keeps its 0.
  static void read(ItemReader& in, CallerNumber&) { (void)in.read_string(); }
  static void write(ItemWriter& out, CallerNumber v) { out.write_int(v.value); }
};

namespace {

// One line as it stands in the file.
struct DailyLogItems {
  CallerNumber caller_number;
  std::string name;  // "name  (#n)"
  std::string logon_stamp;
  int32_t speed = 0;
  std::string time_on;  // HH:MM:SS
};

using D = DailyLogItems;

constexpr auto kLineItems =
    item_layout(item(&D::caller_number), item(&D::name), item(&D::logon_stamp), item(&D::speed),
                item(&D::time_on), line_end());

}  // namespace

std::string format_daily_log_line(const DailyLogLine& line) {
  DailyLogItems items;
  items.caller_number.value = line.caller_number;
  // Name and account are joined into one item and stay joined when read back.
  items.name = line.user_name + "  (#" + trimmed_form(line.account) + ")";
  items.logon_stamp = line.logon_stamp;
  items.speed = line.connect_speed;
  items.time_on = FormatDuration(line.seconds_on, DurationForm::kClock);
  return write_items(kLineItems, items);
}

std::optional<DailyLogEntry> parse_daily_log_line(std::string_view line) {
  try {
    ItemReader reader(line);
    DailyLogItems items;
    read_items(reader, kLineItems, items);
    return DailyLogEntry{std::move(items.name), std::move(items.logon_stamp), items.speed,
                         std::move(items.time_on)};
  } catch (const platform::RuntimeError&) {
    return std::nullopt;
  }
}

std::string daily_log_path(std::string_view text_directory) {
  // No separator is added, so the directory has to end with its own.
  return std::string(text_directory) + "DAILYLOG.TXT";
}

void append_daily_log(platform::DosFileSystem& dos, std::string_view text_directory,
                      const DailyLogLine& line) {
  platform::DosFile file = dos.open(daily_log_path(text_directory), platform::OpenMode::kAppend);
  file.write(format_daily_log_line(line));
  file.close();
}

void start_new_day_log(platform::DosFileSystem& dos, std::string_view text_directory,
                       std::string_view last_call_stamp, std::string_view now) {
  // The first six characters are month and day, as in "Aug 05". An empty last stamp differs from
  // any real one, so the file is deleted then too.
  if (last_call_stamp.substr(0, 6) != now.substr(0, 6))
    dos.delete_if_present(daily_log_path(text_directory));
}

}  // namespace tw::store
