#pragma once
// Other users, for tests that play more than one user on this machine (only
// root can become another user: such a test skips, saying so, otherwise).
// The uids are ones no account here has, picked from a high range by the
// test process's id, so that test processes running side by side never share
// one; each has the group of the same number. Nothing is added to the
// machine's user database.

#include <sys/types.h>

namespace testing_support {

bool canPlayOtherUsers();

// The `index`-th unused uid of this process (0, 1, … give different ones).
uid_t unusedUserID(unsigned index);

}  // namespace testing_support
