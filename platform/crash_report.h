// A report of the fatal signal that ends the program (a crash, or an abort such as
// glibc's on a damaged heap): the signal's name and the calls that led there, written
// to standard error, after which the signal ends the program as it would have without
// the report (exit status, core file). A club's maintainer then has more to go by
// than "the program went away", whatever the system does with core files.
#pragma once

// Installs the report for SIGSEGV, SIGABRT, SIGBUS, SIGFPE and SIGILL. Call it once,
// early in main().
void InstallCrashReport();
