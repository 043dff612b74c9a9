#pragma once
// Runs a test's checks in a child process: one that may mount a file system of its own, give up
// root's rights (permission bits do not stop root) or hit a file-size limit, without the test
// runner's process sharing any of it.

#include <sys/types.h>

#include <functional>

namespace testsupport {

// The player that tests run as when permission bits must count.
inline constexpr uid_t kPlayer = 65534;

// Runs `body` in a child, as kPlayer with `as_player` when the tests run as root, and fails the
// test if a check in it failed; the child's failures print as usual.
void in_child(bool as_player, const std::function<void()>& body);

}  // namespace testsupport
