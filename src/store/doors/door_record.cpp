#include "store/doors/door_record.h"

#include <string>

namespace tw::store {

DoorRecord new_door_record(std::string_view batch_directory, std::string_view date_stamp) {
  DoorRecord r;
  r.name = "A New Door program!";
  r.batch_file = std::string(batch_directory) + "GENERIC.BAT";
  r.created = date_stamp.substr(0, 12);
  r.unused_82.fill(' ');
  r.security_level = 20;
  r.needs_ansi = 1;
  r.reserved = 1;
  r.drop_file = static_cast<int16_t>(DropFileType::kChainTxt);
  return r;
}

}  // namespace tw::store
