#pragma once

// Crash tests: work run in a child process that is killed with SIGKILL a
// given time after it starts, as a power cut or a crash would end it.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

namespace testsupport {

enum class ChildEnd { Killed, Finished, Failed, NotStarted };

// Forks, runs `work` in the child (its answer is the child's exit status),
// and kills the child `delay` after it has started; answers how it ended.
inline ChildEnd runKilledAfter(const std::function<bool()> &work, std::chrono::microseconds delay)
{
    int ready[2];
    if (pipe(ready) != 0)
        return ChildEnd::NotStarted;
    const pid_t child = fork();
    if (child < 0)
        return ChildEnd::NotStarted;
    if (child == 0) {
        close(ready[0]);
        (void)!write(ready[1], "r", 1);
        _exit(work() ? 0 : 3);
    }
    close(ready[1]);
    char byte = 0;
    const bool started = read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    if (started)
        std::this_thread::sleep_for(delay);
    ::kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (!started)
        return ChildEnd::NotStarted;
    if (WIFSIGNALED(status))
        return ChildEnd::Killed;
    return WEXITSTATUS(status) == 0 ? ChildEnd::Finished : ChildEnd::Failed;
}

} // namespace testsupport
