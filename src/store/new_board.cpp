#include "store/new_board.h"

namespace tw::store {

BoardConfig new_board_config() {
  BoardConfig config;
  config.board_name = "Tarnwick BBS";
  config.com_port = 1;
  config.port_speed = 38400;
  config.escape_hang_up = 0;  // drop DTR to hang up
  // Sent after a plain "AT": no echo, word results, the board answers rings itself, the escape
  // character is the code 2 the board sends for its escape hang-up, and the line goes back on
  // hook (after a local logon took it off).
  config.modem_init = "ATE0V1S0=0S2=2H0";
  config.data_directory = "C:\\TWBBS\\DATA\\";
  config.text_directory = "C:\\TWBBS\\TEXT\\";
  config.mail_directory = "C:\\TWBBS\\MAIL\\";
  config.batch_directory = "C:\\TWBBS\\BATCH\\";
  config.file_directory = "C:\\TWBBS\\FILES\\";
  config.message_directory = "C:\\TWBBS\\MSGS\\";
  config.begin_of_day_command = "";
  config.option_letters = "";
  // Minutes per day for security levels 0-9, 10-19, ... 90-99.
  config.time_limits = {15, 30, 45, 60, 60, 75, 90, 120, 180, 240};
  config.new_user_level = 10;
  config.minimum_speed = 300;
  config.archivers = {
      {".ZIP", "unzip -l"}, {".ARJ", "arj l"}, {".LZH", "lha l"}, {".7Z", "7z l"},
      {".RAR", "lsar"},     {".ARC", "lsar"},  {".TAR", "lsar"},
  };
  return config;
}

SystemCounters new_board_counters() {
  SystemCounters counters;
  counters.sub_count = 1;  // the first sub, laid down with the board
  counters.sub_id_counter = 1;
  counters.new_user_points = 10;
  counters.uploader_credit_factor = 0.5F;
  counters.upload_time_credit_factor = 1.0F;
  counters.file_points_shown = 1;
  // The file section starts with the sysop directory and a first directory for everyone (made
  // with creation numbers 1 and 2), which holds the board's welcome file, upload number 1.
  counters.directory_count = 2;
  counters.directory_id_counter = 2;
  counters.file_serial = 1;
  counters.new_user_password = kNoPassword;
  counters.sysop_password = kNoPassword;
  counters.door_count = static_cast<int16_t>(new_board_doors("").size());
  return counters;
}

std::vector<DoorRecord> new_board_doors(std::string_view date_stamp) {
  const auto sample = [date_stamp](std::string_view name, std::string_view batch_file) {
    DoorRecord door = new_door_record("", date_stamp);
    door.name = name;
    door.batch_file = batch_file;
    door.security_level = 10;
    door.needs_ansi = 0;
    door.drop_file = static_cast<int16_t>(DropFileType::kDoorSys);
    return door;
  };
  return {sample("Number Hunt", "C:\\TWBBS\\DOORS\\NUMHUNT.BAT"),
          sample("DOS Echo Test", "C:\\TWBBS\\DOORS\\DOSTEST.BAT"),
          sample("Offline Mail (QWK)", "C:\\TWBBS\\DOORS\\QWK.BAT")};
}

}  // namespace tw::store
