// The archive viewer: the lister configured for the archive's extension writes its listing to
// TEMPMSG.TXT; the caller reads the archive's DOS name and the lister's table of files from it
// through the pager.

#include "board/board.h"
#include "platform/dos/dos_path.h"
#include "platform/pc/pc.h"
#include "store/kit/text_case.h"
#include "terminal/colour_codes.h"
#include "terminal/output.h"
#include "terminal/pager.h"
#include "terminal/prompts.h"
#include "terminal/text_display.h"
#include "terminal/titles.h"
#include "xferbase/archive_listing.h"
#include "xferbase/protocols.h"

namespace tw::xferbase {

using terminal::colour;

void view_archive(board::Board& board, std::string_view dos_path) {
  const auto& viewers = board.config.archivers;
  if (viewers.empty()) {
    terminal::boxed_title(board, "Archive viewing not available!", 7, 5,
                          terminal::BoxStyle::kWhole);
    return;
  }
  const std::string upper = store::ucase(dos_path);
  const store::ArchiveViewer* viewer = nullptr;
  for (const store::ArchiveViewer& candidate : viewers) {
    if (!candidate.extension.empty() &&
        upper.find(store::ucase(candidate.extension)) != std::string::npos) {
      viewer = &candidate;
      break;
    }
  }
  const std::optional<std::string> archive = command_argument(dos_path);
  if (viewer == nullptr || !archive) {
    terminal::new_line(board);
    terminal::print_line(board, colour(3) + "I do not recognize that archive format!" + colour(0));
    return;
  }
  terminal::new_line(board);
  terminal::print_text(board, colour(3) + "Please wait .. " + colour(0));
  const std::string& listing = board.files[store::FileNameTable::kTempMessage];
  platform::DosFileSystem& dos = board.pc.dos();
  dos.delete_if_present(listing);
  const platform::CommandResult ran = board.pc.command().run_line(
      viewer->command + " " + *archive + " > " + listing, platform::ChildTerminal::kNone);
  // The lister saw the archive by its host path; the caller sees it by its DOS name.
  const std::optional<std::filesystem::path> host = dos.try_resolve(dos_path);
  const std::string dos_name = platform::dos_name::upper(platform::dos_name::file_part(dos_path));
  std::string output;
  if (dos.file_size(listing) > 0) {
    platform::DosFile file = dos.open(listing, platform::OpenMode::kBinary);
    output = file.read_at(0, static_cast<size_t>(file.length()));
  }
  const bool succeeded = ran.exit_code == 0;
  const std::vector<std::string> table =
      archive_table(output, host ? host->string() : std::string(), dos_name, succeeded);
  dos.write_file_atomically(listing, archive_listing_text(table, dos_name, succeeded));
  terminal::new_line(board);
  terminal::show_file(board, listing, terminal::kMayAbort);
  dos.delete_if_present(listing);
  board.activity.append("\r" + colour(1) + "Viewed an arc.." + colour(0));
}

}  // namespace tw::xferbase
