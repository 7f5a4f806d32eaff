// A bridge library that lacks every export but ZelMemoryRead: the program must
// report a missing export as a failure status, not crash.
#include <cstdint>

extern "C" __attribute__((visibility("default"))) uint32_t ZelMemoryRead(uint32_t)
{
    return 0x42;
}
