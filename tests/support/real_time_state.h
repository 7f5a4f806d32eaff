// What a test that raises threads to a real-time class changes for the whole test
// program, kept and given back: the process's RLIMIT_RTTIME (the desktop's real-time
// service has it lowered to its figure before it grants a class, and a real-time
// thread that then runs that long without blocking is killed by the kernel, in any
// later test) and the scheduling class and nice value of the thread that made it
// (the thread the tests run on, which the service may be asked to raise).
#pragma once

#include <cerrno>
#include <sched.h>
#include <string>
#include <sys/resource.h>

struct RealTimeState {
    rlimit rtTime{};
    int policy = SCHED_OTHER;  // with SCHED_RESET_ON_FORK where the thread has it
    int priority = 0;
    int nice = 0;

    // The process's limit and the calling thread's class and nice value.
    static RealTimeState OfThisThread()
    {
        RealTimeState state;
        getrlimit(RLIMIT_RTTIME, &state.rtTime);
        state.policy = sched_getscheduler(0);
        sched_param param{};
        sched_getparam(0, &param);
        state.priority = param.sched_priority;
        errno = 0;
        const int nice = getpriority(PRIO_PROCESS, 0);
        state.nice = errno == 0 ? nice : 0;
        return state;
    }

    // Puts them back for the calling thread. Raising the hard limit again needs
    // CAP_SYS_RESOURCE (root has it); without it the soft limit comes back as far as
    // the hard one allows.
    void GiveBack() const
    {
        if (setrlimit(RLIMIT_RTTIME, &rtTime) != 0) {
            rlimit now{};
            getrlimit(RLIMIT_RTTIME, &now);
            now.rlim_cur = rtTime.rlim_cur == RLIM_INFINITY || rtTime.rlim_cur > now.rlim_max ? now.rlim_max
                                                                                              : rtTime.rlim_cur;
            setrlimit(RLIMIT_RTTIME, &now);
        }
        sched_param param{};
        param.sched_priority = priority;
        sched_setscheduler(0, policy, &param);
        setpriority(PRIO_PROCESS, 0, nice);
    }

    bool operator==(const RealTimeState& other) const
    {
        return rtTime.rlim_cur == other.rtTime.rlim_cur && rtTime.rlim_max == other.rtTime.rlim_max &&
               policy == other.policy && priority == other.priority && nice == other.nice;
    }

    // "RLIMIT_RTTIME 200000/200000 us, class 2 priority 20, nice 0".
    std::string Describe() const
    {
        auto limit = [](rlim_t value) {
            return value == RLIM_INFINITY ? std::string("unlimited") : std::to_string(value);
        };
        return "RLIMIT_RTTIME " + limit(rtTime.rlim_cur) + "/" + limit(rtTime.rlim_max) + " us, class " +
               std::to_string(policy & ~SCHED_RESET_ON_FORK) + " priority " + std::to_string(priority) +
               ", nice " + std::to_string(nice);
    }
};

// Keeps the state as it is at construction and gives it back at the end of the scope,
// on the thread that made it (destroy it after whatever took rights away has given
// them back).
class RealTimeStateKept {
public:
    RealTimeStateKept() : kept_(RealTimeState::OfThisThread()) {}
    ~RealTimeStateKept() { kept_.GiveBack(); }
    RealTimeStateKept(const RealTimeStateKept&) = delete;
    RealTimeStateKept& operator=(const RealTimeStateKept&) = delete;

private:
    RealTimeState kept_;
};
