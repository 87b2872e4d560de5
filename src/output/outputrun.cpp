#include "output/outputrun.h"

#include "model/files.h"
#include "model/programstate.h"
#include "model/sectionfiles.h"
#include "model/win1252.h"
#include "model/workfolder.h"
#include "output/outputfolders.h"
#include "output/outputimages.h"
#include "output/pagewriter.h"
#include "site/sitepages.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString CrLf = QStringLiteral("\r\n");

// Puts the program back as it was before the run, on every way out.
class RunScope
{
public:
    RunScope(ProgramState &state, OutputRunHost &host) : m_state(state), m_host(host) {}
    ~RunScope()
    {
        if (m_progress)
            m_host.endProgress();
        if (m_cursor)
            m_host.setBusyCursor(false);
        if (m_pagesVisited)
            m_host.restorePageList();
        m_state.timerRequest = NoRequest;
        m_state.outputSingleFlag = 0;
        if (m_state.busyState == OutputCancelled)
            m_state.busyState = Idle;
    }

    void progressShown() { m_progress = true; }
    void cursorShown() { m_cursor = true; }
    void pagesVisited() { m_pagesVisited = true; }

    // The normal end hands the display back itself, before its messages.
    void restoreDisplay()
    {
        if (m_pagesVisited)
            m_host.restorePageList();
        if (m_progress)
            m_host.endProgress();
        if (m_cursor)
            m_host.setBusyCursor(false);
        m_progress = m_cursor = false;
    }

private:
    ProgramState &m_state;
    OutputRunHost &m_host;
    bool m_progress = false;
    bool m_cursor = false;
    bool m_pagesVisited = false;
};

} // namespace

void FinishWrittenPage(WrittenPage &page, const QString &writtenFile, const QByteArray &background,
                       const QString &folder, const WorkFolder &work, const WorkFiles *inMemory)
{
    if (writtenFile.isEmpty())
        return; // nothing was written (the page was not saved, or its name refused)
    // Only a page in the folder the user chose counts.
    if (QFileInfo(writtenFile).absolutePath() != QFileInfo(folder).absoluteFilePath()) {
        page.ok = false;
        page.error = QStringLiteral("The page was written to %1 instead.")
            .arg(Win1252::shownInMessage(QDir::toNativeSeparators(writtenFile)));
        return;
    }
    if (background.isEmpty())
        return;
    QString error;
    if (OutputImages::copyImage(work, background, folder, &error, inMemory))
        return;
    const QString picture = OutputImages::imagesFolder(folder) + QLatin1Char('/') + FileNames::fromBytes(background);
    if (!page.unwrittenPictures.contains(picture))
        page.unwrittenPictures << picture;
    if (page.ok || page.error.isEmpty())
        page.error = error;
    page.ok = false;
}

void OutputRunHost::startWritingShownPage(ProgramState &state, const QString &folder)
{
    WrittenPage page;
    QString writtenFile;
    page.ok = writeShownPage(&writtenFile, &page.error, &page.unwrittenPictures, &page.leftOutLinks);
    FinishWrittenPage(page, writtenFile, shownBackgroundImage(), folder, state.work, state.filesInMemory);
    m_written.push_back(page);
}

std::optional<WrittenPage> OutputRunHost::takeWrittenPage(bool)
{
    if (m_written.empty())
        return std::nullopt;
    const WrittenPage page = m_written.front();
    m_written.pop_front();
    return page;
}

OutputRun::OutputRun(ProgramState &state, SitePages &pages, OutputRunHost &host)
    : m_state(state), m_pages(pages), m_host(host)
{
}

bool OutputRun::showPage(int index, QString *error)
{
    const QByteArray name = m_pages.pageName(index);
    // A missing store would show an empty page, and one that cannot be
    // opened has nothing to show: neither is shown. Anything else in its
    // place (a folder, a link, a pipe) is left to the page switch, which
    // tells why it cannot be read. The store is looked at through the
    // working folder, as the page switch reads it: a link is not followed.
    const WorkFolder &work = m_pages.workFolder();
    const QString store = work.pageStorePath(name);
    const QString file = FileNames::isSafeName(name) ? FileNames::pageStoreFile(name) : QString();
    const WorkFolder::EntryKind kind = file.isEmpty() ? WorkFolder::EntryKind::Missing : work.entryKind(file);
    if (kind == WorkFolder::EntryKind::Missing || (kind == WorkFolder::EntryKind::File && !work.canRead(file))) {
        *error = QStringLiteral("Cannot read the page ") + Win1252::shownInMessage(name) + QStringLiteral(" from ")
            + Win1252::shownInMessage(store);
        return false;
    }
    return m_pages.showPage(index, error);
}

QString OutputRun::statusText(const QByteArray &pageName)
{
    return QStringLiteral("Writing ") + Win1252::shownInMessage(pageName) + QStringLiteral(" ....");
}

QString OutputRun::duplicateWarning(const QByteArray &duplicateCodePages)
{
    // The pages, each after a CR LF: the line breaks stay, each name is shown.
    QString pages;
    for (qsizetype at = 0; at < duplicateCodePages.size();) {
        qsizetype end = duplicateCodePages.indexOf("\r\n", at);
        if (end < 0)
            end = duplicateCodePages.size();
        pages += Win1252::shownInMessage(duplicateCodePages.mid(at, end - at));
        if (end < duplicateCodePages.size())
            pages += CrLf;
        at = end + 2;
    }
    return QStringLiteral("WARNING: These pages have shopping items with duplicate or blank item codes.") + CrLf
        + pages + CrLf + CrLf
        + QStringLiteral("Please correct this as it will cause problems when operating the shopping cart.");
}

QString OutputRun::previewQuestion(bool singlePage)
{
    return singlePage
        ? QStringLiteral("Your Quillmarket page has been created. Do you want to preview it now?")
        : QStringLiteral("Your Quillmarket Website has been created. Do you want to preview it now?");
}

namespace {

// The pictures by their paths inside the folder.
QStringList picturesInFolder(const QString &folder, const QStringList &pictures)
{
    QStringList names;
    const QDir into(folder);
    for (const QString &picture : pictures)
        names << Win1252::shownInMessage(QDir::toNativeSeparators(into.relativeFilePath(picture)));
    return names;
}

QString failureText(const QString &folder, const QStringList &pages, const QStringList &pictures,
                    const QStringList &links, qsizetype shown, const QString &lineBreak)
{
    QString text = QStringLiteral("These pages could not be written completely to the folder ")
        + Win1252::shownInMessage(folder)
        + QLatin1Char(':') + lineBreak + ListedNames(pages, shown, lineBreak);
    if (!pictures.isEmpty())
        text += lineBreak + lineBreak + QStringLiteral("These pictures could not be written:") + lineBreak
            + ListedNames(picturesInFolder(folder, pictures), shown, lineBreak);
    if (!links.isEmpty())
        text += lineBreak + lineBreak + QStringLiteral("These links were left out:") + lineBreak
            + ListedNames(links, shown, lineBreak);
    return text;
}

} // namespace

QString OutputRun::failureMessage(const QString &folder, const QStringList &pages, const QStringList &pictures,
                                  const QStringList &links, const QString &error)
{
    QString text = failureText(folder, pages, pictures, links, MaxNamesShown, CrLf);
    if (!error.isEmpty())
        text += CrLf + CrLf + error;
    return text;
}

QString OutputRun::failureDetails(const QString &folder, const QStringList &pages, const QStringList &pictures,
                                  const QStringList &links)
{
    const qsizetype longest = std::max({pages.size(), pictures.size(), links.size()});
    if (longest <= MaxNamesShown)
        return QString();
    // The box's details are plain text with one line per name.
    return failureText(folder, pages, pictures, links, longest, QStringLiteral("\n"));
}

OutputRun::Outcome OutputRun::run(bool singlePage)
{
    m_failedPages.clear();
    RunScope scope(m_state, m_host);
    m_state.outputSingleFlag = singlePage ? 1 : 0;
    m_state.duplicateCodePages.clear();
    m_host.hideEditor();

    const int count = m_pages.pageCount();
    const int selected = m_pages.shownPageIndex();
    if (count <= 0 || (singlePage && (selected < 0 || selected >= count)))
        return Outcome::Cancelled;

    // The folder.
    const std::optional<QString> chosen = m_host.chooseFolder();
    if (!chosen)
        return Outcome::Cancelled;
    const QString folder = QDir::cleanPath(*chosen);
    if (OutputFolders::isInsideWorkFolder(folder, m_state.work.path())) {
        m_host.message(OutputFolders::workFolderRefusal(folder), true);
        return Outcome::Refused;
    }
    m_state.outputFolder = folder;
    const OutputFolders::MakeOutcome made = OutputFolders::makeOutputFolder(folder);
    if (made.result == OutputFolders::MakeResult::Failed) {
        m_host.message(made.error, true);
        return Outcome::Refused;
    }
    if (made.result == OutputFolders::MakeResult::AlreadyExists
        && !m_host.confirm(OutputFolders::alreadyExistsQuestion(folder))) {
        m_state.busyState = OutputCancelled;
        return Outcome::Cancelled;
    }
    const QString imagesFolder = folder + QStringLiteral("/images");
    if (!QDir().mkpath(imagesFolder)) {
        m_host.message(QStringLiteral("Cannot create the directory ") + Win1252::shownInMessage(imagesFolder), true);
        return Outcome::Refused;
    }

    m_host.closePageOptions();

    // Progress display, then the page being edited is saved.
    m_host.beginProgress();
    scope.progressShown();
    m_host.setPercent(1);
    m_host.setBusyCursor(true);
    scope.cursorShown();
    QString error;
    if (!m_pages.saveShownPage(&error)) {
        if (!error.isEmpty()) // otherwise the host has said why
            m_host.message(error, true);
        return Outcome::Refused;
    }

    m_state.timerRequest = OutputRunning;
    scope.pagesVisited();
    // The run writes every page and picture into two folders: each folder it
    // writes into is read once for what killed writers left there, not once
    // for each file.
    const Files::ScanEachFolderOnce scans;
    // The pages visited keep their section files and pictures in memory; the
    // page shown comes back below with its files in the working folder.
    WorkFiles visited;
    if (m_host.loadsIntoMemory())
        m_state.filesInMemory = &visited;
    struct BackOnDisk
    {
        ProgramState &state;
        ~BackOnDisk() { state.filesInMemory = nullptr; }
    } backOnDisk{m_state};
    const int first = singlePage ? selected : 0;
    const int last = singlePage ? selected : count - 1;
    QString firstError;
    QStringList unwrittenPictures; // each once, in the order met
    QStringList leftOutLinks;
    // Pages started and not yet accounted for, in list order; a page the
    // switch could not show has its outcome already.
    struct Started
    {
        int index;
        QString name;
        QByteArray pageName;
        std::optional<WrittenPage> outcome;
        bool statusShown = false;
    };
    std::deque<Started> started;
    // The status line and the bar tell the pages as the run takes them, in
    // list order, whatever the writers behind do: before each page its status,
    // after it the bar. The page told is the first not yet taken, which may
    // be some pages behind the one being loaded.
    auto tellFirst = [&] {
        if (started.empty() || started.front().statusShown)
            return;
        started.front().statusShown = true;
        m_host.setStatus(statusText(started.front().pageName));
    };
    auto account = [&](bool wait) {
        while (!started.empty()) {
            tellFirst();
            Started &page = started.front();
            if (!page.outcome) {
                page.outcome = m_host.takeWrittenPage(wait);
                if (!page.outcome)
                    return;
            }
            if (!page.outcome->ok) {
                m_failedPages << page.name;
                if (firstError.isEmpty())
                    firstError = page.outcome->error;
                for (const QString &picture : std::as_const(page.outcome->unwrittenPictures))
                    if (!unwrittenPictures.contains(picture))
                        unwrittenPictures << picture;
                leftOutLinks += page.outcome->leftOutLinks;
            }
            m_host.setPercent(double(100.0f / float(count) * float(page.index + 1)));
            started.pop_front();
        }
    };
    for (int k = first; k <= last; ++k) {
        const QByteArray pageName = m_pages.pageName(k);
        Started page{k, Win1252::shownInMessage(pageName), pageName, std::nullopt};
        const bool shown = showPage(k, &error);
        if (!shown)
            page.outcome = WrittenPage{false, error, {}, {}};
        started.push_back(std::move(page));
        tellFirst();
        if (shown)
            m_host.startWritingShownPage(m_state, folder);
        account(false);
    }
    account(true);

    // The page shown before the run comes back.
    m_state.filesInMemory = nullptr;
    QString notShownAgain;
    if (selected >= 0 && !showPage(selected, &notShownAgain) && notShownAgain.isEmpty())
        notShownAgain = QStringLiteral("Cannot show the page ") + Win1252::shownInMessage(m_pages.pageName(selected));
    scope.restoreDisplay();

    m_state.timerRequest = OutputDone;
    if (m_state.duplicateCodesFound == 1) {
        m_host.message(duplicateWarning(m_state.duplicateCodePages), true);
        m_state.duplicateCodesFound = 0;
        m_state.duplicateCodePages.clear();
    }

    if (!m_failedPages.isEmpty()) {
        m_host.closingMessage(failureMessage(folder, m_failedPages, unwrittenPictures, leftOutLinks, firstError),
                              failureDetails(folder, m_failedPages, unwrittenPictures, leftOutLinks));
        if (!notShownAgain.isEmpty())
            m_host.message(notShownAgain, true);
        return Outcome::Incomplete;
    }
    // The page shown before could not be shown again: that is said, and
    // there is no page to preview.
    if (!notShownAgain.isEmpty()) {
        m_host.message(notShownAgain, true);
        return Outcome::Incomplete;
    }

    m_host.finish(m_host.askYesNo(previewQuestion(singlePage)));
    return Outcome::Created;
}
