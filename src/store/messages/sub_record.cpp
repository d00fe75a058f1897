/*
 * Builds default sub records and derives the paths of a sub's text files from its location and
 * numbers.
 */
#include "store/messages/sub_record.h"

namespace tw::store {
SubRecord new_sub_record(int16_t abs_number, std::string_view message_directory) {
  const std::string n = std::to_string(abs_number);
  SubRecord r;
  r.name = "An Awesome Sub Board! (ABSSub=" + n + ")";
  r.title_file = "TTL." + n;
  r.location = message_directory;
  r.sub_type = "M";
  r.abs_number = abs_number;
  return r;
}

SubRecord first_sub_record(std::string_view message_directory) {
  SubRecord r = new_sub_record(1, message_directory);
  r.name = "General Discussion";
  // Equals the default access_level, so whoever may enter may also post, up to level 99.
  r.post_level = 10;
  return r;
}

std::string sub_text_path(const SubRecord& sub) {
  // No separator is added, so the location must end in one.
  return sub.location.trimmed() + "SUB." + std::to_string(sub.abs_number);
}

std::string message_file_path(const SubRecord& sub, int32_t serial) {
  return sub.location.trimmed() + "M" + std::to_string(serial);
}

}  // namespace tw::store
