#pragma once
// Who may see and run a door: the door's level, its local-only setting and its restriction
// character against the caller's level, the kind of call and the caller's restrictions.

#include "store/doors/door_record.h"
#include "store/users/user_record.h"

namespace tw::doors {

// Open when the caller's level reaches the door's, the door is not local-only on a remote call
// (unless the caller is a sysop), and the door has no restriction character, or the caller's
// restrictions hold it, or the caller is a sysop.
[[nodiscard]] bool door_open_to(const store::DoorRecord& door, const store::UserRecord& user,
                                bool remote_call);
// A local-only door refused to this caller on a remote call.
[[nodiscard]] bool local_only_refused(const store::DoorRecord& door, const store::UserRecord& user,
                                      bool remote_call);

}  // namespace tw::doors
