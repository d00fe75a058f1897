#include "doors/door_access.h"

namespace tw::doors {

bool local_only_refused(const store::DoorRecord& door, const store::UserRecord& user,
                        bool remote_call) {
  return remote_call && door.local_only != 0 && !store::is_sysop(user);
}

bool door_open_to(const store::DoorRecord& door, const store::UserRecord& user, bool remote_call) {
  if (user.security_level < door.security_level) return false;
  if (local_only_refused(door, user, remote_call)) return false;
  if (store::is_sysop(user) || door.restriction.blank()) return true;
  return user.restrictions.trimmed().find(door.restriction[0]) != std::string::npos;
}

}  // namespace tw::doors
