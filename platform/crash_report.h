// A report of the fatal signal that ends the program (a crash, or an abort such as
// glibc's on a damaged heap): the signal's name and the calls that led there, written
// to standard error, after which the signal ends the program as it would have without
// the report (exit status, core file). A club's maintainer then has more to go by
// than "the program went away", whatever the system does with core files.
#pragma once

// Installs the report for SIGSEGV, SIGABRT, SIGBUS, SIGFPE and SIGILL, with the
// calling thread's stack for it. Call it once, early in main().
void InstallCrashReport();

// Gives the calling thread its own stack for the report. The report runs on a stack
// of its own so that a stack overflow can still be reported, and such a stack serves
// only the thread that set it: every thread the program starts calls this first
// thing, before its real work (the stack's memory is taken and touched here, never
// while the thread times a race). The stack is given back when the thread ends.
void PrepareCrashReportStack();
