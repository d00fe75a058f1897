#pragma once
// The main menu's pieces that other parts of the board use.

#include "users/sysop_password.h"

namespace tw::lifecycle {

using users::sysop_password_check;

}  // namespace tw::lifecycle
