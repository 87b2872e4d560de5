// Project unpacker: any bytes are refused or unpacked in part, never written
// outside the target folder, without a crash or a hang.

#include "storage/projectfile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdint>

namespace {
QTemporaryDir *scratch = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    scratch = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);

    const QString target = scratch->path() + QStringLiteral("/site");
    QDir(target).removeRecursively();
    QDir().mkpath(target);
    QStringList warnings;
    QString error;
    UnpackProject(buffer, target, &warnings, &error);

    // Nothing may appear beside the target folder.
    if (QDir(scratch->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size() != 1)
        __builtin_trap();
    return 0;
}
