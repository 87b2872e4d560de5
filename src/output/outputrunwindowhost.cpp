#include "output/outputrunwindowhost.h"

#include "appwindow/appwindow.h"
#include "dialogs/userdialogs.h"
#include "model/page.h"
#include "model/programstate.h"
#include "model/sectionfiles.h"
#include "model/win1252.h"
#include "output/outputimages.h"
#include "output/previewcontroller.h"
#include "platform/programsettings.h"
#include "progress/progressdisplay.h"
#include "storage/pagestorewriter.h"

#include <QApplication>
#include <QThread>
#include <QThreadPool>

namespace {

// The threads that save and write the pages of an output run.
QThreadPool &pageWriters()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
        p->setExpiryTimeout(5000);
        return p;
    }();
    return *pool;
}

// A page the writer has written, as the run counts it: written whole, with
// every picture it needs beside it and every link. The pictures that were
// not written are added to *pictures and the link records left out to
// *links; the first reason is the error.
bool pageComplete(const PageWriteResult &result, bool written, const QByteArray &pageName, QString *error,
                  QStringList *pictures, QStringList *links)
{
    for (const UnwrittenFile &file : result.unwritten)
        if (!file.path.isEmpty())
            *pictures << file.path;
    *links += LeftOutLinkNames(pageName, result.leftOutLinks);
    if (!written) {
        *error = result.error;
        return false;
    }
    // The writers' messages are shown; only pictures that could not be
    // written beside the page, and links left out, leave it incomplete.
    if (!result.unwritten.isEmpty()) {
        *error = result.unwritten.first().error;
        return false;
    }
    if (!result.leftOutLinks.isEmpty()) {
        *error = LeftOutLinksReason(result.linkBoundsReached);
        return false;
    }
    return true;
}

} // namespace

// One page of the run, saved and written away from the page shown: the page,
// its section files and pictures and the program state as they were when it
// was started.
struct OutputRunWindowHost::PageJob
{
    Page page;
    ProgramState state;
    WorkFiles files;
    PageWriteOptions options;
    QString folder;
    qsizetype duplicatePagesBefore = 0;
    std::vector<std::shared_future<void>> after; // pages before it that write a picture of the same name
    std::promise<void> finished;
    std::shared_future<void> done = finished.get_future().share();

    // Results.
    QString saveError;
    bool saved = false;
    bool built = false; // the writer went through the sections (and set the field lists)
    bool written = false;
    PageWriteResult result;
    WrittenPage outcome;
    bool messagesShown = false;

    void run()
    {
        for (const std::shared_future<void> &f : after)
            f.wait();
        saved = SavePageStore(page, state, &saveError);
        if (!saved) {
            outcome.error = QStringLiteral("The page could not be saved.");
        } else {
            built = FileNames::isSafeName(state.loadedPageName) && !state.outputFolder.isEmpty();
            written = WritePageHtml(page, state, options, &result);
            outcome.ok = pageComplete(result, written, state.loadedPageName, &outcome.error, &outcome.unwrittenPictures,
                                      &outcome.leftOutLinks);
            FinishWrittenPage(outcome, result.filePath, page.settings.backgroundImage, folder, state.work, &files);
        }
        finished.set_value();
    }
};

OutputRunWindowHost::OutputRunWindowHost(AppWindow &window, PreviewController &preview)
    : m_window(window), m_preview(preview)
{
}

OutputRunWindowHost::~OutputRunWindowHost()
{
    // A run that ends early still lets its pages finish before it goes.
    for (const std::shared_ptr<PageJob> &job : m_jobs)
        if (job)
            job->done.wait();
    m_window.setBeforeLoadWarnings(nullptr);
    setBusyCursor(false);
}

std::optional<QString> OutputRunWindowHost::chooseFolder()
{
    return m_preview.chooseOutputFolder();
}

void OutputRunWindowHost::message(const QString &text, bool warning)
{
    UserDialogs::instance().message(&m_window, text, warning ? UserDialogs::WarningIcon : UserDialogs::NoIcon);
}

void OutputRunWindowHost::closingMessage(const QString &text, const QString &details)
{
    UserDialogs::instance().detailedMessage(&m_window, text, details, UserDialogs::WarningIcon);
}

bool OutputRunWindowHost::confirm(const QString &text)
{
    return m_preview.confirmOverwrite(text);
}

bool OutputRunWindowHost::askYesNo(const QString &text)
{
    return UserDialogs::instance().question(&m_window, text, false, UserDialogs::QuestionIcon) == UserDialogs::Yes;
}

void OutputRunWindowHost::hideEditor()
{
    m_window.hideEditorAndParagraphCount();
}

void OutputRunWindowHost::closePageOptions()
{
    m_window.closePageOptions();
}

void OutputRunWindowHost::restorePageList()
{
    m_window.refreshMenus();
}

bool OutputRunWindowHost::writeShownPage(QString *writtenFile, QString *error, QStringList *unwrittenPictures,
                                         QStringList *leftOutLinks)
{
    // The view button's Preview writes the page (the preview hook is this
    // host's preview controller); the run sets the button back after every
    // page.
    const AppWindow::PreviewOutcome outcome = m_window.previewShownPage();
    m_window.setViewCaption(QStringLiteral("Preview"));

    if (outcome == AppWindow::PreviewOutcome::NotSaved) {
        *error = QStringLiteral("The page could not be saved."); // its message has been shown
        return false;
    }
    const PageWriteResult &result = m_preview.lastWrite();
    *writtenFile = result.filePath;
    return pageComplete(result, result.written, m_window.state().loadedPageName, error, unwrittenPictures,
                        leftOutLinks);
}

void OutputRunWindowHost::startWritingShownPage(ProgramState &state, const QString &folder)
{
    // Pages the run does not hold in memory are written from the working
    // folder, which the next page's load replaces: those are written at once.
    if (!state.filesInMemory) {
        OutputRunHost::startWritingShownPage(state, folder);
        m_jobs.push_back(nullptr);
        return;
    }
    // What the view button's Preview does, the save and the page writer
    // aside: those run in the background on a copy of the page.
    auto job = std::make_shared<PageJob>();
    // The account name is the settings' for the whole run.
    if (!m_accountName)
        m_accountName = Win1252::fromUnicode(ProgramSettings::hostedAccountName());
    job->options = m_preview.beginPageWrite(m_accountName);
    job->page = m_window.page();
    job->state = state;
    job->state.pageToSave = job->state.loadedPageName;
    job->files = *state.filesInMemory;
    job->state.filesInMemory = &job->files;
    job->folder = folder;
    job->duplicatePagesBefore = state.duplicateCodePages.size();
    for (const QString &picture : OutputImages::picturesWritten(job->page)) {
        auto previous = m_pictureWriters.find(picture);
        if (previous != m_pictureWriters.end()) {
            job->after.push_back(*previous);
            *previous = job->done;
        } else {
            m_pictureWriters.insert(picture, job->done);
        }
    }
    // The section number the writer leaves behind (the next load's messages
    // count from it): the first slot not in use, unless the page is not
    // saved or written after all (then the next load's messages, if any,
    // have it loaded again).
    state.currentSection = SectionAfterWriting(job->page, state);
    m_lastStarted = job;
    m_sectionGuessed = state.currentSection;
    m_window.previewDone(true);
    m_window.setViewCaption(QStringLiteral("Preview"));
    // What the pages before have to say comes before the next page's load warnings.
    m_window.setBeforeLoadWarnings([this] { return beforeLoadWarnings(); });

    m_jobs.push_back(job);
    pageWriters().start([job] { job->run(); });
}

void OutputRunWindowHost::showMessagesOf(PageJob &job)
{
    job.done.wait();
    if (job.messagesShown)
        return;
    job.messagesShown = true;
    const bool anything = !job.saved || !job.result.messages.isEmpty();
    if (!anything)
        return;
    // The status line names the page the messages are about while they show.
    const QString shown = m_status;
    const QString status = OutputRun::statusText(job.state.loadedPageName);
    if (status != shown)
        m_window.progressDisplay()->setStatus(status);
    UserDialogs &boxes = UserDialogs::instance();
    if (!job.saved)
        boxes.message(&m_window, job.saveError, UserDialogs::WarningIcon);
    for (const OutputMessage &message : job.result.messages)
        boxes.message(&m_window, message.text, UserDialogs::NoIcon, message.title);
    if (status != shown)
        m_window.progressDisplay()->setStatus(shown);
}

void OutputRunWindowHost::showEveryMessage()
{
    for (const std::shared_ptr<PageJob> &job : m_jobs)
        if (job)
            showMessagesOf(*job);
}

bool OutputRunWindowHost::beforeLoadWarnings()
{
    showEveryMessage();
    if (!m_lastStarted)
        return false;
    m_lastStarted->done.wait();
    // The section number the last page left, now that it is known.
    const qint16 left = m_lastStarted->state.currentSection;
    if (left == m_sectionGuessed)
        return false;
    m_sectionGuessed = left;
    m_window.state().currentSection = left;
    return true;
}

std::optional<WrittenPage> OutputRunWindowHost::takeWrittenPage(bool wait)
{
    if (m_jobs.empty())
        return std::nullopt;
    const std::shared_ptr<PageJob> job = m_jobs.front();
    if (!job) {
        // Written at once.
        m_jobs.pop_front();
        return OutputRunHost::takeWrittenPage(wait);
    }
    if (!wait && job->done.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return std::nullopt;
    showMessagesOf(*job);
    m_jobs.pop_front();
    // What the writer leaves in the program state.
    ProgramState &state = m_window.state();
    if (job->built) {
        state.requiredFieldList = job->state.requiredFieldList;
        state.sortFieldList = job->state.sortFieldList;
    }
    if (job->state.duplicateCodesFound == 1)
        state.duplicateCodesFound = 1;
    state.duplicateCodePages += job->state.duplicateCodePages.mid(job->duplicatePagesBefore);
    return job->outcome;
}

QByteArray OutputRunWindowHost::shownBackgroundImage() const
{
    return m_window.page().settings.backgroundImage;
}

void OutputRunWindowHost::beginProgress()
{
    m_window.progressDisplay()->begin();
    // The progress display covers the design area: the pages the run visits
    // are not drawn under it.
    m_window.setDesignAreaDrawn(false);
}

void OutputRunWindowHost::setStatus(const QString &text)
{
    m_status = text;
    m_window.progressDisplay()->setStatus(text);
}

void OutputRunWindowHost::setPercent(double percent)
{
    m_window.progressDisplay()->setPercent(percent);
}

void OutputRunWindowHost::endProgress()
{
    m_window.setDesignAreaDrawn(true);
    m_window.progressDisplay()->end();
}

void OutputRunWindowHost::setBusyCursor(bool busy)
{
    if (busy == m_cursor)
        return;
    m_cursor = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void OutputRunWindowHost::finish(bool preview)
{
    if (!preview)
        m_window.setViewCaption(QStringLiteral("Design"));
    m_window.onViewButtonClicked();
}
