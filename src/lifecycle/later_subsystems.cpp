// PLACEHOLDERS: each function here stands for a subsystem that is not built yet. It tells the
// caller in a red box and returns; the subsystem's own code replaces it.

#include "lifecycle/later_subsystems.h"

#include <string_view>

#include "board/board.h"
#include "msgbase/message_base.h"
#include "terminal/titles.h"
#include "xferbase/file_section.h"

namespace tw::lifecycle {

namespace {

void not_available(board::Board& board, std::string_view what) {
  terminal::boxed_title(board, what, 4, 0, terminal::BoxStyle::kWhole);
}

}  // namespace

board::NextSection run_message_base(board::Board& board, board::SectionVisit visit) {
  return msgbase::message_base(board, visit);
}

board::NextSection run_file_section(board::Board& board, board::SectionVisit visit) {
  return xferbase::file_section(board, visit);
}

}  // namespace tw::lifecycle
