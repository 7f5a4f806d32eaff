// A stand-in USB track module for end-to-end races of the installed program: a
// library with the soname of hidapi's hidraw library (libhidapi-hidraw.so.0) and the
// hidapi functions the program calls, loaded in place of the real one through
// LD_LIBRARY_PATH. It offers one device, the module (vendor 0x0925, product 0x7001),
// which sends an input report at every report tick from the moment it is opened and
// takes the program's output reports (module_logic.h). Set in the environment:
//
//   KESTRUN_FAKE_USB_LOG        the log file (ms since the library was loaded; its
//                               first line gives that zero on CLOCK_MONOTONIC)
//   KESTRUN_FAKE_USB_PLAN       lap plans, as the fake PCI card reads them (from each
//                               green light: "lane start_ms lap_ms,...", "green N")
//   KESTRUN_FAKE_USB_LANES      lanes wired, 1 to 8 (default 4)
//   KESTRUN_FAKE_USB_PERIOD_MS  ms between two input reports (default 4)
//   KESTRUN_FAKE_USB_DWELL_MS   ms a car stays on a sensor (default 30)
//   KESTRUN_FAKE_USB_UNPLUG     a file: once it exists the module is pulled out
//                               (looked for at every report tick): every read and
//                               write fails at once, as on unplugging, and the module
//                               is no longer listed
//
// The reports come from a thread of the library's own that sleeps to each tick, at the
// priority of the program's thread that opened the module. A real module goes on
// sending while the program is stopped (SIGSTOP, a debugger), and the system queues
// its reports; this thread stops with the program. So the reports of the ticks it was
// held past are made up at their own ticks, with the sensors as they stood then, by
// whichever comes first after the stop: the thread, or a call of the program's (which
// then finds them queued, the first 64 kept and the rest lost as the system loses
// them).
#include "fake_usb_module/module_logic.h"

#include <QFile>
#include <hidapi/hidapi.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

struct hid_device_ {
    bool open = true;
    bool nonBlocking = false;
};

namespace {

constexpr unsigned short kVendor = 0x0925;
constexpr unsigned short kProduct = 0x7001;
constexpr const char* kPath = "fake-usb-module";

int64_t NowNanos()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

int64_t EnvNumber(const char* name, int64_t fallback)
{
    const char* text = std::getenv(name);
    if (!text || !*text)
        return fallback;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    return *end == '\0' && value > 0 ? value : fallback;
}

// Set as the module is destroyed at exit (a flag with no destructor of its own, so it
// still reads true afterwards): a program that calls in later, as a device closed by a
// static destructor of its own, finds no module, never a destroyed one.
std::atomic<bool> moduleGone{false};

class Module {
public:
    Module()
        : start_(NowNanos()),
          nextTick_(start_),
          periodNs_(EnvNumber("KESTRUN_FAKE_USB_PERIOD_MS", 4) * 1'000'000),
          unplugFile_(std::getenv("KESTRUN_FAKE_USB_UNPLUG") ? std::getenv("KESTRUN_FAKE_USB_UNPLUG")
                                                             : "")
    {
        if (const char* log = std::getenv("KESTRUN_FAKE_USB_LOG"))
            log_ = std::fopen(log, "w");
        CardPlans plans;
        QString error;
        if (const char* plan = std::getenv("KESTRUN_FAKE_USB_PLAN")) {
            QFile file(QFile::decodeName(plan));
            if (!file.open(QIODevice::ReadOnly))
                error = QString("cannot read the plan %1").arg(file.fileName());
            else
                ParseCardPlans(QString::fromUtf8(file.readAll()), plans, error);
        }
        logic_ = std::make_unique<UsbModuleLogic>(
            int(EnvNumber("KESTRUN_FAKE_USB_LANES", 4)), plans,
            EnvNumber("KESTRUN_FAKE_USB_DWELL_MS", 30),
            [this](int64_t at, const QString& line) { Log(at, line); });
        Log(start_, MonotonicZeroLine(start_));
        Log(start_, QString("module: a report every %1 ms").arg(periodNs_ / 1'000'000));
        if (!error.isEmpty())
            Log(start_, "plan: " + error);
        thread_ = std::thread([this] { Run(); });
    }

    ~Module()
    {
        moduleGone.store(true);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        thread_.join();
        if (log_)
            std::fclose(log_);
    }

    // Every entry of the program's: the module's lock, and the call noted.
    std::unique_lock<std::mutex> Enter()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        const int64_t now = NowNanos();
        SendDue(now);
        logic_->Call(now);
        return lock;
    }

    UsbModuleLogic& Logic() { return *logic_; }

    hid_device* OpenDevice()
    {
        auto lock = Enter();
        if (!logic_->Plugged())
            return nullptr;
        ++opened_;
        logic_->SetOpen(true, NowNanos());
        return new hid_device_;
    }

    void CloseDevice(hid_device* device)
    {
        auto lock = Enter();
        if (device->open && --opened_ == 0)
            logic_->SetOpen(false, NowNanos());
        device->open = false;
        reportOrChange_.notify_all();
        lock.unlock();
        delete device;
    }

    int Read(hid_device* device, unsigned char* data, std::size_t length, int timeoutMs)
    {
        auto lock = Enter();
        const auto ready = [&] {
            return !logic_->Plugged() || logic_->ReportWaiting() || !device->open;
        };
        if (timeoutMs < 0)
            reportOrChange_.wait(lock, ready);
        else if (timeoutMs > 0)
            reportOrChange_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
        if (!logic_->Plugged() || !device->open)
            return -1;
        return logic_->Take(data, length, NowNanos());
    }

    int Write(const unsigned char* data, std::size_t length)
    {
        auto lock = Enter();
        if (!logic_->Plugged() || length == 0)
            return -1;
        logic_->Output(data, length, NowNanos());
        return int(length);
    }

private:
    void Log(int64_t at, const QString& line)
    {
        if (!log_)
            return;
        const int64_t us = (at - start_) / 1000;
        std::fprintf(log_, "%lld.%03lld %s\n", static_cast<long long>(us / 1000),
                     static_cast<long long>(us % 1000), line.toUtf8().constData());
        std::fflush(log_);
    }

    // Under the module's lock: the report of every tick due by now, each sent at its
    // own tick (the unplug file looked for once).
    void SendDue(int64_t now)
    {
        if (nextTick_ > now)
            return;
        if (!unplugFile_.empty() && logic_->Plugged() && access(unplugFile_.c_str(), F_OK) == 0)
            logic_->Unplug(now);
        for (; nextTick_ <= now; nextTick_ += periodNs_)
            logic_->Send(nextTick_);
    }

    // The module's reports: one at every tick, the ticks counted from the start.
    void Run()
    {
        for (;;) {
            int64_t tick = 0;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                tick = nextTick_;
            }
            const timespec at{time_t(tick / 1'000'000'000), long(tick % 1'000'000'000)};
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (stop_)
                    return;
                SendDue(NowNanos());
            }
            reportOrChange_.notify_all();
        }
    }

    const int64_t start_;
    int64_t nextTick_;  // the next report's tick (the module's lock)
    const int64_t periodNs_;
    const std::string unplugFile_;
    FILE* log_ = nullptr;
    std::mutex mutex_;
    std::condition_variable reportOrChange_;
    std::unique_ptr<UsbModuleLogic> logic_;
    int opened_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

// The module, made at the first call; nullptr once it is gone.
Module* TheModule()
{
    static Module module;
    return moduleGone.load() ? nullptr : &module;
}

wchar_t* WideCopy(const wchar_t* text)
{
    const std::size_t n = std::wcslen(text) + 1;
    auto* copy = static_cast<wchar_t*>(std::malloc(n * sizeof(wchar_t)));
    if (copy)
        std::wmemcpy(copy, text, n);
    return copy;
}

}  // namespace

#pragma GCC visibility push(default)

int hid_init(void)
{
    return TheModule() ? 0 : -1;
}

int hid_exit(void)
{
    return 0;
}

struct hid_device_info* hid_enumerate(unsigned short vendor_id, unsigned short product_id)
{
    Module* module = TheModule();
    if (!module)
        return nullptr;
    {
        auto lock = module->Enter();
        if (!module->Logic().Plugged())
            return nullptr;
    }
    if ((vendor_id != 0 && vendor_id != kVendor) || (product_id != 0 && product_id != kProduct))
        return nullptr;
    auto* info = static_cast<hid_device_info*>(std::calloc(1, sizeof(hid_device_info)));
    if (!info)
        return nullptr;
    info->path = strdup(kPath);
    info->vendor_id = kVendor;
    info->product_id = kProduct;
    info->serial_number = WideCopy(L"");
    info->release_number = 0x0100;
    info->manufacturer_string = WideCopy(L"Kestrun tests");
    info->product_string = WideCopy(L"Stand-in track module");
    info->interface_number = 0;
    info->bus_type = HID_API_BUS_USB;
    return info;
}

void hid_free_enumeration(struct hid_device_info* devs)
{
    while (devs) {
        hid_device_info* next = devs->next;
        std::free(devs->path);
        std::free(devs->serial_number);
        std::free(devs->manufacturer_string);
        std::free(devs->product_string);
        std::free(devs);
        devs = next;
    }
}

hid_device* hid_open_path(const char* path)
{
    Module* module = TheModule();
    if (!module || !path || std::strcmp(path, kPath) != 0)
        return nullptr;
    return module->OpenDevice();
}

hid_device* hid_open(unsigned short vendor_id, unsigned short product_id, const wchar_t*)
{
    if (vendor_id != kVendor || product_id != kProduct)
        return nullptr;
    return hid_open_path(kPath);
}

void hid_close(hid_device* dev)
{
    if (!dev)
        return;
    if (Module* module = TheModule())
        module->CloseDevice(dev);
    else
        delete dev;  // the module is gone: only the handle is left to free
}

int hid_read_timeout(hid_device* dev, unsigned char* data, size_t length, int milliseconds)
{
    Module* module = TheModule();
    if (!module || !dev || !data)
        return -1;
    return module->Read(dev, data, length, milliseconds);
}

int hid_read(hid_device* dev, unsigned char* data, size_t length)
{
    if (!dev)
        return -1;
    return hid_read_timeout(dev, data, length, dev->nonBlocking ? 0 : -1);
}

int hid_set_nonblocking(hid_device* dev, int nonblock)
{
    if (!dev)
        return -1;
    dev->nonBlocking = nonblock != 0;
    return 0;
}

int hid_write(hid_device* dev, const unsigned char* data, size_t length)
{
    Module* module = TheModule();
    if (!module || !dev || !data || !dev->open)
        return -1;
    return module->Write(data, length);
}

const wchar_t* hid_error(hid_device*)
{
    Module* module = TheModule();
    if (!module)
        return L"the module is gone (the program is ending)";
    auto lock = module->Enter();
    return module->Logic().Plugged() ? L"Success" : L"the module was unplugged";
}

#pragma GCC visibility pop
