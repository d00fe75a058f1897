#pragma once
// The board-wide run-time error handlers, one for each phase of a run: the start-up's, the
// call's and the end of call's. Each is the outermost catch point of its phase.

#include <functional>
#include <optional>
#include <string_view>

#include "platform/pc/host_loop.h"

namespace tw::board {
struct Board;
}

namespace tw::lifecycle {

// Error numbers of the failure classes the handlers tell apart.
inline constexpr int kStringSpaceError = 14;  // memory exhausted (std::bad_alloc)
inline constexpr int kOverflowError = 6;
inline constexpr int kTypeMismatchError = 13;
inline constexpr int kPathNotFoundError = 76;
inline constexpr int kDiskFullError = 61;
inline constexpr int kTooManyFilesError = 67;
// What an exhausted memory is called in a reason for the sysop.
inline constexpr std::string_view kOutOfMemory = "out of memory";

// Each way the program stops on a failure exits with status 1 and gives, as the end's reason,
// the message the screen shows and what caused it, so the sysop reads it on standard error too.

// The start-up handler: " You have a bad or missing configuration! " and the program exits.
// When UNLOAD.@SC is there (a call coming back from a door could not be resumed):
// " BBS Failed to Reload -- Please try it again. ", UNLOAD.@SC and the drop files removed, the
// caller hung up, and a restart, which is then a normal start (an exit when UNLOAD.@SC would not
// go). cause: the failure, naming its file.
[[nodiscard]] platform::ProgramEnd start_up_failed(board::Board& board, std::string_view cause);
// RESPONSE.@SC needs building and RESP.EXE is missing or too small.
[[nodiscard]] platform::ProgramEnd resp_missing(board::Board& board);

// The call handler's report for an error number: the call ends for a run-time error, with the
// message to the caller and the entry in the activity log.
void report_call_failure(board::Board& board, int error_number);

// The end-of-call handler: "Error!  Error #" and the number on the local screen (with the
// disk-full and too-many-files advice), every file closed, and the program ends instead of
// restarting, so a failing disk does not loop through calls.
[[nodiscard]] platform::ProgramEnd end_of_call_failed(board::Board& board, int error_number,
                                                      std::string_view cause = {});

// One call: the body runs under the call handler, and then comes the end of call. The body may
// end the program itself (Q on the wait screen) by returning what the host loop does next.
using CallBody = std::function<std::optional<platform::ProgramEnd>()>;
[[nodiscard]] platform::ProgramEnd run_call(board::Board& board, const CallBody& body);

}  // namespace tw::lifecycle
