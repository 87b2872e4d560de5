/*
 * Gives the user's WorkRoot and templates folders under the platform's app-local data location,
 * copies the bundled data files into WorkRoot, and writes the version file there.
 */
#include "mainwindow/workrootsetup.h"

#include "model/constants.h"
#include "model/files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace WorkRootSetup {

QString defaultWorkRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/bin");
}

QString defaultTemplateFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/templates");
}

QStringList installData(const QString &workRoot, const QString &resourceFolder)
{
    QStringList failed;
    // Walks the resource folder recursively, taking only files; folders are made on demand below.
    QDirIterator it(resourceFolder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // Strips the folder and its separator, so ":/data/img/a.gif" becomes "img/a.gif" and the
        // target is workRoot + "/img/a.gif".
        const QString relative = source.mid(resourceFolder.size() + 1);
        const QString target = workRoot + QLatin1Char('/') + relative;
        // Existing files are never overwritten, so the user's copies survive later installs.
        if (QFileInfo::exists(target))
            continue;
        QByteArray bytes;
        // A failure in making the folder, reading or writing records the target and goes on with
        // the remaining files.
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !Files::readAll(source, &bytes)
            || !Files::writeAtomic(target, bytes)) {
            failed << target;
            continue;
        }
        // Files from the resource system are read-only; the copies are the user's.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    return failed;
}

bool writeVersionFile(const QString &workRoot, QString *error)
{
    // Replaces the whole file with the version bytes, so an older version is not left behind.
    return Files::writeAtomic(workRoot + QStringLiteral("/version.dat"), ProgramVersion, error);
}

} // namespace WorkRootSetup
