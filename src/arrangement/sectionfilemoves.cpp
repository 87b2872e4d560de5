/*
 * Renames section files in a working folder or sets them aside for deletion, recording each step
 * in m_done so that undo can reverse them or finish can make them final. Once a step fails,
 * failed() makes every later rename or remove refuse, so a caller can queue several moves and
 * check once. A caller either calls undo after a failure or finish after success.
 */
#include "arrangement/sectionfilemoves.h"

#include "model/sectionfiles.h"

#include <utility>

SectionFileMoves::SectionFileMoves(const WorkFolder &work) : m_work(work) {}

QStringList SectionFileMoves::slotFiles(int slot)
{
    // renameSlot pairs files by position, so this order must be the same for every slot.
    return {SectionFiles::linkFile(slot),         SectionFiles::imageLinkFile(slot), SectionFiles::anchorFile(slot),
            SectionFiles::altTextFile(slot),      SectionFiles::paragraphFile(slot, 1),
            SectionFiles::paragraphFile(slot, 2), SectionFiles::paragraphFile(slot, 3)};
}

bool SectionFileMoves::rename(const QString &from, const QString &to)
{
    if (failed())
        return false;
    QString why;
    if (!m_work.renameFile(from, to, &why)) {
        m_error = why.isEmpty() ? QStringLiteral("%1 could not be renamed to %2.").arg(from, to) : why;
        return false;
    }
    m_done.append({from, to, false});
    return true;
}

bool SectionFileMoves::remove(const QString &name)
{
    if (failed())
        return false;
    const QString aside = QStringLiteral("deleted-") + name;
    // A leftover of an earlier delete that could not finish belongs to no
    // slot: it makes way.
    m_work.removeFile(aside);
    // The file is renamed, not deleted, so undo can bring it back until finish removes it.
    QString reason;
    if (!m_work.renameFile(name, aside, nullptr, &reason)) {
        // The user deleted a file, not renamed it: the name set aside is ours,
        // and only the system's reason is told.
        m_error = reason.isEmpty() ? QStringLiteral("%1 could not be deleted.").arg(name)
                                   : QStringLiteral("%1 could not be deleted: %2").arg(name, reason);
        return false;
    }
    m_done.append({name, aside, true});
    return true;
}

bool SectionFileMoves::renameSlot(int from, int to)
{
    const QStringList sources = slotFiles(from);
    const QStringList targets = slotFiles(to);
    for (qsizetype k = 0; k < sources.size(); ++k) {
        // On the first failure the loop stops, and the earlier renames stay in m_done for undo.
        if (!rename(sources[k], targets[k]))
            return false;
    }
    return true;
}

bool SectionFileMoves::removeSlot(int slot)
{
    for (const QString &name : slotFiles(slot)) {
        if (!remove(name))
            return false;
    }
    return true;
}

void SectionFileMoves::undo()
{
    bool putBack = true;
    while (!m_done.isEmpty()) {
        // Moves are reversed newest first, so a file renamed twice goes back through each name in
        // turn.
        const Move move = m_done.takeLast();
        QString why;
        // Only the first failed put-back is added to m_error, but every later one is still tried.
        if (!m_work.renameFile(move.to, move.from, &why) && putBack) {
            putBack = false;
            m_error += QStringLiteral("; and %1 could not be put back: %2").arg(move.from, why);
        }
    }
}

void SectionFileMoves::finish()
{
    for (const Move &move : std::as_const(m_done)) {
        // Renamed files keep their new names, and only the set-aside copies are deleted.
        if (move.setAside)
            m_work.removeFile(move.to);
    }
    m_done.clear();
}
