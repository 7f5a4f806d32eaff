#define FUSE_USE_VERSION 31
#include "fake_pci_card/fuse_card.h"

#include "platform/priority.h"
#include "support/fake_pci_sysfs.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fuse.h>
#include <map>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <semaphore.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

int64_t NowNanos()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// The card's log lines, written and flushed by a thread of its own: a write to the log
// file can wait for the disk (a busy machine's dirty pages are written back first),
// and the loop that serves the program's accesses must never wait for it. The loop
// only appends a line under a priority-inheriting lock (the writer holds it just to
// take the lines, and is raised to the loop's priority meanwhile) and posts a
// semaphore, which never waits. Lines reach the file in the order added; all are
// written when the writer is destroyed.
class LogWriter {
public:
    explicit LogWriter(FILE* file) : file_(file)
    {
        pthread_mutexattr_t attr;
        pthread_mutexattr_init(&attr);
        pthread_mutexattr_setprotocol(&attr, PTHREAD_PRIO_INHERIT);
        pthread_mutex_init(&mutex_, &attr);
        pthread_mutexattr_destroy(&attr);
        sem_init(&added_, 0, 0);
        thread_ = std::thread([this] { Run(); });
    }
    ~LogWriter()
    {
        done_.store(true, std::memory_order_release);
        sem_post(&added_);
        thread_.join();
        sem_destroy(&added_);
        pthread_mutex_destroy(&mutex_);
    }
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    void Add(std::string line)
    {
        pthread_mutex_lock(&mutex_);
        lines_.push_back(std::move(line));
        pthread_mutex_unlock(&mutex_);
        sem_post(&added_);
    }

private:
    void Run()
    {
        std::vector<std::string> batch;
        for (;;) {
            while (sem_wait(&added_) != 0 && errno == EINTR) {
            }
            const bool done = done_.load(std::memory_order_acquire);
            pthread_mutex_lock(&mutex_);
            batch.swap(lines_);
            pthread_mutex_unlock(&mutex_);
            for (const std::string& line : batch)
                std::fputs(line.c_str(), file_);
            std::fflush(file_);
            batch.clear();
            if (done)
                return;
        }
    }

    FILE* file_;
    pthread_mutex_t mutex_;
    sem_t added_;
    std::vector<std::string> lines_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// What the mounted folder serves: the card's folder with its files as laid out by
// the shared sysfs builder, held in memory, and the register region's logic.
struct Served {
    std::string card;                          // "/0000:03:04.0"
    std::map<std::string, QByteArray> files;   // "/0000:03:04.0/vendor" -> bytes
    std::string registers;                     // "/0000:03:04.0/resource2"
    std::unique_ptr<CardLogic> logic;
    LogWriter* log = nullptr;
    int64_t start = 0;
};

Served* served = nullptr;
// The card serves one request at a time, in the order the program asked: the loop's
// threads take this lock for each (a held read keeps it, as a stalled bus holds every
// access behind it). The loop has threads to spare only so that the kernel's interrupt
// of a held read is seen while the read is held.
std::mutex serving;
// When the register access before was served (INT64_MIN before the first).
int64_t previousAccess = INT64_MIN;
// The time of the program's last access (0 before its first), for the time-out.
std::atomic<int64_t> lastAccess{0};

void Log(int64_t nanos, const QString& line)
{
    const int64_t us = (nanos - served->start) / 1000;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%lld.%03lld ", static_cast<long long>(us / 1000),
                  static_cast<long long>(us % 1000));
    served->log->Add(stamp + line.toStdString() + "\n");
}

// Whether the thread `tid` of the program is ending: when a process is killed or ends
// (exit_group, a signal's default action), the kernel marks each of its threads with a
// pending SIGKILL, which /proc shows in the thread's SigPnd (or the process's ShdPnd).
// False where it cannot be read.
bool ThreadEnding(pid_t tid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/status", int(tid));
    FILE* status = std::fopen(path, "re");
    if (!status)
        return false;
    bool ending = false;
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "SigPnd:", 7) == 0 || std::strncmp(line, "ShdPnd:", 7) == 0)
            ending = ending || (std::strtoull(line + 7, nullptr, 16) & (1ULL << (SIGKILL - 1)));
    }
    std::fclose(status);
    return ending;
}

// Holds the read served at `now` until `until`, as a board whose bus stalls. A stalled
// board stalls a program that lives on; but the read of a program that is being ended
// is answered at once: the kernel waits for the card's answer to a read it has taken,
// whatever signal came, so a card that held on would keep the ended program's process
// (its windows with it) until the hold's end, which a real card's I/O port never does.
// The kernel interrupts the read for any signal to the reading thread (a SIGSTOP too,
// after which the program goes on), once: libfuse, whose other threads read the
// interrupt from the device, marks the request interrupted. The hold sleeps in steps of
// kHoldLookNs to look for that mark, and then whether the reading thread is ending.
constexpr int64_t kHoldLookNs = 2'000'000;

void HoldRead(int64_t now, int64_t until)
{
    const pid_t reader = fuse_get_context()->pid;
    for (int64_t look = std::min(until, now + kHoldLookNs);; look = std::min(until, look + kHoldLookNs)) {
        const timespec at{time_t(look / 1'000'000'000), long(look % 1'000'000'000)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
        }
        if (look >= until)
            return;
        if (fuse_interrupted() && ThreadEnding(reader)) {
            const int64_t answered = NowNanos();
            Log(answered, QString("interrupted: the held read answered after %1 ms, its thread ending")
                              .arg(double(answered - now) / 1e6, 0, 'f', 1));
            return;
        }
    }
}

void* Init(fuse_conn_info*, fuse_config* cfg)
{
    // No caching anywhere: every read and write of a register reaches the card.
    cfg->direct_io = 1;
    cfg->kernel_cache = 0;
    cfg->attr_timeout = 0;
    cfg->entry_timeout = 0;
    cfg->negative_timeout = 0;
    return nullptr;
}

int GetAttr(const char* path, struct stat* st, fuse_file_info*)
{
    const std::lock_guard<std::mutex> one(serving);
    std::memset(st, 0, sizeof *st);
    const std::string p(path);
    if (p == "/" || p == served->card) {
        st->st_mode = S_IFDIR | 0755;
        st->st_nlink = 2;
        return 0;
    }
    if (p == served->registers) {
        st->st_mode = S_IFREG | 0600;
        st->st_nlink = 1;
        st->st_size = CardLogic::kLength;
        return 0;
    }
    const auto f = served->files.find(p);
    if (f == served->files.end())
        return -ENOENT;
    st->st_mode = S_IFREG | 0644;
    st->st_nlink = 1;
    st->st_size = f->second.size();
    return 0;
}

int ReadDir(const char* path, void* buf, fuse_fill_dir_t fill, off_t, fuse_file_info*,
            fuse_readdir_flags)
{
    const std::lock_guard<std::mutex> one(serving);
    const std::string p(path);
    fill(buf, ".", nullptr, 0, fuse_fill_dir_flags(0));
    fill(buf, "..", nullptr, 0, fuse_fill_dir_flags(0));
    if (p == "/") {
        fill(buf, served->card.c_str() + 1, nullptr, 0, fuse_fill_dir_flags(0));
        return 0;
    }
    if (p != served->card)
        return -ENOENT;
    fill(buf, "resource2", nullptr, 0, fuse_fill_dir_flags(0));
    for (const auto& [name, bytes] : served->files)
        fill(buf, name.c_str() + served->card.size() + 1, nullptr, 0, fuse_fill_dir_flags(0));
    return 0;
}

int Open(const char* path, fuse_file_info* fi)
{
    const std::lock_guard<std::mutex> one(serving);
    const std::string p(path);
    if (p != served->registers && served->files.count(p) == 0)
        return -ENOENT;
    fi->direct_io = 1;
    fi->keep_cache = 0;
    return 0;
}

int Read(const char* path, char* buf, size_t size, off_t offset, fuse_file_info*)
{
    const std::lock_guard<std::mutex> one(serving);
    lastAccess.store(NowNanos(), std::memory_order_relaxed);
    const std::string p(path);
    if (offset < 0)
        return -EINVAL;
    if (p == served->registers) {
        const int64_t now = NowNanos();
        size_t n = 0;
        for (; n < size && offset + off_t(n) < CardLogic::kLength; ++n)
            buf[n] = char(served->logic->Read(int(offset + off_t(n)), now));
        // A stalled read: the byte as it stood, answered only after the hold (or at
        // once where the reading thread is ending: HoldRead).
        if (const int64_t hold = served->logic->TakeHold(now)) {
            HoldRead(now, now + hold);
            previousAccess = NowNanos();
            return int(n);
        }
        previousAccess = now;
        return int(n);
    }
    const auto f = served->files.find(p);
    if (f == served->files.end())
        return -ENOENT;
    const QByteArray& bytes = f->second;
    if (offset >= bytes.size())
        return 0;
    const size_t n = std::min<size_t>(size, size_t(bytes.size() - offset));
    std::memcpy(buf, bytes.constData() + offset, n);
    return int(n);
}

int Write(const char* path, const char* buf, size_t size, off_t offset, fuse_file_info*)
{
    const std::lock_guard<std::mutex> one(serving);
    lastAccess.store(NowNanos(), std::memory_order_relaxed);
    const std::string p(path);
    if (offset < 0)
        return -EINVAL;
    if (p == served->registers) {
        const int64_t now = NowNanos();
        // A channel register takes the write when the board would have; the lights
        // and the rest when served (the program stamps the green light just after
        // its write returns).
        const int64_t channelAt = TakenAt(now, previousAccess);
        // What waited for the access after it (a crossing's first read, the green
        // light) is logged with the time this access was served, not the time a
        // channel takes it: the program read its clock for the read or the green light
        // before it asked for this access, which the card served later still.
        served->logic->Access(now);
        size_t n = 0;
        for (; n < size && offset + off_t(n) < CardLogic::kLength; ++n) {
            const int at = int(offset + off_t(n));
            served->logic->Write(at, uint8_t(buf[n]), at < 8 ? channelAt : now);
        }
        previousAccess = now;
        return n == 0 && size > 0 ? -ENOSPC : int(n);
    }
    const auto f = served->files.find(p);
    if (f == served->files.end())
        return -ENOENT;
    // The configuration registers and the like: plain bytes within their length.
    QByteArray& bytes = f->second;
    if (offset >= bytes.size())
        return -ENOSPC;
    const size_t n = std::min<size_t>(size, size_t(bytes.size() - offset));
    std::memcpy(bytes.data() + offset, buf, n);
    return int(n);
}

int Truncate(const char*, off_t, fuse_file_info*)
{
    return 0;
}

}  // namespace

int ServeFuseCard(const FuseCardOptions& o, FILE* log)
{
    const int probe = ::open("/dev/fuse", O_RDWR);
    if (probe < 0) {
        std::fprintf(stderr, "no FUSE here: /dev/fuse: %s\n", std::strerror(errno));
        return 77;
    }
    ::close(probe);

    // The card's files, laid out by the same builder as the plain-file mode.
    QTemporaryDir layout;
    if (!layout.isValid())
        return 1;
    FakePciSysfs::Card card;
    card.ioRegion = true;
    card.regionLength = CardLogic::kLength;
    try {
        FakePciSysfs::LayOutCard(layout.path(), card);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    Served s;
    s.card = "/" + card.name.toStdString();
    s.registers = s.card + "/resource2";
    LogWriter writer(log);
    s.log = &writer;
    s.start = NowNanos();
    const QDir folder(layout.path() + "/" + card.name);
    for (const QString& name : folder.entryList(QDir::Files)) {
        if (name == "resource2")
            continue;
        QFile f(folder.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            return 1;
        s.files[s.card + "/" + name.toStdString()] = f.readAll();
    }
    s.logic = std::make_unique<CardLogic>(o.lanes, o.plans, o.dwellMs, Log);
    served = &s;
    Log(s.start, MonotonicZeroLine(s.start));

    fuse_operations ops{};
    ops.init = Init;
    ops.getattr = GetAttr;
    ops.readdir = ReadDir;
    ops.open = Open;
    ops.read = Read;
    ops.write = Write;
    ops.truncate = Truncate;

    char arg0[] = "fake_pci_card";
    char* argv[] = {arg0, nullptr};
    fuse_args args = FUSE_ARGS_INIT(1, argv);
    fuse* f = fuse_new(&args, &ops, sizeof ops, nullptr);
    if (!f)
        return 1;
    const QByteArray mountPoint = QFile::encodeName(o.mountPoint);
    if (fuse_mount(f, mountPoint.constData()) != 0) {
        fuse_destroy(f);
        std::fprintf(stderr, "no FUSE here: the mount at %s was refused\n", mountPoint.constData());
        return 77;
    }
    fuse_session* session = fuse_get_session(f);
    fuse_set_signal_handlers(session);
    // The time-out ends the loop as SIGTERM does (the thread touches nothing else):
    // once the program has accessed the card, after that long without an access.
    const int64_t timeoutNs = o.timeoutS * 1'000'000'000;
    if (timeoutNs > 0) {
        std::thread([timeoutNs] {
            for (;;) {
                std::this_thread::sleep_for(std::chrono::seconds(1));
                const int64_t last = lastAccess.load(std::memory_order_relaxed);
                if (last != 0 && NowNanos() - last >= timeoutNs)
                    break;
            }
            ::kill(::getpid(), SIGTERM);
        }).detach();
    }
    // A board answers the bus at once, whatever else the machine runs. The loop serves
    // each access at the real-time priority the program's board owner asks for, where
    // the system grants it, so that a busy machine does not hold the owner's reads in
    // the card's queue (the owner's own schedule is what the tests judge): its threads,
    // started from this one, take this one's priority. They only block on the FUSE
    // device between requests (a held read wakes each kHoldLookNs): they never spin.
    // Refused, they serve at the priority of whoever started the card.
    const bool realTime = SetThreadRealTime(kOwnerRealTimePriority);
    Log(NowNanos(), QString("serving %1 lanes%2").arg(o.lanes).arg(realTime ? " (real-time)" : ""));
    const int result = fuse_loop_mt(f, 0);
    const int64_t last = lastAccess.load(std::memory_order_relaxed);
    const bool timedOut = timeoutNs > 0 && last != 0 && NowNanos() - last >= timeoutNs;
    Log(NowNanos(), timedOut ? "timeout: stopped" : "stopped");
    fuse_remove_signal_handlers(session);
    fuse_unmount(f);
    fuse_destroy(f);
    served = nullptr;
    return result < 0 ? 1 : 0;
}
