#pragma once
// The message base's lists and menus reached from its menu.

namespace tw::msgbase {

class Visit;

// S and L: the title list from a start number (R there goes on to reading).
void list_titles(Visit& visit);
// K: the caller's own messages with read, kill and edit.
void own_messages_menu(Visit& visit);
// G (and N answered Yes): the subs with new messages, then each of them read from its first new
// message.
void global_newscan(Visit& visit);
// N answered No: the new messages of the current sub.
void this_sub_newscan(Visit& visit);
// *: every sub open to the caller with its size and whether it holds new messages.
void sub_list(Visit& visit);
// A: which subs the global newscan covers.
void newscan_configuration(Visit& visit);
// The sysop's sub-board utility.
void run_sub_utility(Visit& visit);

}  // namespace tw::msgbase
