#pragma once

#include <QByteArray>
#include <QString>

// A run's scratch folder in the temporary folder (TMPDIR, else /tmp),
// "Quillmarket-XXXXXX", made anew for the run (this user's only) and thrown
// away at its end.
//
// The temporary folder may let others rename its entries (one without the
// sticky bit, or one of theirs): the folder's name there is not to be
// trusted once the folder is made. So the folder is opened once, as it is
// made (a folder of this user's, empty, never through a link), and held:
// the run reaches it only by that open folder, and its clean-up removes
// what is in it from there, never following a link, and takes the name
// away only while the name still leads to that folder. A folder put in
// its place, or a link to one, is never written to or emptied.
//
// The run holds a lock (flock) on the folder's file "qmtool.lock" for as long
// as the folder lives; the file gets that name only once it is locked, and
// the clean-up removes it after everything else in the folder. So a folder
// of that pattern whose lock file nobody holds is what a run that was killed
// (or whose clean-up was cut short) left: each new scratch folder first
// removes those, and nothing else (a folder of this user of exactly that
// name, with that lock file, never through a link). The run also holds a
// lock on the folder itself from the moment it is made (and makes another
// when that lock is taken already): so a folder without the lock file that
// holds nothing but the lock file not yet named ("qmtool.lock.new"), and
// whose own lock nobody holds, is what a run killed before it named its
// lock file left, and goes too. Any other folder without the lock file (an
// empty one, one of something else) is left alone, and so is everything
// where locks cannot be taken.
class ScratchFolder
{
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    bool isValid() const;
    // The path the run's work takes to the folder: "/proc/self/fd/<n>", the
    // open folder's descriptor. The kernel resolves that name to the folder
    // the run opened, never by the name it was made under, so paths below
    // it (the working folder, the installed data) stay inside the folder
    // whatever is renamed in the temporary folder meanwhile; and the folders
    // and files below are the run's own (the folder is this user's alone),
    // so a last component opened with O_NOFOLLOW (the working folder) is
    // checked as anywhere else.
    QString path() const;
    // Where the folder was made, for messages.
    QString madeAt() const;
    // Why there is no folder, naming the temporary folder.
    QString errorString() const;

    // `message` with the path of each live scratch folder (path()) written
    // as where it was made (madeAt()): the descriptor's name says nothing
    // to whoever reads the message once the run is over.
    static QString namedAsMade(const QString &message);

private:
    bool removeAll(QString *error);

    int m_temporary = -1; // the temporary folder the folder was made in
    int m_folder = -1;
    int m_lock = -1;
    QByteArray m_name; // its name there
    QString m_path;
    QString m_madeAt;
    QString m_error;
};
