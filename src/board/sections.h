#pragma once
// How the main menu hands a caller to the message base or the file section, and where the caller
// goes on leaving one: a section may pass the caller straight on to the other.

namespace tw::board {

// How a section is entered.
enum class SectionVisit {
  kNormal,         // the caller's visit: the section's menu
  kGlobalNewscan,  // the global newscan, then back
  kMaintenance,    // the sysop's utility for the section, then back
};

// Where the caller goes when a section is left.
enum class NextSection {
  kMainMenu,
  kMessageBase,  // the file section's M
  kFileSection,  // the message base's T
};

}  // namespace tw::board
