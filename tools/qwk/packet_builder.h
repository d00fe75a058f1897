#pragma once
// A download packet built from the stores: the new messages of the chosen subs (those above the
// caller's read mark), the caller's waiting letters, the conference list and the board's texts.
// Nothing is written to the stores here: the read mark moves only once the packet has reached
// the caller (move_read_mark).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "qwk/door_board.h"
#include "qwk/qwk_format.h"

namespace tw::qwk {

// Letters travel in conference 0; a sub is the conference of its absolute number, which stays
// the same while subs are added, moved and removed around it.
inline constexpr uint16_t kMailConference = 0;
inline constexpr std::string_view kMailConferenceName = "E-Mail";

// A sub the caller may see.
struct SubChoice {
  int record = 0;
  uint16_t conference = 0;
  std::string name;
  bool chosen = false;  // in the packet: by default, when the caller's newscan takes it
};

// The subs the caller may see, in record order, each chosen as the caller's newscan flags say.
[[nodiscard]] std::vector<SubChoice> visible_subs(DoorBoard& board);

struct PacketFile {
  std::string name;
  std::string bytes;
};

struct Packet {
  std::vector<PacketFile> files;  // CONTROL.DAT, MESSAGES.DAT, the index files, DOOR.ID, texts
  int32_t messages = 0;           // sub messages in it
  int32_t letters = 0;
  int32_t highest_serial = 0;  // the newest message in it, where the read mark moves to
};

[[nodiscard]] Packet build_packet(DoorBoard& board, const std::vector<SubChoice>& subs,
                                  std::string_view bbs_id, const platform::Clock& clock);

// The read mark after a packet reached the caller: raised to its newest message, never lowered.
// The caller's record is written at once.
void move_read_mark(DoorBoard& board, const Packet& packet);

}  // namespace tw::qwk
