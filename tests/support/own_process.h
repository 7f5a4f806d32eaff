// A test body run in a copy of the test program of its own (a death test), and the
// failed assertions of such a copy brought back to the test's own log.
//
// Google Test forwards no event in a death test's copy, so nothing there prints a
// failed assertion, and the test that started the copy shows the copy's standard
// error only where the copy ended other than expected. A copy that writes its failures
// (FailuresToStandardError) puts each on its standard error as it is made, file, line
// and message in a record of its own, so it is there also where the copy then dies;
// InAProcessOfItsOwn reads the records back and reports each as a failure of the test
// at its own file and line.
#pragma once

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

// While it lives, every failed assertion of the process, on any of its threads, is
// written to standard error in a record (one write each) and noted, in place of being
// added to the test's result: Google Test's own Test::HasFailure() then says nothing
// of them, Failed() does.
class FailuresToStandardError : public ::testing::ScopedFakeTestPartResultReporter {
public:
    FailuresToStandardError();
    void ReportTestPartResult(const ::testing::TestPartResult& result) override;
    bool Failed() const { return failed_.load(); }

private:
    ::testing::TestPartResultArray unused_;
    std::atomic<bool> failed_{false};
};

// A failed assertion as a copy wrote it.
struct WrittenFailure {
    std::string file;  // empty where Google Test knew none
    int line = -1;
    std::string message;
};

// The records FailuresToStandardError wrote in `text` (a copy's standard error), in
// the order written, taken out of it: what is left is what else the copy wrote.
std::vector<WrittenFailure> TakeWrittenFailures(std::string& text);

// Runs `body` in a copy of the test program of its own, which runs this test again up
// to here (a death test), for a test that changes what its process cannot take back
// (a real-time ask that the desktop's service answers has the process's hard
// RLIMIT_RTTIME lowered, and only CAP_SYS_RESOURCE raises it again). The copy ends
// without its clean-up once `body` returns (its threads may still wait on a helper);
// its folders are inside this process's, and its helpers die with it.
// Each failed assertion of the body fails the test at its own file and line, with its
// message; a copy that ends otherwise than by the body's return (a signal, an exit of
// its own, a report of a sanitizer's) fails the test with how it ended and what else
// it wrote to standard error.
void InAProcessOfItsOwn(const std::function<void()>& body);
