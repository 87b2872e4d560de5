#include "pageoptions/pagecreation.h"

#include "model/files.h"
#include "model/sectionfiles.h"
#include "model/win1252.h"
#include "model/workfolder.h"
#include "pageoptions/pagenaming.h"
#include "pageoptions/pagemaking.h"
#include "site/sitepages.h"
#include "storage/pagetemplate.h"

#include <QFile>

PageCreation::PageCreation(SitePages &pages, PageMaking &making) : m_pages(pages), m_making(making) {}

QList<QByteArray> PageCreation::pageNames() const
{
    QList<QByteArray> names;
    for (int i = 0; i < m_pages.pageCount(); ++i)
        names << m_pages.pageName(i);
    return names;
}

QByteArray PageCreation::shownPageName() const
{
    return pageNames().value(m_pages.shownPageIndex());
}

void PageCreation::showPage(const QByteArray &name)
{
    QString told; // the page switch shows what it has to say
    m_pages.showPage(int(pageNames().indexOf(name)), &told);
}

QString PageCreation::newPageSourcePath() const
{
    return NewPageSourcePath(m_pages.workFolder().workRoot());
}

// ---------------------------------------------------------------------------
// Names

PageCreation::NameCheck PageCreation::checkNewName(const QByteArray &typed) const
{
    NameCheck check{PageNaming::withHtmlSuffix(typed)};
    if (PageNaming::duplicateIndex(pageNames(), check.name) >= 0)
        check.verdict = Verdict::Duplicate;
    else if (!PageNaming::isSafe(check.name))
        check.verdict = Verdict::Unsafe;
    return check;
}

PageCreation::NameCheck PageCreation::checkShownPageName(const QByteArray &typed, bool renaming) const
{
    NameCheck check{PageNaming::withHtmlSuffix(typed)};
    // The page keeps its own name whatever it is; a new name must be safe.
    if (PageNaming::duplicateIndex(pageNames(), check.name, m_pages.shownPageIndex()) >= 0)
        check.verdict = Verdict::Duplicate;
    else if (renaming && check.name != shownPageName() && !PageNaming::isSafe(check.name))
        check.verdict = Verdict::Unsafe;
    return check;
}

// ---------------------------------------------------------------------------
// The new-page source

bool PageCreation::resetNewPageSource(QString *error)
{
    const QString root = m_pages.workFolder().workRoot();
    if (root.isEmpty())
        return true;
    QByteArray blank;
    if (!Files::readAll(BlankPageStorePath(root), &blank)) {
        QFile::remove(newPageSourcePath());
        return true;
    }
    QString why;
    if (Files::writeAtomic(newPageSourcePath(), blank, &why))
        return true;
    // No old template stands in for the blank page: without a source a new
    // page is refused with a message rather than made from the wrong one.
    QFile::remove(newPageSourcePath());
    if (error)
        *error = why;
    return false;
}

bool PageCreation::useTemplate(const QString &path, QString *message)
{
    QString error;
    if (UseTemplateAsNewPageSource(path, newPageSourcePath(), &error))
        return true;
    // The new-page source stays as it was. A file that cannot be read ends
    // the command quietly; one that is no file to read (a pipe, a device, a
    // folder) is named.
    *message = error == TemplateMessages::NotValid || error.endsWith(Files::NotRegularFile) ? error : QString();
    return false;
}

// ---------------------------------------------------------------------------
// Making and renaming

bool PageCreation::create(const QByteArray &name, QString *error)
{
    error->clear();
    const QString failed = QStringLiteral("The new page cannot be created: ");
    QByteArray source;
    QString why;
    if (!Files::readAll(newPageSourcePath(), &source, &why)) {
        *error = failed + why;
        return false;
    }
    // The page shown may have been edited since the dialog opened: its store is
    // written before the page switch replaces its working files.
    if (m_pages.shownPageIndex() >= 0 && !m_pages.saveShownPage(error))
        return false;
    const WorkFolder &work = m_pages.workFolder();
    if (!work.writeFile(FileNames::pageStoreFile(name), source, WorkFolder::OnFailure::Refuse, &why)) {
        *error = failed + why;
        return false;
    }
    work.removeFile(QStringLiteral(".qmt")); // the store of a page without a name
    m_making.clearDesignForNewPage();
    m_making.addPage(name);
    showPage(name);
    return true;
}

bool PageCreation::renameShownPage(const QByteArray &name, QString *error)
{
    error->clear();
    const QByteArray current = shownPageName();
    // The store must hold every change to the page, the settings just written
    // included, before it moves.
    if (!m_pages.saveShownPage(error))
        return false; // the page keeps its name
    if (name == current)
        return true;

    const WorkFolder &work = m_pages.workFolder();
    const QString to = FileNames::pageStoreFile(name);
    QString why;
    QString reason;
    // The rename itself finds a store in the way (one of a name that differs
    // in letter case only may be the page's own, which is no obstacle).
    if (!work.renameFile(FileNames::pageStoreFile(current), to, &why, &reason)) {
        const bool inTheWay = reason.isEmpty() && why.endsWith(QStringLiteral(" is in the way."));
        // A working folder that is not the program's own is named.
        *error = inTheWay ? QStringLiteral("The page cannot be renamed: a page store named ")
                + Win1252::shownInMessage(to) + QStringLiteral(" is in the way.")
            : reason.isEmpty()
            ? QStringLiteral("The page cannot be renamed: ") + why
            : QStringLiteral("The page cannot be renamed to ") + Win1252::shownInMessage(name) + QStringLiteral(".");
        return false;
    }
    m_making.addPage(name);
    m_making.removePage(current);
    showPage(name);
    return true;
}
