// A stand-in for the desktop's real-time service (org.freedesktop.RealtimeKit1) on a
// private bus, for the tests of the program's asks:
//
//   fake_realtime_kit --address ADDRESS --log FILE [--answer grant|refuse|slow|silent]
//                     [--delay-ms N] [--rttime-usec-max N] [--max-priority N] [--min-nice N]
//
// It owns the service's name on the bus at ADDRESS (a dbus-daemon of the test's own)
// and serves the service's object, its methods and figures. Each call is logged as one
// line: the method, the thread, the priority, the caller's process and the caller's
// hard RLIMIT_RTTIME (from /proc, "unlimited" or microseconds) at the call, and then
// the answer. "grant" applies the priority to the thread as the real service does
// (SCHED_RR with reset on fork, or the nice value), which needs CAP_SYS_NICE: where
// the system refuses it, the answer is the error the service sends then. "refuse"
// answers AccessDenied; "slow" grants each call --delay-ms late (300 by default);
// "silent" answers nothing at all, its figures neither, for the first --delay-ms after
// it is ready (3000 by default), then grants. It writes "ready" to the log once it
// owns the name, and runs until it is killed.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QFile>
#include <QObject>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sched.h>
#include <sys/resource.h>

namespace {
const char* const kService = "org.freedesktop.RealtimeKit1";

QString Option(const QStringList& args, const QString& name, const QString& fallback)
{
    const int at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
}

// The caller's hard RLIMIT_RTTIME as /proc shows it.
QString HardRtTime(uint pid)
{
    QFile limits(QStringLiteral("/proc/%1/limits").arg(pid));
    if (!limits.open(QIODevice::ReadOnly))
        return "?";
    for (const QByteArray& line : limits.readAll().split('\n'))
        if (line.startsWith("Max realtime timeout")) {
            const QList<QByteArray> words = line.mid(20).simplified().split(' ');
            return words.size() >= 2 ? QString::fromLatin1(words[1]) : "?";
        }
    return "?";
}
}  // namespace

class RealtimeKitStandIn : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.RealtimeKit1")
    Q_PROPERTY(int MaxRealtimePriority READ maxPriority)
    Q_PROPERTY(int MinNiceLevel READ minNice)
    Q_PROPERTY(qlonglong RTTimeUSecMax READ rtTimeMax)

public:
    RealtimeKitStandIn(const QString& answer, int delayMs, const QString& logPath, int maxPriority,
                       int minNice, qlonglong rtTimeMax)
        : answer_(answer), delayMs_(delayMs), log_(logPath), maxPriority_(maxPriority), minNice_(minNice),
          rtTimeMax_(rtTimeMax)
    {
        log_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
    }

    int maxPriority() const { return maxPriority_; }
    int minNice() const { return minNice_; }
    qlonglong rtTimeMax() const { return rtTimeMax_; }

    void Log(const QString& line) { log_.write((line + "\n").toUtf8()); }

public slots:
    void MakeThreadRealtime(qulonglong thread, uint priority)
    {
        Serve("MakeThreadRealtime", thread, int(priority), [=] {
            sched_param param{};
            param.sched_priority = int(priority);
            return sched_setscheduler(pid_t(thread), SCHED_RR | SCHED_RESET_ON_FORK, &param) == 0;
        });
    }
    void MakeThreadHighPriority(qulonglong thread, int priority)
    {
        Serve("MakeThreadHighPriority", thread, priority,
              [=] { return setpriority(PRIO_PROCESS, id_t(thread), priority) == 0; });
    }

private:
    template <class Apply>
    void Serve(const char* method, qulonglong thread, int priority, Apply apply)
    {
        const uint pid = connection().interface()->servicePid(message().service()).value();
        Log(QStringLiteral("%1 thread %2 priority %3 pid %4 rttime %5")
                .arg(method)
                .arg(thread)
                .arg(priority)
                .arg(pid)
                .arg(HardRtTime(pid)));
        setDelayedReply(true);
        const QDBusMessage call = message();
        QDBusConnection bus = connection();
        auto answer = [=, this]() mutable {
            if (answer_ == "refuse") {
                Log("answer refused");
                bus.send(call.createErrorReply("org.freedesktop.DBus.Error.AccessDenied",
                                               "Operation not permitted"));
                return;
            }
            if (!apply()) {
                const int error = errno;
                Log(QStringLiteral("answer failed %1").arg(error));
                bus.send(call.createErrorReply("org.freedesktop.DBus.Error.Failed",
                                               QString::fromLocal8Bit(std::strerror(error))));
                return;
            }
            Log("answer granted");
            bus.send(call.createReply());
        };
        if (answer_ == "slow") {
            QTimer::singleShot(delayMs_, this, answer);
            return;
        }
        answer();
    }

    QString answer_;
    int delayMs_;
    QFile log_;
    int maxPriority_;
    int minNice_;
    qlonglong rtTimeMax_;
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString address = Option(args, "--address", "");
    const QString answer = Option(args, "--answer", "grant");
    const int delayMs = Option(args, "--delay-ms", answer == "silent" ? "3000" : "300").toInt();
    RealtimeKitStandIn service(answer, delayMs, Option(args, "--log", "/dev/null"),
                               Option(args, "--max-priority", "20").toInt(),
                               Option(args, "--min-nice", "-15").toInt(),
                               Option(args, "--rttime-usec-max", "200000").toLongLong());
    QDBusConnection bus = QDBusConnection::connectToBus(address, "realtime-kit");
    if (!bus.isConnected()) {
        std::fprintf(stderr, "fake_realtime_kit: no bus at %s\n", qPrintable(address));
        return 2;
    }
    if (!bus.registerObject("/org/freedesktop/RealtimeKit1", &service,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties) ||
        !bus.registerService(kService)) {
        std::fprintf(stderr, "fake_realtime_kit: cannot serve %s\n", kService);
        return 2;
    }
    service.Log("ready");
    // Silent: the calls wait on the bus, unread, until the silence ends.
    if (answer == "silent")
        QThread::msleep(ulong(delayMs));
    return app.exec();
}

#include "fake_realtime_kit.moc"
