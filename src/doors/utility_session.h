#pragma once
// The door utility's state while it runs and its commands, for door_utility.cpp (the command
// loop and the commands on the list) and door_fields.cpp (the dialogues that change one field).

#include "store/doors/door_record.h"

namespace tw::board {
struct Board;
}

namespace tw::store {
class DoorFile;
}

namespace tw::doors {

struct UtilitySession {
  board::Board& b;
  store::DoorFile& doors;
  int current = 1;
  store::DoorRecord door;
  bool done = false;  // the last door was removed

  void load(int number);
  void write_door();

  // The commands on the list (door_utility.cpp).
  void show_settings();
  void ask_ansi();
  void set_local_only();
  void edit_batch_file();
  void kill_door();
  void insert_door();
  void next_door();
  void previous_door();
  void list_doors();

  // The field dialogues (door_fields.cpp); each says whether the field changed.
  bool change_drop_file();
  bool change_name();
  bool change_batch_file();
  bool change_level();
  void change_restriction();
};

}  // namespace tw::doors
