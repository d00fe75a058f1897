#pragma once
// What the fuzz targets that run the board on files share: a drive for the whole run (memory
// backed when the host has it, since the stores sync their rewrites) and one headless PC on it
// (building one costs more than an input; each input gets a fresh Board).

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "platform/pc/pc.h"
#include "platform/pc/scripted_wait.h"

namespace tw::fuzz {

// A directory named for the target and this process, made on first use.
inline std::filesystem::path make_drive(std::string_view target) {
  namespace fs = std::filesystem;
  const fs::path base =
      fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  fs::path path =
      base / ("tarnwick-fuzz-" + std::string(target) + "-" + std::to_string(::getpid()));
  fs::create_directories(path);
  return path;
}

// A headless PC on the virtual clock with drive C: mapped to `drive`.
inline std::unique_ptr<platform::Pc> make_pc(const std::filesystem::path& drive) {
  platform::Pc::Devices devices;
  platform::simulate_time(devices);
  devices.headless = true;
  auto pc = std::make_unique<platform::Pc>(std::move(devices));
  pc->dos().map_drive('C', drive);
  return pc;
}

}  // namespace tw::fuzz
