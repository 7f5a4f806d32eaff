#include "support/own_process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A record's first line: the mark, then "file:line (N bytes)"; the message's N bytes
// and a newline follow.
constexpr char kMark[] = "[ FAILED IN ITS OWN PROCESS ] ";

void WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += std::size_t(n);
    }
}

// Parses "file:line (N bytes)"; false where the line is no record's.
bool ParseHeader(const std::string& header, WrittenFailure& failure, std::size_t& bytes)
{
    const std::size_t open = header.rfind(" (");
    const std::string tail = " bytes)";
    if (open == std::string::npos || header.size() < tail.size() ||
        header.compare(header.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    const std::string count = header.substr(open + 2, header.size() - tail.size() - open - 2);
    const std::string place = header.substr(0, open);
    const std::size_t colon = place.rfind(':');
    if (count.empty() || colon == std::string::npos ||
        count.find_first_not_of("0123456789") != std::string::npos)
        return false;
    char* end = nullptr;
    const long line = std::strtol(place.c_str() + colon + 1, &end, 10);
    if (end == place.c_str() + colon + 1 || *end != '\0')
        return false;
    failure.file = place.substr(0, colon);
    failure.line = int(line);
    bytes = std::size_t(std::strtoull(count.c_str(), nullptr, 10));
    return true;
}

// Matches whatever the copy wrote, and keeps it for the test that started it.
class KeepsText : public ::testing::MatcherInterface<const std::string&> {
public:
    KeepsText(std::string* text, bool* kept) : text_(text), kept_(kept) {}
    bool MatchAndExplain(const std::string& text, ::testing::MatchResultListener*) const override
    {
        *text_ = text;
        *kept_ = true;
        return true;
    }
    void DescribeTo(std::ostream* out) const override { *out << "anything (its failures are read afterwards)"; }

private:
    std::string* text_;
    bool* kept_;
};

// The copy's part: the body, its failures written as they are made (also where it then
// dies), and the end without clean-up, its exit code 1 where an assertion failed.
[[noreturn]] void RunAndEnd(const std::function<void()>& body)
{
    const FailuresToStandardError written;
    body();
    std::fflush(nullptr);
    _exit(written.Failed() || ::testing::Test::HasFailure() ? 1 : 0);
}

std::string HowItEnded(int status)
{
    if (WIFEXITED(status))
        return "exited with code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "was ended by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
    return "ended with status " + std::to_string(status);
}

}  // namespace

FailuresToStandardError::FailuresToStandardError()
    : ::testing::ScopedFakeTestPartResultReporter(INTERCEPT_ALL_THREADS, &unused_)
{
}

void FailuresToStandardError::ReportTestPartResult(const ::testing::TestPartResult& result)
{
    if (!result.failed())
        return;
    failed_.store(true);
    const std::string message = result.message();
    const std::string record = kMark + std::string(result.file_name() ? result.file_name() : "") + ":" +
                               std::to_string(result.line_number()) + " (" + std::to_string(message.size()) +
                               " bytes)\n" + message + "\n";
    WriteAll(STDERR_FILENO, record);
}

std::vector<WrittenFailure> TakeWrittenFailures(std::string& text)
{
    std::vector<WrittenFailure> failures;
    std::string rest;
    const std::string mark = kMark;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t at = text.find(mark, from);
        // Only a mark at the start of a line begins a record.
        while (at != std::string::npos && at > 0 && text[at - 1] != '\n')
            at = text.find(mark, at + 1);
        if (at == std::string::npos)
            break;
        const std::size_t headerEnd = text.find('\n', at);
        WrittenFailure failure;
        std::size_t bytes = 0;
        if (headerEnd == std::string::npos ||
            !ParseHeader(text.substr(at + mark.size(), headerEnd - at - mark.size()), failure, bytes)) {
            rest += text.substr(from, at + mark.size() - from);
            from = at + mark.size();
            continue;
        }
        rest += text.substr(from, at - from);
        // A copy that died while it wrote leaves a record cut short: what is there.
        failure.message = text.substr(headerEnd + 1, bytes);
        from = std::min(text.size(), headerEnd + 1 + bytes);
        if (from < text.size() && text[from] == '\n')
            ++from;
        failures.push_back(std::move(failure));
    }
    rest += text.substr(std::min(from, text.size()));
    text = rest;
    return failures;
}

void InAProcessOfItsOwn(const std::function<void()>& body)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // How the copy ended and what it wrote, whatever they are: judged below.
    int status = 0;
    std::string text;
    bool kept = false;
    const auto keepStatus = [&status](int ended) {
        status = ended;
        return true;
    };
    const ::testing::Matcher<const std::string&> keepText(new KeepsText(&text, &kept));
    EXPECT_EXIT(RunAndEnd(body), keepStatus, keepText);
    // (Not kept: the copy returned or threw from the statement, and Google Test has
    // failed the test with what it wrote.)
    if (!kept)
        return;
    const std::vector<WrittenFailure> failures = TakeWrittenFailures(text);
    for (const WrittenFailure& failure : failures)
        ADD_FAILURE_AT(failure.file.empty() ? nullptr : failure.file.c_str(), failure.line)
            << failure.message << "\n(in the test's own process)";
    const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const bool failedAsWritten = WIFEXITED(status) && WEXITSTATUS(status) == 1 && !failures.empty();
    if (clean || (failedAsWritten && text.empty()))
        return;
    ADD_FAILURE() << "the test's own process " << HowItEnded(status)
                  << (failures.empty() ? "" : ", after the failures above")
                  << (text.empty() ? std::string(", and wrote nothing else")
                                   : "; what else it wrote to standard error:\n" + text);
}
