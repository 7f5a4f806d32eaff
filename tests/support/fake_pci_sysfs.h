// A simulated PCI sysfs folder: one sub-folder per card with the files the bridge
// library reads (vendor, device, config, resource, resource2), the register region
// a plain file. For its lifetime KESTRUN_PCI_SYSFS names it and the bridge library
// is loaded from the build folder (KESTRUN_BUILD_DIR), so the program's own code
// path opens, maps, reads and writes the simulated card.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>

class FakePciSysfs {
public:
    struct Card {
        QString name = "0000:03:04.0"; // domain:bus:slot.function
        uint32_t vendor = 0x10B5;
        uint32_t device = 0x2852;
        uint32_t regionLength = 128;   // region 2, as listed in `resource`
        bool ioRegion = false;         // region 2 an I/O region (else memory)
        uint32_t configBar3 = 0x0301;  // configuration register 0x1C
    };

    FakePciSysfs();
    ~FakePciSysfs();
    FakePciSysfs(const FakePciSysfs&) = delete;
    FakePciSysfs& operator=(const FakePciSysfs&) = delete;

    QString root() const { return dir_.path(); }

    // Lays out a card's folder; its register file holds regionLength zero bytes.
    void addCard(const Card& card);
    void addCard() { addCard(Card{}); }

    // The card's register file (resource2) as stored, and one byte of it set directly.
    QByteArray registers(const QString& name = "0000:03:04.0") const;
    void setRegister(uint32_t offset, uint8_t value, const QString& name = "0000:03:04.0") const;

    // Replaces one of the card's files.
    void writeFile(const QString& name, const QString& file, const QByteArray& bytes) const;

    // Lays out a card's folder under any sysfs root (the fake card program's own
    // folder too); throws std::runtime_error when a file cannot be written.
    static void LayOutCard(const QString& root, const Card& card);

private:
    QTemporaryDir dir_;
    QByteArray oldRoot_;
    bool hadRoot_ = false;
    QString oldFolder_;
};
