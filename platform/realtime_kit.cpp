#include "platform/realtime_kit.h"

#include "platform/priority.h"

#include <QString>

#include <dbus/dbus.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {
const char* const kService = "org.freedesktop.RealtimeKit1";
const char* const kPath = "/org/freedesktop/RealtimeKit1";

using Clock = std::chrono::steady_clock;

// What is left of the program start's budget for waiting on answers.
constexpr int64_t kBudgetNs = int64_t(kRealtimeKitBudgetMs) * 1'000'000;
std::atomic<int64_t> g_budgetLeftNs{kBudgetNs};

// Errors that say nobody answered, rather than that the service said no.
bool Unanswered(const char* error)
{
    static const char* const kNoAnswer[] = {
        DBUS_ERROR_NO_REPLY,       DBUS_ERROR_TIMEOUT,         DBUS_ERROR_TIMED_OUT,
        DBUS_ERROR_SERVICE_UNKNOWN, DBUS_ERROR_NAME_HAS_NO_OWNER, DBUS_ERROR_DISCONNECTED,
        DBUS_ERROR_NO_SERVER,      DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND,
    };
    return error == nullptr || std::any_of(std::begin(kNoAnswer), std::end(kNoAnswer), [&](const char* name) {
               return std::string_view(error) == name;
           });
}

// Of those, the bus's own word that nobody owns the service's name (nor can start it):
// the service is not running, which is not a service that did not answer.
bool NoOwner(const std::string& error)
{
    return error == DBUS_ERROR_SERVICE_UNKNOWN || error == DBUS_ERROR_NAME_HAS_NO_OWNER ||
           error == DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND;
}

// A method call's outcome: the reply, or the service's error, or nothing (no answer).
struct Reply {
    DBusMessage* message = nullptr;  // owned
    bool answered = false;           // false: the bus or the service did not answer
    Reply() = default;
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    ~Reply()
    {
        if (message)
            dbus_message_unref(message);
    }
};

// Lowers the process's hard RLIMIT_RTTIME to the service's figure, as the service
// requires before it grants a real-time class, and keeps the soft limit at the
// kernel's warning well below it (ArmRealTimeRunWarning): a thread that runs too long
// is stepped down at the warning, long before the hard limit would end the program.
// The warning's handler is in place before the service is asked. False when the
// system refused.
bool LimitRealTimeRun(int64_t usecMax)
{
    if (usecMax <= 0)
        return false;
    ArmRealTimeRunWarning();
    rlimit limit{};
    if (getrlimit(RLIMIT_RTTIME, &limit) != 0)
        return false;
    const rlim_t most = rlim_t(usecMax);
    if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max > most) {
        limit.rlim_max = most;
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_cur, most);
        if (setrlimit(RLIMIT_RTTIME, &limit) != 0)
            return false;
    }
    ArmRealTimeRunWarning();
    return true;
}

// The asking thread and its private connection to the bus. It lives as long as the
// program (or, in tests, until another bus is chosen and its ask in hand is done).
class Asker : public std::enable_shared_from_this<Asker> {
public:
    explicit Asker(std::string address) : address_(std::move(address)) {}

    void Start()
    {
        std::thread([self = shared_from_this()] { self->Run(); }).detach();
    }

    // Queues the ask, or answers it at once from what the service said before (the
    // answer to settle it with; Pending: queued).
    RealtimeKitAnswer Post(const RealtimeKitTicket& ask)
    {
        std::lock_guard lock(mutex_);
        if (retired_)
            return RealtimeKitAnswer::Absent;
        const RealtimeKitAnswer known = Remembered(ask->Kind());
        if (known != RealtimeKitAnswer::Pending)
            return known;
        queue_.push_back(ask);
        wake_.notify_one();
        return RealtimeKitAnswer::Pending;
    }

    // No more asks: what is queued is answered Absent; the thread ends after the ask
    // it has in hand.
    void Retire()
    {
        std::deque<RealtimeKitTicket> left;
        {
            std::lock_guard lock(mutex_);
            retired_ = true;
            left.swap(queue_);
            wake_.notify_one();
        }
        for (const RealtimeKitTicket& ask : left)
            ask->Settle(RealtimeKitAnswer::Absent);
    }

private:
    void Run()
    {
        for (;;) {
            RealtimeKitTicket ask;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return retired_ || !queue_.empty(); });
                if (queue_.empty())
                    break;
                ask = queue_.front();
                queue_.pop_front();
            }
            // What the service said while the ask waited its turn holds for it too.
            RealtimeKitAnswer known = RealtimeKitAnswer::Absent;
            if (!ask->Withdrawn()) {
                {
                    std::lock_guard lock(mutex_);
                    known = Remembered(ask->Kind());
                }
                if (known == RealtimeKitAnswer::Pending)
                    known = Serve(*ask);
            }
            ask->Settle(known);
        }
        Close();
    }

    RealtimeKitAnswer Serve(const RealtimeKitAsk& ask)
    {
        noOwner_ = false;
        if (!Connect())
            return Unreached();
        const bool realTime = ask.Kind() == RealtimeKitKind::RealTime;
        std::optional<int64_t> asked;
        if (realTime) {
            const std::optional<int64_t> usecMax = Property("RTTimeUSecMax", 200'000);
            const std::optional<int64_t> highest = usecMax ? Property("MaxRealtimePriority", ask.Value())
                                                           : std::nullopt;
            if (!highest)
                return Unreached();
            if (!LimitRealTimeRun(*usecMax))
                return Remember(RealtimeKitAnswer::Refused, realTime);
            asked = std::clamp<int64_t>(ask.Value(), 1, std::max<int64_t>(*highest, 1));
        } else {
            const std::optional<int64_t> lowest = Property("MinNiceLevel", ask.Value());
            if (!lowest)
                return Unreached();
            asked = std::clamp<int64_t>(ask.Value(), *lowest, 19);
        }
        DBusMessage* call = dbus_message_new_method_call(
            kService, kPath, kService, realTime ? "MakeThreadRealtime" : "MakeThreadHighPriority");
        if (!call)
            return RealtimeKitAnswer::Absent;
        const dbus_uint64_t thread = dbus_uint64_t(ask.Thread());
        const dbus_uint32_t priority = dbus_uint32_t(*asked);
        const dbus_int32_t nice = dbus_int32_t(*asked);
        const bool built = realTime ? dbus_message_append_args(call, DBUS_TYPE_UINT64, &thread, DBUS_TYPE_UINT32,
                                                               &priority, DBUS_TYPE_INVALID)
                                    : dbus_message_append_args(call, DBUS_TYPE_UINT64, &thread, DBUS_TYPE_INT32,
                                                               &nice, DBUS_TYPE_INVALID);
        Reply reply;
        if (built)
            Call(call, reply);
        dbus_message_unref(call);
        if (!reply.answered)
            return Unreached();
        return Remember(reply.message ? RealtimeKitAnswer::Granted : RealtimeKitAnswer::Refused, realTime);
    }

    // An ask that reached no service: the bus said nobody owns its name (or there is no
    // bus to ask), or nobody answered.
    RealtimeKitAnswer Unreached() const
    {
        return noOwner_ ? RealtimeKitAnswer::NotRunning : RealtimeKitAnswer::Absent;
    }

    // What the service said before of this kind of ask (Pending: nothing). Under mutex_.
    RealtimeKitAnswer Remembered(RealtimeKitKind kind) const
    {
        if (busRefused_)
            return RealtimeKitAnswer::NotRunning;
        if ((kind == RealtimeKitKind::RealTime && realTimeRefused_) || (kind == RealtimeKitKind::Nice && niceRefused_))
            return RealtimeKitAnswer::Refused;
        return RealtimeKitAnswer::Pending;
    }

    RealtimeKitAnswer Remember(RealtimeKitAnswer answer, bool realTime)
    {
        if (answer == RealtimeKitAnswer::Refused) {
            std::lock_guard lock(mutex_);
            (realTime ? realTimeRefused_ : niceRefused_) = true;
        }
        return answer;
    }

    // The bus, connected and registered; false when it cannot be had now. A bus that
    // refuses the connection at once is not asked again.
    bool Connect()
    {
        if (bus_ && dbus_connection_get_is_connected(bus_))
            return true;
        Close();
        DBusError error;
        dbus_error_init(&error);
        bus_ = dbus_connection_open_private(address_.c_str(), &error);
        dbus_error_free(&error);
        if (!bus_) {
            std::lock_guard lock(mutex_);
            busRefused_ = true;
            noOwner_ = true;
            return false;
        }
        dbus_connection_set_exit_on_disconnect(bus_, FALSE);
        DBusMessage* hello = dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS,
                                                          DBUS_INTERFACE_DBUS, "Hello");
        Reply reply;
        if (hello) {
            Call(hello, reply);
            dbus_message_unref(hello);
        }
        if (!reply.message) {
            Close();
            return false;
        }
        const char* name = nullptr;
        if (dbus_message_get_args(reply.message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID) && name)
            dbus_bus_set_unique_name(bus_, name);
        return true;
    }

    void Close()
    {
        if (!bus_)
            return;
        dbus_connection_close(bus_);
        dbus_connection_unref(bus_);
        bus_ = nullptr;
    }

    // Sends the call and waits for its reply (kRealtimeKitAnswerMs at most). A
    // connection that did not answer is closed: the next ask connects afresh.
    void Call(DBusMessage* call, Reply& reply)
    {
        DBusError error;
        dbus_error_init(&error);
        reply.message = dbus_connection_send_with_reply_and_block(bus_, call, kRealtimeKitAnswerMs, &error);
        reply.answered = reply.message || !Unanswered(dbus_error_is_set(&error) ? error.name : nullptr);
        if (!reply.answered && dbus_error_is_set(&error) && NoOwner(error.name))
            noOwner_ = true;
        dbus_error_free(&error);
        if (!reply.answered)
            Close();
    }

    // A figure the service publishes; nothing when it did not answer, and the fallback
    // when it answered without this one (an older service).
    std::optional<int64_t> Property(const char* name, int64_t fallback)
    {
        DBusMessage* call = dbus_message_new_method_call(kService, kPath, DBUS_INTERFACE_PROPERTIES, "Get");
        if (!call)
            return std::nullopt;
        const char* interface = kService;
        Reply reply;
        if (dbus_message_append_args(call, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &name,
                                     DBUS_TYPE_INVALID))
            Call(call, reply);
        dbus_message_unref(call);
        if (!reply.answered)
            return std::nullopt;
        DBusMessageIter top;
        if (!reply.message || !dbus_message_iter_init(reply.message, &top) ||
            dbus_message_iter_get_arg_type(&top) != DBUS_TYPE_VARIANT)
            return fallback;
        DBusMessageIter value;
        dbus_message_iter_recurse(&top, &value);
        switch (dbus_message_iter_get_arg_type(&value)) {
        case DBUS_TYPE_INT32:
            return Basic<dbus_int32_t>(value);
        case DBUS_TYPE_UINT32:
            return Basic<dbus_uint32_t>(value);
        case DBUS_TYPE_INT64:
            return Basic<dbus_int64_t>(value);
        case DBUS_TYPE_UINT64:
            return int64_t(std::min<dbus_uint64_t>(Basic<dbus_uint64_t>(value), INT64_MAX));
        default:
            return fallback;
        }
    }

    template <class Number>
    static Number Basic(DBusMessageIter& value)
    {
        Number number{};
        dbus_message_iter_get_basic(&value, &number);
        return number;
    }

    const std::string address_;
    DBusConnection* bus_ = nullptr;  // the asking thread's alone
    bool noOwner_ = false;           // the asking thread's: the ask in hand reached no service

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<RealtimeKitTicket> queue_;
    bool retired_ = false;
    bool busRefused_ = false;
    bool realTimeRefused_ = false;
    bool niceRefused_ = false;
};

std::mutex g_askerMutex;
std::shared_ptr<Asker> g_asker;
std::optional<std::string> g_testAddress;

std::string SystemBusAddress()
{
    const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    return address && *address ? address : "unix:path=/var/run/dbus/system_bus_socket";
}

std::shared_ptr<Asker> CurrentAsker()
{
    std::lock_guard lock(g_askerMutex);
    if (!g_asker) {
        dbus_threads_init_default();
        g_asker = std::make_shared<Asker>(g_testAddress ? *g_testAddress : SystemBusAddress());
        g_asker->Start();
    }
    return g_asker;
}

void RetireAsker()
{
    std::shared_ptr<Asker> old;
    {
        std::lock_guard lock(g_askerMutex);
        old.swap(g_asker);
    }
    if (old)
        old->Retire();
}
}  // namespace

// ---- RealtimeKitAsk ----

RealtimeKitAsk::RealtimeKitAsk(RealtimeKitKind kind, pid_t thread, int value, Answered answered)
    : kind_(kind), thread_(thread), value_(value), answered_(std::move(answered))
{
}

RealtimeKitAnswer RealtimeKitAsk::Answer() const
{
    std::lock_guard lock(mutex_);
    return answer_;
}

RealtimeKitAnswer RealtimeKitAsk::WaitWithinBudget()
{
    std::unique_lock lock(mutex_);
    if (answer_ != RealtimeKitAnswer::Pending)
        return answer_;
    const int64_t left = g_budgetLeftNs.load();
    if (left <= 0)
        return answer_;
    const Clock::time_point start = Clock::now();
    settled_.wait_for(lock, std::chrono::nanoseconds(left), [&] { return answer_ != RealtimeKitAnswer::Pending; });
    const int64_t waited = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
    g_budgetLeftNs.fetch_sub(std::min(waited, left));
    return answer_;
}

RealtimeKitAnswer RealtimeKitAsk::WaitForAnswer()
{
    std::unique_lock lock(mutex_);
    settled_.wait(lock, [&] { return answer_ != RealtimeKitAnswer::Pending; });
    return answer_;
}

void RealtimeKitAsk::Withdraw()
{
    std::lock_guard lock(mutex_);
    withdrawn_ = true;
}

bool RealtimeKitAsk::Withdrawn() const
{
    std::lock_guard lock(mutex_);
    return withdrawn_;
}

void RealtimeKitAsk::Settle(RealtimeKitAnswer answer)
{
    if (answered_)
        answered_(*this, answer);
    std::lock_guard lock(mutex_);
    answer_ = answer;
    settled_.notify_all();
}

// ---- the asks ----

RealtimeKitTicket AskRealtimeKit(RealtimeKitKind kind, pid_t thread, int value, RealtimeKitAsk::Answered answered)
{
    auto ask = std::make_shared<RealtimeKitAsk>(kind, thread, value, std::move(answered));
    const RealtimeKitAnswer now = CurrentAsker()->Post(ask);
    if (now != RealtimeKitAnswer::Pending)
        ask->Settle(now);
    return ask;
}

pid_t ThisThreadId()
{
    return gettid();
}

void SetRealtimeKitBus(const QString& address)
{
    {
        std::lock_guard lock(g_askerMutex);
        if (address.isEmpty())
            g_testAddress.reset();
        else
            g_testAddress = address.toStdString();
    }
    RetireAsker();
}

void ResetRealtimeKit()
{
    RetireAsker();
    g_budgetLeftNs.store(kBudgetNs);
}

int RealtimeKitBudgetSpentMs()
{
    return int((kBudgetNs - std::max<int64_t>(0, g_budgetLeftNs.load())) / 1'000'000);
}
