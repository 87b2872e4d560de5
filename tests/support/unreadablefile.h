#pragma once

// A working file made unreadable for tests, in one of the ways a user's disk
// makes it so, while alive: a folder in the file's place, a read that fails
// with EIO (FailingReads), the file at mode 000, or the working folder or
// its images folder moved elsewhere with a symbolic link to it in its place.
// restore() (or the end of its life) makes it readable again as it was.
//
//     if (const char *why = UnreadableFile::skipped(fault))
//         QSKIP(why);
//     UnreadableFile unreadable(fault, work.filePath("01.tmp"), work.path());

#include "support/failingreads.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <optional>
#include <unistd.h>

class UnreadableFile
{
public:
    enum class Fault {
        FolderInPlace,      // a folder stands where the file was
        ReadError,          // the file opens and every read of it fails with EIO
        NoPermission,       // mode 000 (root reads it all the same)
        LinkedWorkFolder,   // the working folder is a link to the folder moved elsewhere
        LinkedImagesFolder  // the images folder is a link to the folder moved elsewhere
    };

    static QList<Fault> all()
    {
        return {Fault::FolderInPlace, Fault::ReadError, Fault::NoPermission, Fault::LinkedWorkFolder,
                Fault::LinkedImagesFolder};
    }
    // The faults of the file itself (the folders left as they are).
    static QList<Fault> ofTheFile() { return {Fault::FolderInPlace, Fault::ReadError, Fault::NoPermission}; }

    static const char *name(Fault fault)
    {
        switch (fault) {
        case Fault::FolderInPlace: return "a folder in its place";
        case Fault::ReadError: return "read error";
        case Fault::NoPermission: return "mode 000";
        case Fault::LinkedWorkFolder: return "working folder a link";
        case Fault::LinkedImagesFolder: return "images folder a link";
        }
        return "";
    }
    // Why a test of `fault` cannot run here, or nullptr.
    static const char *skipped(Fault fault)
    {
        if (fault == Fault::NoPermission && ::geteuid() == 0)
            return "root reads a file whatever its permissions, so mode 000 makes no read fail";
        return nullptr;
    }
    // The system's reason for a file fault, as messages give it.
    static QString reason(Fault fault)
    {
        switch (fault) {
        case Fault::FolderInPlace: return QStringLiteral("Is a directory");
        case Fault::ReadError: return QStringLiteral("Input/output error");
        case Fault::NoPermission: return QStringLiteral("Permission denied");
        default: return QString();
        }
    }

    // `file` made unreadable; for the link faults, `workFolder` (the folder
    // `file` is in, or the one its images folder is in) is the one replaced.
    UnreadableFile(Fault fault, const QString &file, const QString &workFolder = QString()) : m_fault(fault)
    {
        switch (fault) {
        case Fault::FolderInPlace:
            m_path = file;
            m_bytes = contents(file);
            m_done = QFile::remove(file) && QDir().mkdir(file);
            break;
        case Fault::ReadError:
            m_path = file;
            m_failing.emplace(QFile::encodeName(QFileInfo(file).fileName()));
            m_done = true;
            break;
        case Fault::NoPermission:
            m_path = file;
            m_permissions = QFile::permissions(file);
            m_done = QFile::setPermissions(file, {});
            break;
        case Fault::LinkedWorkFolder:
        case Fault::LinkedImagesFolder:
            m_path = fault == Fault::LinkedWorkFolder ? workFolder : workFolder + QStringLiteral("/images");
            m_target = m_outside.filePath(QFileInfo(m_path).fileName());
            m_done = m_outside.isValid() && QDir().rename(m_path, m_target) && QFile::link(m_target, m_path);
            break;
        }
    }
    UnreadableFile(const UnreadableFile &) = delete;
    UnreadableFile &operator=(const UnreadableFile &) = delete;
    ~UnreadableFile() { restore(); }

    // Whether the fault is in place (check it with QVERIFY).
    bool made() const { return m_done; }
    Fault fault() const { return m_fault; }
    bool isLink() const { return m_fault == Fault::LinkedWorkFolder || m_fault == Fault::LinkedImagesFolder; }
    // The file, or the folder the link stands in for.
    const QString &path() const { return m_path; }
    // Where the link points: the folder moved out of the working folder's way.
    const QString &linkTarget() const { return m_target; }

    // Readable again, as it was; false when that could not be done.
    bool restore()
    {
        if (!m_done)
            return true;
        m_done = false;
        switch (m_fault) {
        case Fault::FolderInPlace: {
            if (!QDir().rmdir(m_path))
                return false;
            QFile f(m_path);
            return f.open(QIODevice::WriteOnly) && f.write(m_bytes) == m_bytes.size();
        }
        case Fault::ReadError: m_failing.reset(); return true;
        case Fault::NoPermission: return QFile::setPermissions(m_path, m_permissions);
        case Fault::LinkedWorkFolder:
        case Fault::LinkedImagesFolder:
            // A folder the program made in the link's place (none should be)
            // is left for the test to see: the link goes only while it is one.
            return QFileInfo(m_path).isSymLink() && QFile::remove(m_path) && QDir().rename(m_target, m_path);
        }
        return false;
    }

private:
    static QByteArray contents(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    Fault m_fault;
    QString m_path;
    QString m_target;
    QByteArray m_bytes;
    QFile::Permissions m_permissions;
    std::optional<FailingReads> m_failing;
    QTemporaryDir m_outside;
    bool m_done = false;
};
