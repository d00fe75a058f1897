// PLACEHOLDER: the transfer entry until the file section's protocols are built. It says so on
// the caller's screen and runs nothing.

#include "xferbase/protocols.h"

#include "board/board.h"
#include "platform/pc/pc.h"
#include "terminal/titles.h"

namespace tw::xferbase {

namespace {

void not_available(board::Board& board) {
  terminal::boxed_title(board, "File transfers are not available yet.", 4, 0,
                        terminal::BoxStyle::kWhole);
}

}  // namespace

std::string choose_download_protocol(board::Board& board, std::string_view) {
  not_available(board);
  return {};
}

void choose_upload_protocol(board::Board& board, std::string_view) {
  not_available(board);
}

int last_exit_status(board::Board& board) {
  return board.pc.dos().last_exit_code();
}

}  // namespace tw::xferbase
