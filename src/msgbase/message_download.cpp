/*
 * Hands the message being read to the caller, in one of two ways depending on where its body lies.
 * A body stored in the sub is turned into plain text, then sent through a temporary file to a
 * remote caller or appended to a file on the board's machine for a local one. A body kept as a
 * file of its own is sent as it is, or, for a local caller, only its path is shown.
 */
#include "msgbase/message_download.h"

#include "board/board.h"
#include "msgbase/reader.h"
#include "msgbase/visit.h"
#include "platform/dos/dos_files.h"
#include "platform/pc/pc.h"
#include "store/kit/number_text.h"
#include "store/messages/message_text.h"
#include "store/system/file_name_table.h"
#include "terminal/colour_codes.h"
#include "terminal/output.h"
#include "terminal/prompts.h"
#include "terminal/titles.h"
#include "xferbase/protocols.h"

namespace tw::msgbase {

using terminal::colour;

namespace {

// A colour code is the lead byte and the one after it, and both are dropped: lead, 5, H, i gives
// Hi. A lead byte at the very end is dropped alone, as the index then passes the end and the loop
// stops.
std::string without_colour_codes(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == terminal::kColourCodeLead) {
      ++i;
      continue;
    }
    out += line[i];
  }
  return out;
}

// Sends a file with the caller's download protocol; true when one ran and said it worked.
bool send(board::Board& board, const std::string& path) {
  return xferbase::choose_download_protocol(board, path).completed();
}

void download_from_block(Reader& r, const store::MessageHeader& h, const std::string& block) {
  board::Board& board = r.visit.board;
  platform::DosFileSystem& dos = board.pc.dos();
  const std::string saved = saved_message(h.title.trimmed(), block);
  if (board.call.remote()) {
    const std::string& path = board.files[store::FileNameTable::kTempMessage];
    dos.write_file_atomically(path, saved);
    terminal::centred_line(board,
                           " Message ready for download!  File size =" +
                               store::signed_form(static_cast<int64_t>(saved.size())) + " bytes ",
                           8);
    // After a lost call there is nobody to tell, so the message is left out.
    if (!send(board, path) && !board.call.ending()) {
      terminal::new_line(board);
      terminal::print_line(board, colour(4) + "Message not downloaded.." + colour(0));
    }
    // The temporary file goes whether or not the transfer worked.
    dos.delete_if_present(path);
    return;
  }
  const std::string path = board.system_directory + "MSGSAVE.TXT";
  // Opened for appending, so messages saved earlier stay in the file.
  platform::DosFile file = dos.open(path, platform::OpenMode::kAppend);
  file.write(saved);
  // Taken before the close, and it is the length of the whole file, not of this message.
  const int64_t length = file.length();
  file.close();
  boxed(board, "Message appended to " + path + "  (Length =" + store::signed_form(length) + ") ",
        4);
}

}  // namespace

std::string saved_message(std::string_view title, std::string_view block) {
  // The line of 79 dashes separates the messages when several are appended to one file.
  std::string out =
      std::string(79, '-') + "\r\n" + "Message title:  " + std::string(title) + "\r\n";
  for (const std::string& line : store::block_lines(block))
    out += without_colour_codes(line) + "\r\n";
  return out;
}

void download_message(Reader& r) {
  board::Board& board = r.visit.board;
  const store::MessageHeader h = r.visit.sub().header(r.index);
  // Anonymous messages are refused before any text is fetched; only callers without limits get
  // past.
  if (h.anonymous != 0 && !store::has_no_limits(board.user)) {
    boxed(board, "You can not download an anonymous message!", 7, 5);
    return;
  }
  if (!h.kept_in_file()) {
    const store::StoredText text = r.visit.sub().text(h);
    if (text.state == store::StoredText::State::kFound) download_from_block(r, h, text.bytes);
    return;
  }
  // For a body in its own file, file_found, file_path and file_size must already be set in the
  // reader for this message; they are not looked up here.
  if (!r.file_found) {
    boxed(board, "There's nothing to download!", 7, 5);
    return;
  }
  if (board.call.remote()) {
    boxed(board, "File length -->" + store::signed_form(r.file_size) + " bytes", 4);
    (void)send(board, r.file_path);
  } else {
    boxed(board, "Sysop: File is stored in file " + r.file_path, 4);
  }
}

}  // namespace tw::msgbase
