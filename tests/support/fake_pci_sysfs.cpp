/*
 * Lays out simulated cards as plain files in a temporary folder and redirects the process to that
 * folder for as long as the object lives. Every card file is written through WriteCardFile,
 * whether it comes from addCard, writeFile or the static LayOutCard, which needs no object.
 * Register access goes straight to the resource2 file, with no copy held in memory. The
 * environment variable and the bridge folder are process-wide, so objects whose lifetimes overlap
 * must be destroyed in reverse order of construction.
 */
#include "support/fake_pci_sysfs.h"

#include "track/pci_bridge.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace {

QByteArray HexLine(uint64_t start, uint64_t end, uint64_t flags)
{
    auto hex = [](uint64_t v) { return "0x" + QByteArray::number(qulonglong(v), 16).rightJustified(16, '0'); };
    return hex(start) + ' ' + hex(end) + ' ' + hex(flags) + '\n';
}

void PutLe32(QByteArray& bytes, int offset, uint32_t value)
{
    // Lowest byte first whatever the host's byte order: 0x0301 is stored as 01 03 00 00.
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = char((value >> (8 * i)) & 0xFF);
}

} // namespace

FakePciSysfs::FakePciSysfs()
{
    // Checked before anything global changes, because a constructor that throws gets no destructor
    // call to restore it.
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a simulated sysfs folder");
    // Kept apart from the value, since qgetenv returns an empty array both for an unset variable
    // and for an empty one.
    hadRoot_ = qEnvironmentVariableIsSet("KESTRUN_PCI_SYSFS");
    oldRoot_ = qgetenv("KESTRUN_PCI_SYSFS");
    qputenv("KESTRUN_PCI_SYSFS", QFile::encodeName(dir_.path()));
    oldFolder_ = PciBridgeFolder();
    const QString build = qEnvironmentVariable("KESTRUN_BUILD_DIR");
    if (!build.isEmpty())
        SetPciBridgeFolder(build);
}

FakePciSysfs::~FakePciSysfs()
{
    if (hadRoot_)
        qputenv("KESTRUN_PCI_SYSFS", oldRoot_);
    else
        qunsetenv("KESTRUN_PCI_SYSFS");
    SetPciBridgeFolder(oldFolder_);
}

namespace {
void WriteCardFile(const QString& root, const QString& name, const QString& file,
                   const QByteArray& bytes)
{
    const QString folder = root + "/" + name;
    QDir().mkpath(folder);
    QFile f(folder + "/" + file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write simulated sysfs file " + file.toStdString());
}
} // namespace

void FakePciSysfs::writeFile(const QString& name, const QString& file, const QByteArray& bytes) const
{
    WriteCardFile(dir_.path(), name, file, bytes);
}

void FakePciSysfs::addCard(const Card& card)
{
    LayOutCard(dir_.path(), card);
}

void FakePciSysfs::LayOutCard(const QString& root, const Card& card)
{
    auto hexId = [](uint32_t id) { return "0x" + QByteArray::number(id, 16).rightJustified(4, '0') + '\n'; };
    WriteCardFile(root, card.name, "vendor", hexId(card.vendor));
    WriteCardFile(root, card.name, "device", hexId(card.device));

    QByteArray config(256, '\0');
    // Vendor in the low half, device in the high half: 0x10B5 and 0x2852 give 0x285210B5.
    PutLe32(config, 0x00, card.vendor | card.device << 16);
    PutLe32(config, 0x1C, card.configBar3);
    WriteCardFile(root, card.name, "config", config);

    // Region 0 the bridge's own registers, region 2 the card's register block.
    QByteArray resource = HexLine(0xfebff000, 0xfebff07f, 0x40200) + HexLine(0, 0, 0);
    // The end address is inclusive, hence the -1: 128 bytes from 0xe000 end at 0xe07f.
    if (card.ioRegion)
        resource += HexLine(0xe000, 0xe000 + card.regionLength - 1, 0x40101);
    else
        resource += HexLine(0xfebfe000, 0xfebfe000 + card.regionLength - 1, 0x40200);
    for (int i = 3; i < 7; ++i)
        resource += HexLine(0, 0, 0);
    WriteCardFile(root, card.name, "resource", resource);
    WriteCardFile(root, card.name, "resource2", QByteArray(int(card.regionLength), '\0'));
}

QByteArray FakePciSysfs::registers(const QString& name) const
{
    QFile f(dir_.path() + "/" + name + "/resource2");
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void FakePciSysfs::setRegister(uint32_t offset, uint8_t value, const QString& name) const
{
    // ReadWrite does not truncate, so the other registers keep their values.
    QFile f(dir_.path() + "/" + name + "/resource2");
    if (!f.open(QIODevice::ReadWrite) || !f.seek(offset) || f.write(reinterpret_cast<const char*>(&value), 1) != 1)
        throw std::runtime_error("cannot set a simulated register");
}
