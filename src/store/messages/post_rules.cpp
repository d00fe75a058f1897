/*
 * Yes-or-no tests over a sub's and a caller's record; none calls another, so may_post says nothing
 * about access.
 */
#include "store/messages/post_rules.h"

#include <string_view>

namespace tw::store {

bool accessible(const SubRecord& sub, const UserRecord& user) {
  if (user.security_level < sub.access_level) return false;
  const char r = sub.restriction_char();
  return r == ' ' || is_sysop(user) || user.restrictions.view().find(r) != std::string_view::npos;
}

bool may_post(const SubRecord& sub, const UserRecord& user, PostFrom from) {
  const int16_t level = user.security_level;
  // The exemption lifts only the upper bound: with post_level 20 and max_post_level 50, level 97
  // posts from the menu but not as kReader.
  const int16_t exempt = from == PostFrom::kMenu ? kMenuPostExemptLevel : kSysopLevel;
  return level >= sub.post_level && (level <= sub.max_post_level || level >= exempt);
}

bool may_post_anonymously(const SubRecord& sub, const UserRecord& user) {
  return sub.anonymous_ok != 0 || user.security_level >= kAnonymousLevel;
}

}  // namespace tw::store
