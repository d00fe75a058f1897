#pragma once
// Departure: the call has left for a door or the sysop's DOS drop. The call's state is in
// UNLOAD.@SC and the batch file to run is GO.BAT; the run ends without the end of call, and the
// host runs GO.BAT on the caller's line before starting the board again on the reload road.

#include <cstdint>
#include <string>

namespace tw::board {

struct Departure {
  std::string go_bat;              // DOS path of GO.BAT in the system directory
  std::string unload;              // DOS path of UNLOAD.@SC in the batch directory
  int32_t time_limit_seconds = 0;  // how long the door may keep the line; 0: no limit
};

}  // namespace tw::board
