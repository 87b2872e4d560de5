#include "platform/places.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace Places {

QStringList list()
{
    QStringList places{QDir::homePath(), QStringLiteral("/")};
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        const bool media = root.startsWith(QLatin1String("/media/")) || root.startsWith(QLatin1String("/mnt/"))
                           || root.startsWith(QLatin1String("/run/media/"));
        if (volume.isValid() && volume.isReady() && media && !places.contains(root))
            places << root;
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
