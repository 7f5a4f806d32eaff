// Data races on buffers of ours whose one side is a copy made inside Qt, for the test
// tsan_suppressions (tsan_suppressions_test.sh), which runs each case with and
// without tests/tsan.supp. In each, one thread's accesses and the other's are ordered
// by nothing: the flag a thread waits on is relaxed, which orders nothing.
//
//   core  one thread writes a buffer, another copies it through QByteArray(bytes, n):
//         the read is a C library call made inside Qt Core. Must be reported under
//         the file: no entry ignores Qt Core's C library calls.
//   list  one thread reads a QList's elements through a pointer into its storage,
//         another then appends to the list until Qt Core moves the storage
//         (realloc inside QArrayData::reallocateUnaligned). Must be reported under
//         the file: no entry names the growth of a Qt container.
//   gui   one thread writes a buffer, another copies it through QImage::copy: the
//         read is a C library call made inside Qt Gui, which the file's Qt Gui entry
//         (called_from_lib) ignores. Reported without the file; under the file it is
//         hidden, and the test says so each time it runs.
#include <QByteArray>
#include <QImage>
#include <QList>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

std::atomic<bool> g_done{false};

// Waits for the other thread's g_done, which orders nothing.
void AwaitTheOther()
{
    while (!g_done.load(std::memory_order_relaxed))
        std::this_thread::yield();
}

char g_bytes[64];

int CopiedByQtCore()
{
    std::thread writer([] {
        for (char& c : g_bytes)
            c = 'k';
        g_done.store(true, std::memory_order_relaxed);
    });
    QByteArray copy;
    std::thread reader([&copy] {
        AwaitTheOther();
        copy = QByteArray(g_bytes, int(sizeof g_bytes));
    });
    writer.join();
    reader.join();
    std::printf("copied %lld bytes\n", static_cast<long long>(copy.size()));
    return 0;
}

int GrownByQtCore()
{
    QList<int> list(16, 1);
    // Taken before either thread starts: the reader touches the list's storage only.
    const int* elements = list.constData();
    const qsizetype count = list.size();
    long long sum = 0;
    std::thread reader([elements, count, &sum] {
        for (qsizetype i = 0; i < count; ++i)
            sum += elements[i];
        g_done.store(true, std::memory_order_relaxed);
    });
    std::thread appender([&list] {
        AwaitTheOther();
        for (int i = 0; i < 4096; ++i)
            list.append(i);
    });
    reader.join();
    appender.join();
    std::printf("read %lld, grown to %lld elements\n", sum, static_cast<long long>(list.size()));
    return 0;
}

constexpr int kWidth = 16;
constexpr int kHeight = 4;
alignas(uint32_t) uchar g_pixels[kWidth * kHeight * 4];

int CopiedByQtGui()
{
    std::thread writer([] {
        // Byte by byte: a memset of the whole buffer, which g++ 12 expands inline,
        // went unseen by the sanitizer, and the race with it.
        for (uchar& c : g_pixels)
            c = 0x7f;
        g_done.store(true, std::memory_order_relaxed);
    });
    QImage copy;
    std::thread reader([&copy] {
        AwaitTheOther();
        const QImage view(static_cast<const uchar*>(g_pixels), kWidth, kHeight, QImage::Format_ARGB32);
        copy = view.copy();
    });
    writer.join();
    reader.join();
    std::printf("copied a %dx%d image\n", copy.width(), copy.height());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* which = argc > 1 ? argv[1] : "core";
    if (std::strcmp(which, "core") == 0)
        return CopiedByQtCore();
    if (std::strcmp(which, "list") == 0)
        return GrownByQtCore();
    if (std::strcmp(which, "gui") == 0)
        return CopiedByQtGui();
    std::fprintf(stderr, "usage: %s core|list|gui\n", argv[0]);
    return 2;
}
