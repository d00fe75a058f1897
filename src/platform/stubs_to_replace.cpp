// Placeholders that keep the tree linking while the real pieces are written. Each is replaced by
// its own file; none of these is a working implementation.
#include <stdexcept>

#include "platform/ansi_console.h"
#include "platform/console_renderer.h"
#include "platform/cp437.h"
#include "platform/pc.h"

namespace tw::platform {
namespace {
[[noreturn]] void missing(const char* what) {
  throw std::logic_error(std::string("not built yet: ") + what);
}
}  // namespace

void AnsiConsole::write(std::string_view) {
  missing("CONS:");
}
void AnsiConsole::write_byte(uint8_t) {
  missing("CONS:");
}
char32_t cp437_to_unicode(uint8_t b) {
  return b;
}
std::optional<uint8_t> unicode_to_cp437(char32_t) {
  missing("cp437");
}
void append_utf8(std::string&, char32_t) {
  missing("cp437");
}
std::string cp437_glyphs_to_utf8(std::string_view) {
  missing("cp437");
}
std::unique_ptr<ConsoleRenderer> make_terminal_console() {
  missing("console");
}
std::string decode_terminal_key(int) {
  missing("console");
}

}  // namespace tw::platform
