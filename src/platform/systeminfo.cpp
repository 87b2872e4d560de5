/*
 * Finds the system information program through a Lookup and starts it. programToStart asks first
 * for the path value, then for a folder holding ProgramFileName, each read through GetKeyValue;
 * StartSysInfo runs the result or returns false.
 */
#include "platform/systeminfo.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace SystemInfo {

std::optional<QByteArray> DesktopLookup::rawText(const QString &key, const QString &valueName) const
{
    // Only the path question is answered; the folder question always gets nothing here.
    if (key != ProgramKey || valueName != PathValue)
        return std::nullopt;
    for (const char *name : {"kinfocenter", "hardinfo2", "hardinfo"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path.toUtf8();
    }
    return std::nullopt;
}

bool GetKeyValue(const Lookup &lookup, const QString &keyName, const QString &valueName, QString *keyVal)
{
    keyVal->clear();
    const std::optional<QByteArray> raw = lookup.rawText(keyName, valueName);
    if (!raw)
        return false;
    // Truncation comes before the NUL check, so only a NUL that ends the first 1024 bytes is
    // dropped.
    QByteArray bytes = raw->left(1024);
    if (bytes.endsWith('\0'))
        bytes.chop(1);
    *keyVal = QString::fromUtf8(bytes);
    return true;
}

QString programToStart(const Lookup &lookup)
{
    QString value;
    // An empty path value falls through to the folder question rather than being returned.
    if (GetKeyValue(lookup, ProgramKey, PathValue, &value) && !value.isEmpty())
        return value;
    if (GetKeyValue(lookup, LocationKey, FolderValue, &value) && !value.isEmpty()) {
        const QString path = QDir(value).filePath(ProgramFileName);
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

bool StartSysInfo(const Lookup &lookup, const Starter &start)
{
    const QString program = programToStart(lookup);
    if (program.isEmpty())
        return false;
    if (start)
        return start(program);
    return QProcess::startDetached(program, {});
}

} // namespace SystemInfo
