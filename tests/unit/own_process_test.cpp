// A test body run in a process of its own (InAProcessOfItsOwn) tells each failed
// assertion in the test's log: its file, line and message, also one made on another
// thread of the body, and also where the process then dies, with the signal that ended
// it. The failing bodies are disabled tests of their own (OwnProcessHelper), run here in
// a copy of this test program, whose log is read; in any other run they skip.
#include "support/dies_with_test.h"
#include "support/own_process.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <ostream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr char kHelperVariable[] = "KESTRUN_OWN_PROCESS_HELPER";

bool RunByTheTest()
{
    return qEnvironmentVariableIsSet(kHelperVariable);
}

TEST(OwnProcessHelper, DISABLED_AnExpectationFails)
{
    if (!RunByTheTest())
        GTEST_SKIP() << "run by OwnProcessFailures";
    InAProcessOfItsOwn([] {
        const int laps = 2 + 2;
        EXPECT_EQ(laps, 5) << "the laps the body counted";
        std::thread([] { ADD_FAILURE() << "a failure on another thread of the body"; }).join();
    });
}

TEST(OwnProcessHelper, DISABLED_AnExpectationFailsThenTheProcessIsKilled)
{
    if (!RunByTheTest())
        GTEST_SKIP() << "run by OwnProcessFailures";
    InAProcessOfItsOwn([] {
        const bool stored = false;
        EXPECT_TRUE(stored) << "the body's check before it was killed";
        std::raise(SIGKILL);
    });
}

// A failure the log must show: the code on its line and its message.
struct ToldFailure {
    const char* code;
    const char* message;
};

struct HelperCase {
    const char* test;  // of OwnProcessHelper, after its DISABLED_
    std::vector<ToldFailure> failures;
    const char* ending;  // what the log says of how the process ended, where it must
};

void PrintTo(const HelperCase& c, std::ostream* out)
{
    *out << c.test;
}

// The source line (1 the first) of the file.
QString SourceLine(const QString& path, int line)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> lines = file.readAll().split('\n');
    return line >= 1 && line <= lines.size() ? QString::fromUtf8(lines[line - 1]) : QString();
}

class OwnProcessFailures : public ::testing::TestWithParam<HelperCase> {};

TEST_P(OwnProcessFailures, EachFailedAssertionIsToldWithItsFileLineAndMessage)
{
    const HelperCase& c = GetParam();
    QProcess copy;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kHelperVariable, "1");
    copy.setProcessEnvironment(env);
    copy.setProcessChannelMode(QProcess::MergedChannels);
    copy.setChildProcessModifier([test = getpid()] { DieWithTest(test); });
    copy.start("/proc/self/exe",
               {QString("--gtest_filter=OwnProcessHelper.DISABLED_") + c.test, "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(copy.waitForFinished(120'000)) << "the copy of the test program did not end within 120 s";
    const QString log = QString::fromUtf8(copy.readAll());
    SCOPED_TRACE(log.toStdString());
    EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(copy.exitCode(), 1);
    EXPECT_TRUE(log.contains(QString("[  FAILED  ] OwnProcessHelper.DISABLED_") + c.test));

    // Each failure's place as the log gives it, "file:line: Failure", by the code there;
    // its text runs to the next place.
    static const QRegularExpression place(R"(^(\S+):(\d+): Failure$)", QRegularExpression::MultilineOption);
    std::map<QString, QString> toldByCode;
    std::vector<QRegularExpressionMatch> places;
    for (auto it = place.globalMatch(log); it.hasNext();)
        places.push_back(it.next());
    for (std::size_t i = 0; i < places.size(); ++i) {
        const qsizetype end = i + 1 < places.size() ? places[i + 1].capturedStart() : log.size();
        const QString code = SourceLine(places[i].captured(1), places[i].captured(2).toInt()).trimmed();
        toldByCode[code] = log.mid(places[i].capturedEnd(), end - places[i].capturedEnd());
    }
    for (const ToldFailure& failure : c.failures) {
        const auto told = std::find_if(toldByCode.begin(), toldByCode.end(),
                                       [&](const auto& entry) { return entry.first.startsWith(failure.code); });
        ASSERT_NE(told, toldByCode.end()) << "no failure told at the line of " << failure.code;
        EXPECT_TRUE(told->second.contains(failure.message)) << failure.code;
    }
    EXPECT_TRUE(log.contains(c.ending));
}

INSTANTIATE_TEST_SUITE_P(
    Helpers, OwnProcessFailures,
    ::testing::Values(
        HelperCase{"AnExpectationFails",
                   {{"EXPECT_EQ(laps, 5)", "the laps the body counted"},
                    {"std::thread([] { ADD_FAILURE()", "a failure on another thread of the body"}},
                   ""},
        HelperCase{"AnExpectationFailsThenTheProcessIsKilled",
                   {{"EXPECT_TRUE(stored)", "the body's check before it was killed"}},
                   "the test's own process was ended by signal 9"}),
    [](const ::testing::TestParamInfo<HelperCase>& info) { return std::string(info.param.test); });

}  // namespace
