#pragma once
// The control characters the board reads as keys and writes as controls, one name each, for
// the line, the console and every input routine.

namespace tw::platform::key {

inline constexpr char kCtrlC = 3;
inline constexpr char kBackspace = 8;
inline constexpr char kTab = 9;
inline constexpr char kEnter = 13;
inline constexpr char kCtrlW = 23;
inline constexpr char kCtrlX = 24;
inline constexpr char kEsc = 27;
inline constexpr char kDel = 127;

}  // namespace tw::platform::key
