#include "platform/realtime_kit.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QVariant>

#include <algorithm>
#include <mutex>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

namespace {
const char* const kService = "org.freedesktop.RealtimeKit1";
const char* const kPath = "/org/freedesktop/RealtimeKit1";
const char* const kTestBusName = "kestrun-realtime-kit";

// The bus a test put in place of the system bus.
std::mutex g_busMutex;
QString g_busAddress;

QDBusConnection ServiceBus()
{
    std::lock_guard lock(g_busMutex);
    if (g_busAddress.isEmpty())
        return QDBusConnection::systemBus();
    return QDBusConnection::connectToBus(g_busAddress, kTestBusName);
}

// One ask: its calls share the wait.
class Ask {
public:
    Ask() : bus_(ServiceBus()) { started_.start(); }

    bool Connected() const { return bus_.isConnected(); }

    // The method's reply; nothing when the bus, the service or the time failed. A
    // reply that is an error the service sent counts as its answer (refused).
    std::optional<QDBusMessage> Call(const QString& interface, const QString& method,
                                     const QList<QVariant>& arguments)
    {
        const qint64 left = kRealtimeKitWaitMs - started_.elapsed();
        // A timeout of 0 would mean the bus's default of 25 s.
        if (left <= 0 || !bus_.isConnected())
            return std::nullopt;
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, interface, method);
        call.setArguments(arguments);
        QDBusMessage reply = bus_.call(call, QDBus::Block, int(left));
        if (reply.type() == QDBusMessage::ErrorMessage && Unanswered(reply.errorName()))
            return std::nullopt;
        return reply;
    }

    // A figure the service publishes; nothing when it did not answer, and the fallback
    // when it answered without this one (an older service).
    std::optional<qint64> Property(const char* name, qint64 fallback)
    {
        const std::optional<QDBusMessage> reply =
            Call("org.freedesktop.DBus.Properties", "Get", {QString(kService), QString(name)});
        if (!reply)
            return std::nullopt;
        if (reply->type() != QDBusMessage::ReplyMessage || reply->arguments().isEmpty())
            return fallback;
        bool ok = false;
        const qint64 value = qvariant_cast<QDBusVariant>(reply->arguments().first()).variant().toLongLong(&ok);
        return ok ? value : fallback;
    }

private:
    // Errors that say nobody answered, rather than that the service said no.
    static bool Unanswered(const QString& error)
    {
        static const char* const kNoAnswer[] = {
            "org.freedesktop.DBus.Error.NoReply",      "org.freedesktop.DBus.Error.Timeout",
            "org.freedesktop.DBus.Error.TimedOut",     "org.freedesktop.DBus.Error.ServiceUnknown",
            "org.freedesktop.DBus.Error.NameHasNoOwner", "org.freedesktop.DBus.Error.Disconnected",
            "org.freedesktop.DBus.Error.NoServer",     "org.freedesktop.DBus.Error.Spawn.ServiceNotFound",
        };
        return std::any_of(std::begin(kNoAnswer), std::end(kNoAnswer),
                           [&](const char* name) { return error == QLatin1String(name); });
    }

    QDBusConnection bus_;
    QElapsedTimer started_;
};

RealtimeKitAnswer Answer(const std::optional<QDBusMessage>& reply)
{
    if (!reply)
        return RealtimeKitAnswer::Absent;
    return reply->type() == QDBusMessage::ReplyMessage ? RealtimeKitAnswer::Granted
                                                       : RealtimeKitAnswer::Refused;
}

// Lowers the process's RLIMIT_RTTIME to the service's figure, hard and soft, as the
// service requires before it grants a real-time class. False when the system refused.
bool LimitRealTimeRun(qint64 usecMax)
{
    if (usecMax <= 0)
        return false;
    rlimit limit{};
    if (getrlimit(RLIMIT_RTTIME, &limit) != 0)
        return false;
    const rlim_t most = rlim_t(usecMax);
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max <= most)
        return true;
    limit.rlim_max = most;
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_cur, most);
    return setrlimit(RLIMIT_RTTIME, &limit) == 0;
}
}  // namespace

RealtimeKitAnswer AskRealtimeKitRealTime(pid_t thread, int priority)
{
    Ask ask;
    if (!ask.Connected())
        return RealtimeKitAnswer::Absent;
    const std::optional<qint64> usecMax = ask.Property("RTTimeUSecMax", 200'000);
    if (!usecMax)
        return RealtimeKitAnswer::Absent;
    const std::optional<qint64> highest = ask.Property("MaxRealtimePriority", priority);
    if (!highest)
        return RealtimeKitAnswer::Absent;
    if (!LimitRealTimeRun(*usecMax))
        return RealtimeKitAnswer::Refused;
    const quint32 asked = quint32(std::clamp<qint64>(priority, 1, std::max<qint64>(*highest, 1)));
    return Answer(ask.Call(kService, "MakeThreadRealtime",
                           {QVariant::fromValue(quint64(thread)), QVariant::fromValue(asked)}));
}

RealtimeKitAnswer AskRealtimeKitHighPriority(pid_t thread, int nice)
{
    Ask ask;
    if (!ask.Connected())
        return RealtimeKitAnswer::Absent;
    const std::optional<qint64> lowest = ask.Property("MinNiceLevel", nice);
    if (!lowest)
        return RealtimeKitAnswer::Absent;
    const qint32 asked = qint32(std::clamp<qint64>(nice, *lowest, 19));
    return Answer(ask.Call(kService, "MakeThreadHighPriority",
                           {QVariant::fromValue(quint64(thread)), QVariant::fromValue(asked)}));
}

pid_t ThisThreadId()
{
    return gettid();
}

void SetRealtimeKitBus(const QString& address)
{
    std::lock_guard lock(g_busMutex);
    QDBusConnection::disconnectFromBus(kTestBusName);
    g_busAddress = address;
}
