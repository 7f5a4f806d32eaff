// What the tests of the desktop's real-time service use: a bus of the test's own with
// the stand-in service on it (tests/fake_realtime_kit), the rights of an ordinary user
// (the system then refuses real-time priority), and the small helpers they share.
#pragma once

#include "platform/priority.h"
#include "platform/realtime_kit.h"
#include "support/desktop_isolation.h"
#include "support/dies_with_test.h"
#include "support/own_process.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <csignal>
#include <functional>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The limit of each wait for the stand-in, the bus or a grant.
inline constexpr int kWaitLimitMs = 60'000;

inline QString StandInPath()
{
    const QString build = qEnvironmentVariable("KESTRUN_BUILD_DIR");
    return build.isEmpty() ? QString() : build + "/tests/fake_realtime_kit";
}

// The system's real-time and nice rights taken from the calling thread (and the
// threads it starts meanwhile) and the process's limits, as an ordinary user has
// them; given back at the end.
class OrdinaryUserRights {
public:
    OrdinaryUserRights()
    {
        getrlimit(RLIMIT_RTPRIO, &rtprio_);
        getrlimit(RLIMIT_NICE, &nice_);
        const rlimit noRtprio{0, rtprio_.rlim_max};
        const rlimit noNice{0, nice_.rlim_max};
        setrlimit(RLIMIT_RTPRIO, &noRtprio);
        setrlimit(RLIMIT_NICE, &noNice);
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        syscall(SYS_capget, &header_, caps_);
        __user_cap_data_struct without[2] = {caps_[0], caps_[1]};
        without[CAP_TO_INDEX(CAP_SYS_NICE)].effective &= ~CAP_TO_MASK(CAP_SYS_NICE);
        syscall(SYS_capset, &header_, without);
    }
    ~OrdinaryUserRights()
    {
        syscall(SYS_capset, &header_, caps_);
        setrlimit(RLIMIT_RTPRIO, &rtprio_);
        setrlimit(RLIMIT_NICE, &nice_);
    }
    OrdinaryUserRights(const OrdinaryUserRights&) = delete;
    OrdinaryUserRights& operator=(const OrdinaryUserRights&) = delete;

    // Whether the system now refuses real-time priority (a thread of the process
    // asks it as the owner would).
    static bool SystemRefuses()
    {
        bool granted = true;
        std::thread([&] { granted = SetThreadRealTime(kOwnerRealTimePriority); }).join();
        return !granted;
    }

private:
    rlimit rtprio_{};
    rlimit nice_{};
    __user_cap_header_struct header_{};
    __user_cap_data_struct caps_[2]{};
};

inline bool WaitUntil(const std::function<bool()>& done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitLimitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        QThread::msleep(20);
    }
    return true;
}

inline QString ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The thread of this process that has the name (0: none).
inline pid_t ThreadNamed(const QString& name)
{
    for (const QString& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (ReadAll("/proc/self/task/" + task + "/comm").trimmed() == name)
            return pid_t(task.toInt());
    return 0;
}

// A program the test starts and ends, by fork and exec: ThreadSanitizer follows a
// fork (QProcess starts its children in a way it cannot follow, which leaves it blind
// to the test's own locks afterwards). It dies with the test.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { End(); }

    bool Start(const QStringList& command)
    {
        std::vector<QByteArray> words;
        for (const QString& word : command)
            words.push_back(word.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        const pid_t test = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            DieWithTest(test);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        return pid_ > 0;
    }
    // Whether it still runs (a stopped one does).
    bool Running()
    {
        if (pid_ <= 0)
            return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_)
            pid_ = -1;
        return pid_ > 0;
    }
    void Signal(int signal)
    {
        if (pid_ > 0)
            kill(pid_, signal);
    }
    void End()
    {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

// A dbus-daemon of the test's own, and the stand-in service on it when asked. Its
// folder is inside the test program's own, so that a copy of the program that ends
// without its clean-up (InAProcessOfItsOwn) leaves none behind.
class ServiceBus {
public:
    ServiceBus()
    {
        if (!dir_.isValid())
            return;
        const QString socket = dir_.path() + "/bus";
        address_ = "unix:path=" + socket;
        up_ = daemon_.Start({"dbus-daemon", "--session", "--nofork", "--address=" + address_}) &&
              WaitUntil([&] { return QFile::exists(socket) || !daemon_.Running(); }) && daemon_.Running();
    }
    ~ServiceBus()
    {
        SetRealtimeKitBus(QString());
        service_.End();
        daemon_.End();
    }

    bool Up() const { return up_; }
    const QString& Address() const { return address_; }
    QString LogPath() const { return dir_.path() + "/service.log"; }
    QString Log() const { return ReadAll(LogPath()); }

    // Starts the stand-in with the answer (grant, refuse, slow, silent), and its further
    // options (--delay-ms N ...), and waits until it serves; false (with the reason in
    // `why`) when it does not.
    bool Serve(const QString& answer, QString& why, const QStringList& options = {})
    {
        if (!service_.Start(QStringList{StandInPath(), "--address", address_, "--log", LogPath(), "--answer",
                                        answer} +
                            options) ||
            !WaitUntil([&] { return Log().contains("ready") || !service_.Running(); }) ||
            !Log().contains("ready")) {
            why = "the stand-in service did not say it was ready: " + Log();
            return false;
        }
        return true;
    }

    // The bus stops answering, as a hung bus does (its socket still takes connections),
    // and goes on again.
    void Stop() { daemon_.Signal(SIGSTOP); }
    void Resume() { daemon_.Signal(SIGCONT); }

private:
    QTemporaryDir dir_{TestProgramFolder() + "/bus-XXXXXX"};
    QString address_;
    Child daemon_;
    Child service_;
    bool up_ = false;
};

// The process's RLIMIT_RTTIME as the test found it, given back at its end: a hard
// limit lowered for the service would stop a later test's real-time thread.
class RealTimeRunLimitKept {
public:
    RealTimeRunLimitKept() { getrlimit(RLIMIT_RTTIME, &kept_); }
    ~RealTimeRunLimitKept() { setrlimit(RLIMIT_RTTIME, &kept_); }
    RealTimeRunLimitKept(const RealTimeRunLimitKept&) = delete;
    RealTimeRunLimitKept& operator=(const RealTimeRunLimitKept&) = delete;

private:
    rlimit kept_{};
};
