// A data race on a buffer of ours whose reading side is a copy made inside Qt Core:
// one thread writes the buffer, another copies it through QByteArray(bytes, n), with
// nothing ordering the two (the flag the reader waits on is relaxed, which orders
// nothing). ThreadSanitizer must report it under tests/tsan.supp: a suppression that
// hid the C library's accesses made from Qt's libraries would hide it (the test
// tsan_suppressions, run by tsan_suppressions_test.sh).
#include <QByteArray>

#include <atomic>
#include <cstdio>
#include <thread>

namespace {
char g_buffer[64];
std::atomic<bool> g_written{false};
}  // namespace

int main()
{
    std::thread writer([] {
        for (char& c : g_buffer)
            c = 'k';
        g_written.store(true, std::memory_order_relaxed);
    });
    QByteArray copy;
    std::thread reader([&copy] {
        while (!g_written.load(std::memory_order_relaxed))
            std::this_thread::yield();
        copy = QByteArray(g_buffer, int(sizeof g_buffer));
    });
    writer.join();
    reader.join();
    std::printf("copied %lld bytes\n", static_cast<long long>(copy.size()));
    return 0;
}
