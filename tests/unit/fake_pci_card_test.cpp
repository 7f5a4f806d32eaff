// The fake PCI card program: it waits for the green light, plays its crossings on
// lane 1's sensor bit (set again after a channel reset) and logs the outputs.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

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

TEST(FakePciCard, PlaysItsCrossingsFromTheGreenLightAndLogsTheOutputs)
{
    const QString build = qEnvironmentVariable("KESTRUN_BUILD_DIR");
    if (build.isEmpty())
        GTEST_SKIP() << "KESTRUN_BUILD_DIR not set";
    QTemporaryDir dir;
    const QString root = dir.filePath("sysfs");
    const QString log = dir.filePath("card.log");
    QProcess card;
    card.start(build + "/tests/fake_pci_card",
               {"--root", root, "--log", log, "--laps", "2", "--start-ms", "200", "--lap-ms",
                "700", "--dwell-ms", "250", "--timeout-s", "60"});
    ASSERT_TRUE(card.waitForStarted(5000));
    const QString regs = root + "/0000:03:04.0/resource2";
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(regs) && waited.elapsed() < 10000)
        QThread::msleep(5);
    QThread::msleep(50);
    RegisterFile file(regs);
    ASSERT_TRUE(file.ok());

    file.Write(9, 3);  // the lights test of detection: not the go
    QThread::msleep(300);
    EXPECT_EQ(file.Read(0) & 1, 0);
    file.Write(9, 2);  // green
    int rises = 0;
    bool was = false;
    bool resetDone = false;
    waited.restart();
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
    ASSERT_TRUE(card.waitForFinished(10000));
    EXPECT_EQ(card.exitCode(), 0);

    QFile logFile(log);
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    QStringList events;
    for (const QByteArray& line : logFile.readAll().split('\n')) {
        const QString event = QString::fromUtf8(line.mid(line.indexOf(' ') + 1));
        // "blind N ms" notes how long a busy machine kept the card from looking: not
        // the card's own doing.
        if (!line.isEmpty() && !event.startsWith(QLatin1String("blind ")))
            events.append(event);
    }
    EXPECT_EQ(events.join(" | ").toStdString(),
              "lights 3 | lights 2 | green: race zero | crossing start | crossing lap 1 | "
              "crossing lap 2 | lights 1 | red: done");
}

}  // namespace
