#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <deque>
#include <optional>

struct ProgramState;
class SitePages;
class WorkFolder;
struct WorkFiles;

// How one page of a run came out.
struct WrittenPage
{
    bool ok = false; // the page and every picture it needs are in the folder chosen
    QString error;   // why not
    QStringList unwrittenPictures; // the pictures it needs that could not be written (their paths)
    QStringList leftOutLinks; // the link records left out of it (LeftOutLinkNames)
};

// The run's own part once the page writer has gone through a page: `page` is
// what the writer made of it and `writtenFile` the page file it was to write
// ("" when it wrote nothing). The page must be in the folder chosen; its
// background picture ("" for none) is copied into the output images folder,
// whatever became of the page file and its section pictures, and is added to
// the unwritten pictures when it cannot be.
void FinishWrittenPage(WrittenPage &page, const QString &writtenFile, const QByteArray &background,
                       const QString &folder, const WorkFolder &work, const WorkFiles *inMemory);

// What an output run needs from the program around it besides the site's
// pages: the dialogs, the view button's page writing and the progress
// display. The program binds it to its windows; tests put doubles in place.
class OutputRunHost
{
public:
    virtual ~OutputRunHost() = default;

    // The output folder dialog; nullopt when it was cancelled.
    virtual std::optional<QString> chooseFolder() = 0;
    // A message box with an OK button (warning: the exclamation icon).
    virtual void message(const QString &text, bool warning) = 0;
    // The run's closing message about what it could not write: a warning
    // with an OK button, and `details` (when not empty) behind the box's
    // details button. The default shows the text alone.
    virtual void closingMessage(const QString &text, const QString &details)
    {
        Q_UNUSED(details);
        message(text, true);
    }
    // OK and Cancel, exclamation icon; true for OK.
    virtual bool confirm(const QString &text) = 0;
    // Yes and No, question icon; true for Yes.
    virtual bool askYesNo(const QString &text) = 0;

    // Hides the in-place editor and the paragraph-count buttons.
    virtual void hideEditor() = 0;
    // Puts away the Page Options dialog when it stands open beside the main
    // window (as it does right after Add New Page): the run's page switches
    // would close it halfway through the run.
    virtual void closePageOptions() = 0;

    // The page list usable again once the run has visited the pages (writing
    // a page locks it, as the view button's preview does).
    virtual void restorePageList() = 0;

    // Writes the page shown into the output folder (the view button's Preview
    // while the run is going on: nothing is shown) and gives the path of the
    // file written. The section writers' messages are shown as the page is
    // written and leave it written; false when the page file, or a picture it
    // needs beside it, could not be written: the pictures are not told one by
    // one but added to *unwrittenPictures (the run names them once, at its
    // end). Link records the page had no room for leave it incomplete too:
    // they are added to *leftOutLinks, named as LeftOutLinkNames names them.
    // A page with shopping items with duplicate or blank codes is noted in
    // the program state.
    virtual bool writeShownPage(QString *writtenFile, QString *error, QStringList *unwrittenPictures,
                                QStringList *leftOutLinks) = 0;
    // The background picture of the page shown ("" for none).
    virtual QByteArray shownBackgroundImage() const = 0;
    // Starts writing the page shown into the folder chosen: writeShownPage,
    // then FinishWrittenPage. The default does it at once; a host may finish
    // it in the background while the run loads the next page. Each page
    // started comes back from takeWrittenPage in the order it was started:
    // with wait false only when it is done, with wait true once it is.
    virtual void startWritingShownPage(ProgramState &state, const QString &folder);
    virtual std::optional<WrittenPage> takeWrittenPage(bool wait);
    // Whether the page switch honours ProgramState::filesInMemory, so the run
    // can keep the pages it visits out of the working folder.
    virtual bool loadsIntoMemory() const { return false; }

    virtual void beginProgress() = 0;
    virtual void setStatus(const QString &text) = 0;
    virtual void setPercent(double percent) = 0;
    virtual void endProgress() = 0;
    virtual void setBusyCursor(bool busy) = 0;

    // The end of a run: preview the page shown from the output folder, or go
    // back to the design view.
    virtual void finish(bool preview) = 0;

private:
    std::deque<WrittenPage> m_written; // pages the default has written
};

// Output Website and Output Single Page: asks for the folder, makes it, writes
// every page (or the page selected) with its pictures and tells how it went.
class OutputRun
{
public:
    enum class Outcome {
        Cancelled, // nothing written: the dialog or the folder question was cancelled
        Refused,   // nothing written: the folder could not be used or the page not saved
        Incomplete, // some pages or pictures could not be written into the folder, or the page
                    // shown before could not be shown again; said so
        Created,   // every page written into the folder chosen; the preview question was asked
    };

    // The run visits the pages through their page switch (the page list is
    // sorted) and saves the page shown first.
    OutputRun(ProgramState &state, SitePages &pages, OutputRunHost &host);

    Outcome run(bool singlePage);

    // Pages (in list order) that could not be written completely by the last run.
    const QStringList &failedPages() const { return m_failedPages; }

    static QString statusText(const QByteArray &pageName);
    static QString duplicateWarning(const QByteArray &duplicateCodePages);
    static QString previewQuestion(bool singlePage);
    // The run's one message about what it could not write: the pages, the
    // pictures (by their paths inside the folder), the link records left out
    // and the first reason. So that the box fits on the screen, each list
    // names its first MaxNamesShown entries and then how many more there are
    // ("and 12 more"); failureDetails then holds the lists whole ("" when
    // nothing was left out).
    static constexpr int MaxNamesShown = 8;
    static QString failureMessage(const QString &folder, const QStringList &pages, const QStringList &pictures,
                                  const QStringList &links, const QString &error);
    static QString failureDetails(const QString &folder, const QStringList &pages, const QStringList &pictures,
                                  const QStringList &links);

private:
    // The page switch to a page the run writes: a page whose store cannot be
    // read is not shown (a missing store would show an empty page).
    bool showPage(int index, QString *error);

    ProgramState &m_state;
    SitePages &m_pages;
    OutputRunHost &m_host;
    QStringList m_failedPages;
};
