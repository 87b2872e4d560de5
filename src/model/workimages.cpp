/*
 * Checks a user's folder against the working folder's own images folder, and lists that folder's
 * entries. Both functions reach the folder only through openOwnImagesFolder, so a link in its
 * place is never followed. Each function uses the descriptor for one task and closes it before it
 * returns, so nothing stays open between calls.
 */
#include "model/workimages.h"

#include "model/files.h"
#include "model/win1252.h"
#include "model/workfolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

bool WorkImages::isImagesFolder(const WorkFolder &work, const QString &folder)
{
    // With no message asked for, any failure here (missing, a link or a file in its place, no
    // working folder) simply answers false.
    const int images = work.openOwnImagesFolder(nullptr);
    if (images < 0)
        return false;
    struct stat own, other;
    // stat follows the user's links, while fstat looks at the folder the program opened; matching
    // device and inode mean one folder, however the user's path reached it.
    const bool same = ::fstat(images, &own) == 0 && ::stat(QFile::encodeName(folder).constData(), &other) == 0
        && S_ISDIR(other.st_mode) && own.st_dev == other.st_dev && own.st_ino == other.st_ino;
    ::close(images);
    return same;
}

bool WorkImages::list(const WorkFolder &work, QStringList *files, QStringList *folders, QString *error)
{
    files->clear();
    folders->clear();
    QString why;
    const int images = work.openOwnImagesFolder(&why);
    if (images < 0) {
        // errno still holds the failure of openOwnImagesFolder: a missing images folder is an
        // empty listing, and both lists were already cleared.
        if (errno == ENOENT)
            return true;
        if (error)
            *error = why;
        return false;
    }
    // Names beginning with '.' are left out, and these include "." and "..". Entries that are
    // neither regular files nor folders, such as links and pipes, are dropped.
    const int code = Files::readEntries(
        images, Files::EntryTypes::LookUpTypes, [](const QByteArray &name) { return !name.startsWith('.'); },
        [&](const QByteArray &name, unsigned char type) {
            if (type == DT_REG)
                *files << QFile::decodeName(name);
            else if (type == DT_DIR)
                *folders << QFile::decodeName(name);
        });
    ::close(images);
    // A nonzero code is an error number, and the lists are emptied so that a half-read folder is
    // never handed back.
    if (code) {
        files->clear();
        folders->clear();
        if (error)
            *error = QStringLiteral("The folder %1 cannot be read: %2")
                         .arg(Win1252::shownInMessage(QDir::toNativeSeparators(work.imagesPath())), qt_error_string(code));
        return false;
    }
    return true;
}
