#include "platform/places.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Places {

namespace {

// A field of the mount table with its escapes undone: the kernel writes a
// blank, a tab, a line feed and a backslash in a path as "\040", "\011",
// "\012" and "\134".
QByteArray unescaped(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        if (c == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool octal = true;
            for (const char d : digits)
                octal = octal && d >= '0' && d <= '7';
            if (octal) {
                out += char(digits.toInt(nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += c;
    }
    return out;
}

bool isMedia(const QString &path)
{
    return path.startsWith(QLatin1String("/media/")) || path.startsWith(QLatin1String("/mnt/"))
        || path.startsWith(QLatin1String("/run/media/"));
}

} // namespace

QStringList mediaMounts(const QByteArray &mountTable)
{
    QStringList mounts;
    for (const QByteArray &line : mountTable.split('\n')) {
        // "36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 - ext3 /dev/root rw":
        // the mount point is the fifth field.
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 5)
            continue;
        const QString point = QFile::decodeName(unescaped(fields.at(4)));
        if (isMedia(point) && !mounts.contains(point))
            mounts << point;
    }
    return mounts;
}

QStringList list()
{
    QStringList places{QDir::homePath(), QStringLiteral("/")};
    // The mount table is the kernel's own text: reading it asks no mount.
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (table.open(QIODevice::ReadOnly)) {
        for (const QString &point : mediaMounts(table.readAll()))
            if (!places.contains(point))
                places << point;
    }
    return places;
}

bool holds(const QString &place, const QString &folder)
{
    const QString prefix = place.endsWith(QLatin1Char('/')) ? place : place + QLatin1Char('/');
    return folder == place || folder.startsWith(prefix);
}

QString existingFolder(const QString &path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return QString();
    QString folder = QDir::cleanPath(path);
    while (!QFileInfo(folder).isDir()) {
        const QString up = QFileInfo(folder).path();
        if (up == folder)
            return QString();
        folder = up;
    }
    return folder;
}

QString dialogFolder(const QString &folder)
{
    QString existing = existingFolder(folder);
    if (existing.isEmpty())
        existing = existingFolder(QDir::homePath());
    return existing.isEmpty() ? QDir::rootPath() : existing;
}

} // namespace Places
