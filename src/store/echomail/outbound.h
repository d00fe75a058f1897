#pragma once
// binkd's side of the board: the outbound it sends from, in the BinkleyTerm layout (a flow file
// per node, named by its net and node in hex, in outbound/ for the board's zone and
// outbound.zzz/ for another; a point's in NNNNnnnn.pnt/), and the files the board sets aside.
// These are the outside world's files, named the way binkd names them, so they are written as
// host files, each whole before any other program can see it (a temporary file renamed).

#include <filesystem>
#include <string>
#include <string_view>

#include "store/echomail/ftn_address.h"

namespace tw::store {

// The flow file of a node, without its extension ("…/outbound/0001000a").
[[nodiscard]] std::filesystem::path flow_base(const std::filesystem::path& outbound,
                                              uint16_t own_zone, const FtnAddress& node);

// Writes a file whole under a name nobody else has in `directory` (8 hex digits and the
// extension); returns its path.
std::filesystem::path write_unique(const std::filesystem::path& directory, std::string_view bytes,
                                   std::string_view extension);

// The same file written in pieces, for one too big to be held whole first: added to under a
// temporary name (the final one and ".tmp") and linked into place by finish(), so nobody sees it
// before it is whole. A writer dropped unfinished removes its temporary.
class UniqueFile {
 public:
  UniqueFile(const std::filesystem::path& directory, std::string_view extension);
  ~UniqueFile();
  UniqueFile(const UniqueFile&) = delete;
  UniqueFile& operator=(const UniqueFile&) = delete;

  // Buffered: the bytes reach the file a megabyte at a time.
  void append(std::string_view bytes);
  // The file's path once in place.
  std::filesystem::path finish();

 private:
  void flush();

  std::filesystem::path directory_;
  std::string extension_;
  std::filesystem::path temporary_;
  int fd_ = -1;
  std::string buffer_;
};

// Hands a packet (in `packets`) to binkd for `node`: a line in the node's flow file that sends
// it and deletes it once sent. False when binkd holds the node busy (its .bsy file): the packet
// is left where it is and nothing is queued.
[[nodiscard]] bool queue_for_node(const std::filesystem::path& outbound, uint16_t own_zone,
                                  const FtnAddress& node, const std::filesystem::path& packet);

// Moves a file into a folder, under a name of its own there.
std::filesystem::path move_aside(const std::filesystem::path& file,
                                 const std::filesystem::path& directory);

}  // namespace tw::store
