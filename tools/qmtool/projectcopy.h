#pragma once

#include <QByteArray>
#include <QString>

class QFile;

// The whole of an open project file as it was when it was read, in memory
// of the run's own that nobody else can change or cut short: what the page
// stores of a run point into for as long as it lasts. Another program
// saving the project meanwhile changes nothing of it (a mapping of the file
// itself would be cut short under the pages still to be loaded, and the run
// would end with SIGBUS).
//
// The kernel copies the file into a memory file of the run's own, sealed
// against every change, and that is mapped: no page of it is touched before
// a page is loaded, as with a mapping of the file, and no copy goes through
// the run's memory. Where that cannot be done, the file is read into memory.
class ProjectCopy
{
public:
    ProjectCopy() = default;
    ~ProjectCopy();
    ProjectCopy(const ProjectCopy &) = delete;
    ProjectCopy &operator=(const ProjectCopy &) = delete;

    // Why a copy failed.
    enum class Failure {
        None,
        Unread,   // the file could not be read
        NoMemory, // the run has no room for the copy
    };

    // Copies `file` (open for reading, a regular file) from its start to its
    // end. False when it could not be copied: `failure` says why, and
    // `error` gives the system's reason.
    bool read(QFile &file, QString *error, Failure *failure);
    // The bytes, raw over the copy (QByteArray::fromRawData): good for as
    // long as this lives.
    QByteArray bytes() const;

private:
    QByteArray m_read;          // the file read into memory, when not mapped
    void *m_mapped = nullptr;   // the sealed copy, mapped
    qsizetype m_size = 0;
};
