#pragma once
// Posting into the current sub: a message typed or uploaded, a reply, or a voting topic.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "store/messages/open_sub.h"

namespace tw::msgbase {

class Visit;

// The whole posting flow with the caller; the reply title is "" for a new message (or "[title]"
// for a reply, with the lines it may quote). The stored message, or nullopt when nothing was
// stored (no rights, given up, the call ended).
std::optional<store::Posted> post_message(Visit& visit, std::string_view reply_title,
                                          std::span<const std::string> quotes = {});

}  // namespace tw::msgbase
