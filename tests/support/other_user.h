#pragma once
#include <string>

namespace quillix::testing {

// Another user, as after su or sudo -u: for root, nobody (65534); for any
// other user, that user itself (the tests then take the terminal's node
// away from its owner instead).

// The path of a built program as the other user can run it. For root it is
// a copy in a scratch folder of this process (mode 0755, under /tmp), since
// the checkout may lie in a folder only root may enter, such as root's home
// or one made by mktemp -d. Empty, with the reason in why_not, when the
// other user cannot run even the copy (a /tmp mounted noexec, say).
std::string runnable_by_other_user(const std::string& program, std::string& why_not);

// In a child after fork: becomes the other user; _exit(125) when it cannot.
void become_other_user();

}  // namespace quillix::testing
