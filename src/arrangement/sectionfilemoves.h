#pragma once

#include "model/workfolder.h"

#include <QList>
#include <QString>
#include <QStringList>

// The working-file side of an arrangement, done before the page changes:
// renames and deletes of section files, each noted so that a failure can
// put back everything done before it. A delete only sets its file aside
// ("deleted-" and its name, a name of no slot); finish() deletes what was
// set aside once every move has been done. After the first failure nothing
// more is done: undo() puts back what was done, last first, and error()
// names that failure. What the working folder keeps for a file moves with it.
class SectionFileMoves
{
public:
    explicit SectionFileMoves(const WorkFolder &work);

    // The seven section files of a slot, in the order they are handled.
    static QStringList slotFiles(int slot);

    // Renames a file; one that is neither on disk nor kept is skipped. A
    // rename never replaces a file.
    bool rename(const QString &from, const QString &to);
    // Sets a file aside for deletion; a missing file is skipped.
    bool remove(const QString &name);
    // The same for the seven files of a slot.
    bool renameSlot(int from, int to);
    bool removeSlot(int slot);

    bool failed() const { return !m_error.isEmpty(); }
    // The first failure, and anything that could not be put back after it.
    const QString &error() const { return m_error; }

    // Puts back every move done, last first.
    void undo();
    // Deletes the files set aside: the moves stand. A file that cannot be
    // deleted belongs to no slot and goes with the section files at the
    // next page load.
    void finish();

private:
    struct Move
    {
        QString from;
        QString to;
        bool setAside;
    };
    WorkFolder m_work;
    QList<Move> m_done;
    QString m_error;
};
