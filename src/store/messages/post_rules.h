#pragma once
// Who may see a sub and post in it: the rules every way into a sub obeys, the message base's
// menus and readers during a call as well as a door posting a caller's offline replies.

#include <cstdint>

#include "store/messages/sub_record.h"
#include "store/users/user_record.h"

namespace tw::store {

// Whether a caller may see a sub: the access level, and the restriction character when there is
// one (among the caller's restriction letters, or a sysop's level).
[[nodiscard]] bool accessible(const SubRecord& sub, const UserRecord& user);

// Posting rights. From the message base menu levels 97 and above may post above the sub's most;
// at the read prompt and at the end of a sub only levels 98 and above.
enum class PostFrom { kMenu, kReader };
[[nodiscard]] bool may_post(const SubRecord& sub, const UserRecord& user, PostFrom from);

// Whether a caller may post anonymously in a sub: the sub allows it, or the caller's level does.
[[nodiscard]] bool may_post_anonymously(const SubRecord& sub, const UserRecord& user);

// An uploaded message is kept when it has fewer bytes than this (room is left for the author,
// date and regarding lines the board puts above it).
[[nodiscard]] inline int32_t upload_limit(const SubRecord& sub) {
  return static_cast<int32_t>(sub.max_upload) - 192;
}

}  // namespace tw::store
