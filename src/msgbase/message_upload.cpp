/*
 * Takes a message file from the caller into one temporary file, judges it by length and later
 * turns it into filtered lines of text. message_upload clears away an older file, fills the path
 * by a direct copy or a protocol transfer, then measures what is there; uploaded_lines reads the
 * same path and deletes it. The file at that path is what joins the steps, so a result must be
 * used before another upload starts, and a refused file stays on disk until delete_upload runs.
 */
#include "msgbase/message_upload.h"

#include <filesystem>
#include <system_error>

#include "board/board.h"
#include "platform/dos/dos_files.h"
#include "platform/pc/pc.h"
#include "store/kit/time_helpers.h"
#include "terminal/colour_codes.h"
#include "terminal/input_line.h"
#include "terminal/output.h"
#include "terminal/prompts.h"
#include "xferbase/protocols.h"

namespace tw::msgbase {

using terminal::colour;
using terminal::print_line;

namespace {

const std::string& upload_path(board::Board& board) {
  return board.files[store::FileNameTable::kTempMessage];
}

// The length of a file on the board's drives, or nullopt when there is none (or the path is
// not one of the board's).
std::optional<uintmax_t> host_file_length(board::Board& board, std::string_view dos_path) {
  const std::optional<std::filesystem::path> host = board.pc.dos().try_resolve(dos_path);
  std::error_code error;
  if (!host || !std::filesystem::is_regular_file(*host, error)) return std::nullopt;
  // The file can vanish between the two calls; the error code turns that into nullopt instead of
  // an exception.
  const uintmax_t length = std::filesystem::file_size(*host, error);
  if (error) return std::nullopt;
  return length;
}

// Copies a file the sysop named straight into TEMPMSG.TXT. The name is a path on the board's
// drives, used as one path (never handed to the command interpreter); a name that does not
// resolve, or is not a plain file, copies nothing.
void copy_named_file(board::Board& board, std::string_view name) {
  platform::DosFileSystem& dos = board.pc.dos();
  const std::optional<std::filesystem::path> from = dos.try_resolve(name);
  const std::optional<std::filesystem::path> to = dos.try_resolve(upload_path(board));
  std::error_code error;
  if (!from || !to || !std::filesystem::is_regular_file(*from, error)) return;
  std::filesystem::copy_file(*from, *to, std::filesystem::copy_options::overwrite_existing, error);
  // A copy that broke off may leave part of a file, which the length check in message_upload would
  // take for an upload.
  if (error) std::filesystem::remove(*to, error);
}

bool sysop_may_copy(board::Board& board) {
  return !board.call.remote() || store::is_sysop(board.user);
}

}  // namespace

UploadResult message_upload(board::Board& board, int32_t limit) {
  terminal::clear_screen(board, 1);
  print_line(board, colour(5) + "You may upload your message file now.");
  print_line(board, colour(1) + "Maximum allowed length: " + store::ZeroPad(limit, 5) + " bytes." +
                        colour(0));
  // A file left from before would otherwise count as this upload when nothing new arrives.
  delete_upload(board);

  bool copied = false;
  if (sysop_may_copy(board) &&
      terminal::ask_yes_no(board, "Copy an existing file directly to this sub?",
                           terminal::Answer::kNo)) {
    print_line(board, "Enter the name of the file you wish to add to this sub-board.");
    print_line(board, " (I will need the filename w/ it's path.)");
    terminal::print_text(board, " (Q/Don't copy) -> ");
    std::string name = terminal::get_line(board, {.max_length = 35, .line_break = true});
    // An emptied name skips the copy and leaves copied false, so a remote caller still gets the
    // protocol menu.
    if (name.find("@SC") != std::string::npos || name.find('*') != std::string::npos) name.clear();
    if (name.size() > 1 && !terminal::is_abort(name)) {
      copy_named_file(board, name);
      copied = true;
    }
  }
  if (!copied && board.call.remote() && !board.call.ending())
    (void)xferbase::choose_upload_protocol(board, upload_path(board));

  UploadResult result;
  const std::optional<uintmax_t> length = host_file_length(board, upload_path(board));
  if (!length || *length == 0) {
    print_line(board, "No file uploaded: document aborted.");
    return result;
  }
  // The limit itself is refused: with 5000, a file of 4999 bytes passes and one of 5000 does not.
  // Testing for a positive limit first keeps a negative one from turning into a huge unsigned
  // value in the cast.
  result.accepted = limit > 0 && static_cast<uintmax_t>(limit) > *length;
  if (!result.accepted) print_line(board, "Sorry, the file you uploaded is too big.");
  // Set for a refused file too: 3588 bytes still give kBlock, 3589 give kFile.
  result.size =
      *length > static_cast<uintmax_t>(kBlockUploadLimit) ? UploadSize::kFile : UploadSize::kBlock;
  return result;
}

void delete_upload(board::Board& board) {
  board.pc.dos().delete_if_present(upload_path(board));
}

std::vector<std::string> uploaded_lines(board::Board& board) {
  std::vector<std::string> lines;
  {
    // The inner block ends the life of the file object before delete_upload removes the file.
    platform::DosFile file = board.pc.dos().open(upload_path(board), platform::OpenMode::kInput);
    store::UploadLineReader reader(file);
    store::FilteredText filtered = store::filtered_upload_lines(reader);
    for (int i = 0; i < filtered.bombs; ++i)
      board.activity.append("\r" + colour(9) + " AN ANSI BOMB ATTEMPT WAS MADE! " + colour(0));
    lines = std::move(filtered.lines);
  }
  delete_upload(board);
  return lines;
}

}  // namespace tw::msgbase
