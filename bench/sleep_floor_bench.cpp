// The machine's own floor under the board owner's read gaps: a thread that does
// nothing but sleep to absolute times every 0.25 ms (the owner's read period), at the
// priority the owner takes (SCHED_FIFO where the system or the desktop's RealtimeKit
// grants it, else nice -10), and measures how
// late each wake-up comes. A real-time thread preempts every ordinary thread on its
// core, so what is left is what the kernel, or a virtual machine's host, takes from
// it: a stamp of the owner cannot be closer than this.
//
//   sleep_floor_bench [seconds]    (default 30; taskset pins it like the program)
//
// Prints one line (bench/sleep_floor.h): "floor <rt> <wakes> <late over 1 ms> <p99 ms>
// <p99.9 ms> <max ms> <stamp p99.9 ms> <longest gap ms> <gaps over 2 ms> <gaps over
// 5 ms> <seconds>".
#include "platform/priority.h"

#include "sleep_floor.h"


#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    SetProcessPriorityClass(kHighPriorityClass);
    const bool realTime = TakeThreadRealTime(kOwnerRealTimePriority) != PriorityGrant::None;

    SleepFloor floor(seconds + 1);
    const int64_t end = SleepFloor::Now() + int64_t(seconds) * 1'000'000'000;
    floor.Run([end] { return SleepFloor::Now() < end; });
    std::printf("%s\n", floor.Line("floor", realTime ? PolicyName(ThreadPolicy(0)) : "nice").c_str());
    return 0;
}
