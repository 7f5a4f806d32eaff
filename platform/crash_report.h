// A report of the fatal signal that ends the program (a crash, or an abort such as
// glibc's on a damaged heap): the signal's name and the calls that led there, written
// to standard error, after which the signal ends the program as it would have without
// the report (exit status, core file). A club's maintainer then has more to go by
// than "the program went away", whatever the system does with core files.
//
// The report's last act puts the track's lights out: a few bytes written to the
// board's registers, prepared when the board was found (SetCrashStores), by the only
// means a handler of a crash may use: plain stores where the registers are mapped into
// memory, pwrite where they are reached through an open file (the PCI card's I/O
// region through its resource file, the ISA board's ports through /dev/port). The USB
// module is reached only through calls into hidapi, which are not safe in a handler:
// nothing is written to it at a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

// Installs the report for SIGSEGV, SIGABRT, SIGBUS, SIGFPE and SIGILL, with the
// calling thread's stack for it. Call it once, early in main().
void InstallCrashReport();

// Gives the calling thread its own stack for the report. The report runs on a stack
// of its own so that a stack overflow can still be reported, and such a stack serves
// only the thread that set it: every thread the program starts calls this first
// thing, before its real work (the stack's memory is taken and touched here, never
// while the thread times a race). The stack is given back when the thread ends.
void PrepareCrashReportStack();

// A byte stored into a memory-mapped register block at a fatal signal.
struct CrashStore {
    std::size_t offset;
    uint8_t value;
};
inline constexpr std::size_t kMaxCrashStores = 4;

// Sets the bytes the report stores at a fatal signal, after the report is written and
// before the signal ends the program: each value at base + offset, by a plain
// volatile store. The block of `length` bytes must stay mapped until ClearCrashStores
// (the program's end forgets the stores by itself, before anything it loaded is
// unmapped); a store beyond the block, or beyond the first kMaxCrashStores, is
// dropped. Replaces the stores set before.
void SetCrashStores(volatile uint8_t* base, std::size_t length,
                    std::initializer_list<CrashStore> stores);
// The same for registers reached through an open file: each value written by one
// pwrite of a byte at file offset base + offset. The descriptor must stay open until
// ClearCrashStores.
void SetCrashFileStores(int fd, int64_t base, std::size_t length,
                        std::initializer_list<CrashStore> stores);
// No stores at a fatal signal from now on; call it before the block is unmapped or
// the file closed.
void ClearCrashStores();

// Makes the stores set now, at once, on the calling thread; false where none are set.
// Async-signal-safe: an end signal's handler puts the lights out by them too. A board
// that does not answer holds a pwrite (and the caller) until it does.
bool MakeCrashStores();
