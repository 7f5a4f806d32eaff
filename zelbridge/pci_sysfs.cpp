/*
 * Finds PCI devices through the sysfs directory tree, reads and writes their configuration space,
 * and gives byte access to their address regions. ListDevices yields device paths; the other
 * functions build on such a path by appending the attribute file's name. RegionAccess must be
 * opened before use: it picks a region from the parsed resource table, then holds either a file
 * descriptor for I/O ports or a memory mapping, and Read and Write choose between the two.
 * Failures come back as false, zero or an empty list, not as exceptions of this code's own.
 */
#include "pci_sysfs.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace zelpci {

namespace {

constexpr const char* kDefaultRoot = "/sys/bus/pci/devices";

// Size of a PCI configuration space (extended); offsets beyond it are refused.
constexpr uint32_t kConfigSpaceSize = 4096;

// Filesystem type of sysfs (statfs f_type).
constexpr unsigned long kSysfsMagic = 0x62656572;

// Owns one descriptor and closes it on scope exit, so the early returns below need no cleanup.
// Copying is deleted because two owners would close the same number twice. A negative value means
// nothing is held.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Hands the descriptor to the caller, who must then close it; the destructor sees -1 and does
    // nothing.
    int release()
    {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// Retries when a signal interrupts the open. O_CLOEXEC keeps the descriptor from leaking into
// programs started later by exec.
int OpenFile(const std::string& path, int flags)
{
    int fd;
    do
        fd = ::open(path.c_str(), flags | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Repeats pread until count bytes have arrived or the file ends, so a result below count means end
// of file. An error returns -1 even if some bytes were already read.
ssize_t PreadFull(int fd, void* buffer, size_t count, off_t offset)
{
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::pread(fd, static_cast<char*>(buffer) + done, count - done,
                            offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

ssize_t PwriteFull(int fd, const void* buffer, size_t count, off_t offset)
{
    size_t done = 0;
    while (done < count) {
        ssize_t n = ::pwrite(fd, static_cast<const char*>(buffer) + done, count - done,
                             offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as failure too, otherwise the loop could spin forever. The
        // result is therefore either count or -1.
        if (n <= 0)
            return -1;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

// A small text file (sysfs attributes are at most a page).
bool ReadSmallFile(const std::string& path, std::string& text)
{
    Fd fd(OpenFile(path, O_RDONLY));
    if (fd.get() < 0)
        return false;
    char buffer[4096];
    ssize_t n = PreadFull(fd.get(), buffer, sizeof buffer, 0);
    if (n < 0)
        return false;
    text.assign(buffer, static_cast<size_t>(n));
    return true;
}

bool ReadHexFile(const std::string& path, uint32_t& value)
{
    std::string text;
    uint64_t v = 0;
    // Parsing goes through 64 bits so that a number too wide for 32 is refused instead of cut. On
    // failure value keeps its old content.
    if (!ReadSmallFile(path, text) || !ParseHex(text, v) || v > 0xFFFFFFFFu)
        return false;
    value = static_cast<uint32_t>(v);
    return true;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool ParseHexField(const char* first, const char* last, uint32_t& value)
{
    if (first == last)
        return false;
    // The whole field must be consumed: "1f" gives 31, while "1g" stops at the g and is refused.
    auto [ptr, ec] = std::from_chars(first, last, value, 16);
    return ec == std::errc() && ptr == last;
}

} // namespace

std::string SysfsRoot()
{
    const char* root = std::getenv("KESTRUN_PCI_SYSFS");
    // An environment variable that is set but empty counts as unset.
    return (root && *root) ? std::string(root) : std::string(kDefaultRoot);
}

bool ParseHex(const std::string& text, uint64_t& value)
{
    const char* first = text.data();
    const char* last = text.data() + text.size();
    while (first < last && IsBlank(*first))
        ++first;
    while (last > first && IsBlank(last[-1]))
        --last;
    // from_chars does not accept a 0x prefix in base 16, so it is skipped here. A bare "0x" is too
    // short for the skip and then fails, because parsing stops at the x.
    if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X'))
        first += 2;
    if (first == last)
        return false;
    auto [ptr, ec] = std::from_chars(first, last, value, 16);
    return ec == std::errc() && ptr == last;
}

bool ParseLocationName(const std::string& name, uint32_t& bus, uint32_t& slot, uint32_t& function)
{
    // DDDD:BB:SS.F: the domain may be longer than four digits.
    const size_t dot = name.rfind('.');
    const size_t lastColon = name.rfind(':');
    // A colon at position 0 is refused because lastColon - 1 below would wrap around to the
    // largest size_t.
    if (dot == std::string::npos || lastColon == std::string::npos || lastColon == 0 ||
        dot < lastColon)
        return false;
    const size_t busColon = name.rfind(':', lastColon - 1);
    if (busColon == std::string::npos)
        return false;
    const char* s = name.data();
    uint32_t domain = 0;
    // For "0000:03:00.1" the colons are at 4 and 7 and the dot at 10, giving bus 3, slot 0,
    // function 1. The domain is checked but not returned. The outputs count only on true, since a
    // later field can fail after an earlier one was stored.
    return ParseHexField(s, s + busColon, domain) &&
           ParseHexField(s + busColon + 1, s + lastColon, bus) && bus <= 0xFF &&
           ParseHexField(s + lastColon + 1, s + dot, slot) && slot <= 0x1F &&
           ParseHexField(s + dot + 1, s + name.size(), function) && function <= 7;
}

std::vector<Device> ListDevices()
{
    std::vector<Device> devices;
    const std::string root = SysfsRoot();
    DIR* dir = ::opendir(root.c_str());
    if (!dir)
        return devices;
    while (const dirent* entry = ::readdir(dir)) {
        Device d;
        d.name = entry->d_name;
        if (d.name.empty() || d.name[0] == '.' ||
            !ParseLocationName(d.name, d.bus, d.slot, d.function))
            continue;
        d.path = root + "/" + d.name;
        // A device whose IDs cannot be read is left out; the scan goes on with the next entry.
        if (!ReadHexFile(d.path + "/vendor", d.vendor) || !ReadHexFile(d.path + "/device", d.device))
            continue;
        devices.push_back(std::move(d));
    }
    ::closedir(dir);
    // readdir gives no fixed order, so sorting by name keeps the list the same from call to call.
    std::sort(devices.begin(), devices.end(),
              [](const Device& a, const Device& b) { return a.name < b.name; });
    return devices;
}

bool ReadRegions(const std::string& devicePath, std::vector<Region>& regions)
{
    std::string text;
    if (!ReadSmallFile(devicePath + "/resource", text))
        return false;
    regions.clear();
    size_t pos = 0;
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string::npos)
            eol = text.size();
        const std::string line = text.substr(pos, eol - pos);
        pos = eol + 1;
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        // Three numbers separated by blanks.
        uint64_t fields[3] = {};
        size_t at = 0;
        for (int i = 0; i < 3; ++i) {
            const size_t begin = line.find_first_not_of(" \t\r", at);
            if (begin == std::string::npos)
                return false;
            size_t stop = line.find_first_of(" \t\r", begin);
            if (stop == std::string::npos)
                stop = line.size();
            if (!ParseHex(line.substr(begin, stop - begin), fields[i]))
                return false;
            at = stop;
        }
        // Lines of zeros are kept as entries too: RegionAccess::Open uses one index both for this
        // list and for the resourceN file name, so dropping one would shift those after it.
        regions.push_back(Region{fields[0], fields[1], fields[2]});
    }
    return true;
}

bool ReadConfig(const std::string& devicePath, uint32_t offset, uint32_t& value)
{
    // Access is by aligned 32-bit words, so the last valid offset is 4092.
    if (offset % 4 != 0 || offset >= kConfigSpaceSize)
        return false;
    Fd fd(OpenFile(devicePath + "/config", O_RDONLY));
    uint8_t b[4];
    if (fd.get() < 0 || PreadFull(fd.get(), b, 4, offset) != 4)
        return false;
    // Configuration space is little-endian; building the value from bytes gives the same result on
    // any host. Bytes 34 12 78 56 give 0x56781234.
    value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

bool WriteConfig(const std::string& devicePath, uint32_t offset, uint32_t value)
{
    if (offset % 4 != 0 || offset >= kConfigSpaceSize)
        return false;
    Fd fd(OpenFile(devicePath + "/config", O_WRONLY));
    const uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                          uint8_t(value >> 24)};
    return fd.get() >= 0 && PwriteFull(fd.get(), b, 4, offset) == 4;
}

size_t ReadConfigAll(const std::string& devicePath, uint32_t* values, size_t count)
{
    Fd fd(OpenFile(devicePath + "/config", O_RDONLY));
    if (fd.get() < 0)
        return 0;
    std::vector<uint8_t> bytes(count * 4);
    const ssize_t n = PreadFull(fd.get(), bytes.data(), bytes.size(), 0);
    if (n < 0)
        return 0;
    // The file may be shorter than asked: 64 bytes yield 16 values. A trailing partial word is
    // dropped, and entries of values past the returned count stay untouched.
    const size_t whole = static_cast<size_t>(n) / 4;
    for (size_t i = 0; i < whole; ++i) {
        const uint8_t* b = &bytes[i * 4];
        values[i] = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                    uint32_t(b[3]) << 24;
    }
    return whole;
}

bool RegionAccess::Open(const std::string& devicePath, unsigned index, uint64_t minLength)
{
    // Dropping the old region first means that a failed Open leaves the object closed.
    Close();
    std::vector<Region> regions;
    if (!ReadRegions(devicePath, regions) || index >= regions.size())
        return false;
    const Region& region = regions[index];
    const uint64_t length = region.length();
    if (length == 0 || length < minLength || (!region.isIo() && !region.isMemory()))
        return false;
    const std::string file = devicePath + "/resource" + std::to_string(index);
    Fd fd(OpenFile(file, O_RDWR));
    if (fd.get() < 0)
        return false;
    if (region.isIo()) {
        // Port regions are reached by pread and pwrite, so the descriptor must outlive this
        // function. In the memory case below Fd closes it on return, as a mapping stays valid
        // without its descriptor.
        fd_ = fd.release();
        length_ = length;
        return true;
    }
    // Touching a mapped page past the end of the file would kill the program:
    // the file must cover the whole region (sysfs gives it the region's size).
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || st.st_size < 0 || uint64_t(st.st_size) < length ||
        length > SIZE_MAX)
        return false;
    // The kernel maps a device's region from the start of the page that holds it;
    // a region that does not start on a page boundary lies further into the
    // mapping. A plain file (a simulated card) holds the region's bytes from 0.
    uint64_t inPage = 0;
    struct statfs fs {};
    // With 4096-byte pages, a region starting at 0xF0000100 gives inPage 0x100.
    if (::fstatfs(fd.get(), &fs) == 0 && static_cast<unsigned long>(fs.f_type) == kSysfsMagic)
        inPage = region.start & (static_cast<uint64_t>(::sysconf(_SC_PAGESIZE)) - 1);
    void* p = ::mmap(nullptr, static_cast<size_t>(inPage + length), PROT_READ | PROT_WRITE,
                     MAP_SHARED, fd.get(), 0);
    if (p == MAP_FAILED)
        return false;
    // munmap needs the page-aligned start and the full length, so these are kept apart from
    // mapped_, which points at the region's first byte.
    mapping_ = p;
    mappingLength_ = static_cast<size_t>(inPage + length);
    mapped_ = static_cast<volatile uint8_t*>(p) + inPage;
    length_ = length;
    return true;
}

void RegionAccess::Close()
{
    if (mapping_)
        ::munmap(mapping_, mappingLength_);
    if (fd_ >= 0)
        ::close(fd_);
    // Resetting the fields makes a second Close harmless, and length_ 0 makes Read and Write
    // refuse every offset.
    mapping_ = nullptr;
    mappingLength_ = 0;
    mapped_ = nullptr;
    fd_ = -1;
    length_ = 0;
}

bool RegionAccess::Read(uint64_t offset, uint8_t& value) const
{
    if (offset >= length_)
        return false;
    if (mapped_) {
        // The volatile pointer makes each call a real access to the mapping, which the compiler
        // may not merge or drop.
        value = mapped_[offset];
        return true;
    }
    uint8_t b = 0;
    if (fd_ < 0 || PreadFull(fd_, &b, 1, static_cast<off_t>(offset)) != 1)
        return false;
    value = b;
    return true;
}

bool RegionAccess::Write(uint64_t offset, uint8_t value) const
{
    if (offset >= length_)
        return false;
    if (mapped_) {
        mapped_[offset] = value;
        return true;
    }
    return fd_ >= 0 && PwriteFull(fd_, &value, 1, static_cast<off_t>(offset)) == 1;
}

} // namespace zelpci
