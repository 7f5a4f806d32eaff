// A temporary program folder per test, with the data paths and built-in defaults
// pointed at it, and helpers to lay fixture files into it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class TempProgramFolder {
public:
    // Builds the data paths for the folder and assigns every built-in default.
    explicit TempProgramFolder(bool applyDefaults = true);

    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.path() + "/" + name; }

    // Writes a fixture file byte for byte (create any sub-folders first).
    void write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;
    bool exists(const QString& name) const;

private:
    QTemporaryDir dir_;
};
