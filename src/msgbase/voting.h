#pragma once
// Voting topics: creating one while posting, and showing one with its vote prompt while reading.

#include <optional>
#include <string>
#include <string_view>

#include "msgbase/reader.h"

namespace tw::msgbase {

class Visit;

// The topic's block built with the caller (elaboration, categories, the author's own vote);
// nullopt when the caller gave it up or gave fewer than two categories.
[[nodiscard]] std::optional<std::string> create_voting_topic(Visit& visit,
                                                             std::string_view question);

// Shows topic `reader.index` and runs its vote prompt. With `for_owner` (the own-messages menu)
// only the display, and the result is not used.
Step show_voting_topic(Reader& reader, bool for_owner);

}  // namespace tw::msgbase
