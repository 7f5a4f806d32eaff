// The fake PCI card program: it waits for the green light, plays its crossings on
// lane 1's sensor bit (set again after a channel reset) and logs the outputs; it lives
// until it is stopped, its parent ends, or the program leaves it idle past its time-out.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

QString CardProgram()
{
    const QString build = qEnvironmentVariable("KESTRUN_BUILD_DIR");
    return build.isEmpty() ? QString() : build + "/tests/fake_pci_card";
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Waits up to `ms` for the file to hold `text`.
bool WaitForText(const QString& path, const char* text, int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (!ReadAll(path).contains(text)) {
        if (waited.elapsed() > ms)
            return false;
        QThread::msleep(10);
    }
    return true;
}

// The register file of a card started on `root`, once laid out.
QString WaitForRegisters(const QString& root)
{
    const QString regs = root + "/0000:03:04.0/resource2";
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(regs) && waited.elapsed() < 10000)
        QThread::msleep(5);
    QThread::msleep(50);
    return regs;
}

class RegisterFile {
public:
    explicit RegisterFile(const QString& path)
        : fd_(::open(QFile::encodeName(path).constData(), O_RDWR))
    {
    }
    ~RegisterFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    uint8_t Read(int offset) const
    {
        uint8_t b = 0;
        return pread(fd_, &b, 1, offset) == 1 ? b : 0;
    }
    void Write(int offset, uint8_t value) const { (void)!pwrite(fd_, &value, 1, offset); }

private:
    int fd_;
};

// A card on a simulated sysfs folder of its own, logging into a file beside it.
class FakePciCard : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (program_.isEmpty())
            GTEST_SKIP() << "KESTRUN_BUILD_DIR not set";
    }

    // Starts the card with the options `extra` and waits for its register file.
    QString Start(const QStringList& extra)
    {
        card_.start(program_, QStringList{"--root", root_, "--log", log_} + extra);
        return card_.waitForStarted(5000) ? WaitForRegisters(root_) : QString();
    }

    const QString program_ = CardProgram();
    QTemporaryDir dir_;
    const QString root_ = dir_.filePath("sysfs");
    const QString log_ = dir_.filePath("card.log");
    QProcess card_;
};

TEST_F(FakePciCard, PlaysItsCrossingsFromTheGreenLightAndLogsTheOutputs)
{
    RegisterFile file(Start({"--laps", "2", "--start-ms", "200", "--lap-ms", "700",
                             "--dwell-ms", "250"}));
    ASSERT_TRUE(file.ok());

    file.Write(9, 3);  // the lights test of detection: not the go
    QThread::msleep(300);
    EXPECT_EQ(file.Read(0) & 1, 0);
    file.Write(9, 2);  // green
    int rises = 0;
    bool was = false;
    bool resetDone = false;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 2400) {
        const bool car = file.Read(0) & 1;
        if (car && !was) {
            ++rises;
            if (!resetDone) {
                file.Write(0, 0);  // the program's channel reset of lane 1
                resetDone = true;
                QElapsedTimer again;
                again.start();
                while (!(file.Read(0) & 1) && again.elapsed() < 200)
                    QThread::usleep(200);
                EXPECT_EQ(file.Read(0) & 1, 1) << "set again while the car is there";
            }
        }
        was = car;
    }
    EXPECT_EQ(rises, 3);
    file.Write(9, 1);  // red after the race
    ASSERT_TRUE(WaitForText(log_, "red: done", 10000));
    // It watches on after the race until it is told to stop.
    file.Write(9, 0);
    ASSERT_TRUE(WaitForText(log_, "lights 0", 10000));
    EXPECT_EQ(card_.state(), QProcess::Running);
    card_.terminate();
    ASSERT_TRUE(card_.waitForFinished(10000));
    EXPECT_EQ(card_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(card_.exitCode(), 0);

    QStringList events;
    for (const QByteArray& line : ReadAll(log_).split('\n')) {
        const QString event = QString::fromUtf8(line.mid(line.indexOf(' ') + 1));
        // "blind N ms" notes how long a busy machine kept the card from looking: not
        // the card's own doing.
        if (!line.isEmpty() && !event.startsWith(QLatin1String("blind ")))
            events.append(event);
    }
    EXPECT_EQ(events.join(" | ").toStdString(),
              "lights 3 | lights 2 | green: race zero | crossing start | crossing lap 1 | "
              "crossing lap 2 | lights 1 | red: done | lights 0 | stopped");
}

// A card whose test died ends with it: the shell that started it is killed hard.
TEST_F(FakePciCard, EndsWithTheProcessThatStartedIt)
{
    QProcess shell;
    shell.start("sh", {"-c", "\"$0\" --root \"$1\" --log \"$2\" & wait", program_, root_, log_});
    ASSERT_TRUE(shell.waitForStarted(5000));
    WaitForRegisters(root_);
    shell.kill();
    ASSERT_TRUE(shell.waitForFinished(10000));
    EXPECT_TRUE(WaitForText(log_, "stopped", 10000)) << ReadAll(log_).toStdString();
}

// With a time-out the card ends that long after the program's last write, not
// counting the time before its first.
TEST_F(FakePciCard, TimesOutOnlyAfterTheProgramsFirstWrite)
{
    RegisterFile file(Start({"--timeout-s", "1"}));
    ASSERT_TRUE(file.ok());
    EXPECT_FALSE(card_.waitForFinished(2500)) << "timed out before the program wrote";
    file.Write(9, 3);
    ASSERT_TRUE(card_.waitForFinished(10000));
    EXPECT_EQ(card_.exitCode(), 2);
    const QByteArray log = ReadAll(log_);
    EXPECT_TRUE(log.contains("lights 3\n")) << log.toStdString();
    EXPECT_TRUE(log.contains("timeout: no green light")) << log.toStdString();
}

// A read the FUSE card holds (a stalled bus) holds a program that lives on, a stop and
// a continue (SIGSTOP, SIGCONT) of its own included; a reader killed meanwhile is
// answered at once, as a real card's I/O port would, where the kernel would otherwise
// keep the killed process until the hold's end.
TEST_F(FakePciCard, AnswersAHeldReadAtOnceWhenItsReaderIsKilled)
{
    if (::access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no FUSE here";
    const QString mount = dir_.filePath("card");
    const QString plan = dir_.filePath("plan");
    ASSERT_TRUE(QDir().mkpath(mount));
    {
        QFile f(plan);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("hold 0 600000\n");  // the first read of the sensors after the green light: 10 min
    }
    card_.start(program_, {"--fuse", mount, "--log", log_, "--lanes", "4", "--plan", plan});
    ASSERT_TRUE(card_.waitForStarted(5000));
    QElapsedTimer waited;
    waited.start();
    while (!ReadAll(log_).contains("serving") && card_.state() == QProcess::Running &&
           waited.elapsed() < 60000)
        QThread::msleep(10);
    if (card_.state() != QProcess::Running && card_.exitCode() == 77)
        GTEST_SKIP() << card_.readAllStandardError().toStdString();
    ASSERT_TRUE(ReadAll(log_).contains("serving")) << "the card did not start: "
                                                  << card_.readAllStandardError().toStdString();
    // Ends the card (and, were a reader still held, frees it: the mount goes with the
    // card) however the test ends.
    const auto endCard = [this, &mount] {
        if (card_.state() != QProcess::NotRunning) {
            card_.terminate();  // it unmounts the folder itself
            if (card_.waitForFinished(10000))
                return;
            card_.kill();
            card_.waitForFinished(10000);
        }
        if (card_.exitStatus() == QProcess::CrashExit)
            QProcess::execute("fusermount3", {"-u", "-z", mount});
    };
    struct AtEnd {
        std::function<void()> run;
        ~AtEnd() { run(); }
    } atEnd{endCard};
    const QString regs = WaitForRegisters(mount);
    RegisterFile file(regs);
    ASSERT_TRUE(file.ok());
    file.Write(9, 2);  // green

    QProcess reader;  // reads the sensors: held
    reader.start("dd", {"if=" + regs, "bs=1", "count=1", "status=none"});
    ASSERT_TRUE(reader.waitForStarted(5000));
    ASSERT_TRUE(WaitForText(log_, " hold 600000", 60000)) << ReadAll(log_).toStdString();
    ::kill(pid_t(reader.processId()), SIGSTOP);
    ::kill(pid_t(reader.processId()), SIGCONT);
    EXPECT_FALSE(reader.waitForFinished(1500)) << "a stop and a continue ended the hold";
    EXPECT_FALSE(ReadAll(log_).contains("interrupted")) << ReadAll(log_).toStdString();

    reader.kill();
    EXPECT_TRUE(reader.waitForFinished(60000)) << "the killed reader was held on";
    EXPECT_TRUE(WaitForText(log_, "interrupted: the held read answered", 10000))
        << ReadAll(log_).toStdString();
    // The card serves on.
    EXPECT_EQ(file.Read(9), 2);
    if (reader.state() != QProcess::NotRunning) {
        card_.kill();  // the mount's end frees the reader
        reader.waitForFinished(10000);
    }
}

}  // namespace
