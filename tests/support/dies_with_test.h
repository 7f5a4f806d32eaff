// Helper programs a test starts (a bus, a stand-in service, a fake card, a copy of the
// test program) end with the test, however it ends: also when it is killed, and so
// runs no clean-up of its own.
#pragma once

#include <csignal>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

// Called in a child right after fork (only what is safe there): the kernel kills it
// with SIGKILL once the thread of the test that forked it ends. `test` is the test's
// process id taken before the fork: where the test has already ended by the time the
// request is made, the child is an orphan by then and ends itself.
inline void DieWithTest(pid_t test)
{
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != test)
        _exit(126);
}

// fork() for a child that dies with the calling thread of the test (DieWithTest).
inline pid_t ForkDyingWithTest()
{
    const pid_t test = getpid();
    const pid_t child = fork();
    if (child == 0)
        DieWithTest(test);
    return child;
}
