#pragma once
// Choosing files by name or number, in the current directory or across every directory the
// caller may access, with the information block and the checks of time, points and access;
// then downloading, adding to the batch list, viewing, or (for the change command) changing.

#include <cstdint>

#include "store/files/file_records.h"

namespace tw::board {
struct Board;
}

namespace tw::xferbase {

struct FileArea;

enum class SelectMode : uint8_t { kDownload, kView, kChange };

// The selection prompt and its search loop.
void select_files(FileArea& area, SelectMode mode);
// "Press [return] to move on, [Q]=Quit:" until one of them: true to move on.
[[nodiscard]] bool move_on(board::Board& board);
// The information block of area.file, record number `record`, `size` bytes on disk.
void show_file_info(FileArea& area, int16_t record, int32_t size);
// Credits the uploader of a downloaded file: a notice and a share of the cost in points, when
// the account the record names still belongs to the uploader.
void credit_uploader(FileArea& area, const store::FileRecord& file, int16_t cost);
// The account number a file's uploader text names, or 0.
[[nodiscard]] int16_t uploader_account(const store::FileRecord& file);
// The uploader's name as the uploader text gives it (before its "  (#").
[[nodiscard]] std::string uploader_name(const store::FileRecord& file);

}  // namespace tw::xferbase
