#pragma once
// A directory watched for files that arrive in it (written and closed, or moved in), as an
// event source of the one wait: the wait wakes when one arrives, and nothing looks at the
// directory in between.

#include <filesystem>

#include "platform/core/event_loop.h"

namespace tw::platform {

class DirectoryWatch final : public EventSource {
 public:
  // Watches an existing directory; without one (or without inotify) it never fires.
  explicit DirectoryWatch(const std::filesystem::path& directory);
  ~DirectoryWatch() override;
  DirectoryWatch(const DirectoryWatch&) = delete;
  DirectoryWatch& operator=(const DirectoryWatch&) = delete;

  // True once a file arrived since the last call.
  [[nodiscard]] bool take_arrival();

  void prepare(PollSet& set) override;
  bool dispatch(const PollSet& set) override;

 private:
  int fd_ = -1;
  size_t index_ = 0;
  bool arrived_ = false;
};

}  // namespace tw::platform
