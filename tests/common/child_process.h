// Running a piece of a test in a child process: to kill it midway (as a
// crash or a power cut would stop a save), or to run it as an unprivileged
// user while the test itself runs as root.
#pragma once

#include <functional>
#include <sys/types.h>

namespace q32::test {

struct ChildEnd {
    bool exited = false; // ended by _exit with `code`
    int code = -1;
    int signal = 0; // killed by this signal
    pid_t pid = 0;  // the child's process id, which names what it left on disk
};

// Runs fn in a forked child, which ends with fn's result as exit code.
ChildEnd runInChild(const std::function<int()>& fn);

// The user and group a privilege case drops to (nobody on Debian).
constexpr uid_t kUnprivilegedUser = 65534;
constexpr gid_t kUnprivilegedGroup = 65534;

// runInChild as kUnprivilegedUser with no supplementary groups. Only root
// can do this: the caller skips otherwise.
ChildEnd runAsUnprivilegedUser(const std::function<int()>& fn);

} // namespace q32::test
