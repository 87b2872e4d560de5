#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class PageMaking;
class SitePages;

// Making and renaming the pages of the open site: the names they may have, the
// source a new page's store is copied from, and the steps that write the
// stores and bring the page list in step. Behind the Page Options dialog's OK
// (new-page mode), its Close while a rename is pending, and "Create From
// Template". It changes the site only through SitePages and PageMaking.
class PageCreation
{
public:
    enum class Verdict { Usable, Duplicate, Unsafe };
    struct NameCheck
    {
        QByteArray name; // as typed, with ".html" appended where it was missing
        Verdict verdict = Verdict::Usable;
    };

    PageCreation(SitePages &pages, PageMaking &making);

    // A new page's name: refused when a page has it already (letter case
    // ignored) or when it cannot be a file name.
    NameCheck checkNewName(const QByteArray &typed) const;
    // The name in the box when the page shown is closed: refused when another
    // page has it; while `renaming`, a name other than the page's own must be
    // usable as a file name too.
    NameCheck checkShownPageName(const QByteArray &typed, bool renaming) const;

    // The new-page source becomes the installed blank page store again (each
    // load of the dialog does this). When the blank store cannot be read the
    // source is removed: no old template stands in for the blank page. False
    // (and the reason in *error) when the blank page could not be written;
    // the old source is then removed as well.
    bool resetNewPageSource(QString *error = nullptr);
    // The template at `path` becomes the new-page source. False when it does
    // not; *message then holds what to tell the user about a file that is no
    // template, and stays empty for a file that cannot be read or written.
    bool useTemplate(const QString &path, QString *message);

    // Makes the page `name` (checked) from the new-page source and shows it.
    // Its store is written before anything of the page shown is let go: the
    // page shown is saved first, and a store that cannot be written leaves it
    // and its store as they were. False when no page was made; *error then
    // holds the message to show, empty when it has been shown already.
    bool create(const QByteArray &name, QString *error);
    // Gives the page shown the name `name` (checked): its store, saved first so
    // that it holds every change, moves to the new name and the page is shown
    // again under it. False, with *error as for create(), when it keeps its name.
    bool renameShownPage(const QByteArray &name, QString *error);

private:
    QString newPageSourcePath() const;
    QList<QByteArray> pageNames() const;
    QByteArray shownPageName() const;
    // Chooses the entry of that name: the page switch loads it and unloads
    // the Page Options dialog.
    void showPage(const QByteArray &name);

    SitePages &m_pages;
    PageMaking &m_making;
};
