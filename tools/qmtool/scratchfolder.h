#pragma once

#include <QString>
#include <QTemporaryDir>

// A run's scratch folder in the temporary folder, "Quillmarket-XXXXXX", made
// anew for the run (this user's only) and thrown away at its end.
// The run holds a lock (flock) on the folder's file "qmtool.lock" for as long
// as the folder lives; the file gets that name only once it is locked. So a
// folder of that pattern whose lock file nobody holds is what a run that was
// killed left: each new scratch folder first removes those, and nothing else
// (a folder of this user of exactly that name, with that lock file, never
// through a link). A folder without the lock file (one being made, or one
// of something else) is left alone, and so is everything where locks cannot
// be taken.
class ScratchFolder
{
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    bool isValid() const;
    QString path() const;
    QString errorString() const;

    // Removes the scratch folders of `temporaryFolder` that runs which were
    // killed left (see above).
    static void removeStale(const QString &temporaryFolder);

private:
    QTemporaryDir m_folder;
    int m_lock = -1;
    QString m_error;
};
