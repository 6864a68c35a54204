/*
 * Runs a callback in a forked child that exits with the callback's result, then waits and reports
 * how the child ended: its exit code or the signal that killed it, and its pid. The unprivileged
 * variant drops its privileges inside the child before running the callback.
 */
#include "child_process.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace q32::test {
namespace {

ChildEnd waitFor(pid_t pid) {
    ChildEnd end;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    if (WIFEXITED(status)) {
        end.exited = true;
        end.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        end.signal = WTERMSIG(status);
    }
    return end;
}

} // namespace

ChildEnd runInChild(const std::function<int()>& fn) {
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(fn());
    if (pid < 0)
        return {};
    ChildEnd end = waitFor(pid);
    end.pid = pid;
    return end;
}

ChildEnd runAsUnprivilegedUser(const std::function<int()>& fn) {
    return runInChild([&] {
        // Supplementary groups and the gid are dropped before the uid, because after the uid is
        // dropped the process can no longer change them; exit code 125 marks a failed drop.
        if (::setgroups(0, nullptr) != 0 ||
            ::setresgid(kUnprivilegedGroup, kUnprivilegedGroup, kUnprivilegedGroup) != 0 ||
            ::setresuid(kUnprivilegedUser, kUnprivilegedUser, kUnprivilegedUser) != 0)
            return 125;
        return fn();
    });
}

} // namespace q32::test
