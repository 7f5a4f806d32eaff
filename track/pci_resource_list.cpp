#include "track/pci_resource_list.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <charconv>

namespace {
// A resource list has one short line per region (start, end, flags); anything
// longer than this is not one.
constexpr qint64 kMaxListBytes = 4096;

// "0x" followed by 1 to 16 hexadecimal digits.
std::optional<uint64_t> ParseHexField(const QByteArray& field)
{
    if (field.size() < 3 || field.size() > 18 || !field.startsWith("0x"))
        return std::nullopt;
    uint64_t value = 0;
    const char* first = field.constData() + 2;
    const char* last = field.constData() + field.size();
    const auto [end, error] = std::from_chars(first, last, value, 16);
    if (error != std::errc() || end != last)
        return std::nullopt;
    return value;
}
}  // namespace

QString PciSysfsRoot()
{
    const QString root = qEnvironmentVariable("KESTRUN_PCI_SYSFS");
    return root.isEmpty() ? QStringLiteral("/sys/bus/pci/devices") : root;
}

std::optional<uint64_t> PciRegionBusAddress(const ZelDeviceLocation& location, int region)
{
    if (region < 0 || region >= ZEL_REGION_COUNT)
        return std::nullopt;
    // The name becomes part of a path: only a device folder name "DDDD:BB:SS.F".
    const QString name = QString::fromLatin1(
        location.SerialNumber, int(qstrnlen(location.SerialNumber, sizeof location.SerialNumber)));
    static const QRegularExpression deviceName(
        QStringLiteral("^[0-9A-Fa-f]{4}:[0-9A-Fa-f]{2}:[0-9A-Fa-f]{2}\\.[0-7]$"));
    if (!deviceName.match(name).hasMatch())
        return std::nullopt;

    // Only a plain file: a FIFO put in its place would hold the window.
    const QString path = PciSysfsRoot() + '/' + name + "/resource";
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = file.read(kMaxListBytes + 1);
    if (text.size() > kMaxListBytes)
        return std::nullopt;
    const QList<QByteArray> lines = text.split('\n');
    if (region >= lines.size())
        return std::nullopt;
    const QList<QByteArray> fields = lines[region].simplified().split(' ');
    if (fields.size() != 3)
        return std::nullopt;
    const std::optional<uint64_t> start = ParseHexField(fields[0]);
    const std::optional<uint64_t> end = ParseHexField(fields[1]);
    if (!start || !end || !ParseHexField(fields[2]) || *end < *start || (*start == 0 && *end == 0))
        return std::nullopt;
    return start;
}
