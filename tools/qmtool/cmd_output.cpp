#include "command.h"
#include "fontapplication.h"
#include "projectcopy.h"
#include "scratchfolder.h"

#include "design/pageswitch.h"
#include "design/qttextmeasurer.h"
#include "model/files.h"
#include "model/sectionfiles.h"
#include "model/win1252.h"
#include "output/outputimages.h"
#include "output/pagewriter.h"
#include "storage/projectfile.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

void printError(const QString &text)
{
    // Written whole, whatever bytes it holds: one line.
    const QByteArray line = messageLine(text) + '\n';
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
}

// One page of the output: switched to as the program's page switch does it
// (loaded and laid out, its files in memory), then written.
struct PageJob
{
    QString name;
    QByteArray pageName;
    ProgramState state; // the run's, with this page's counters
    Page page;
    WorkFiles files;
    QStringList warnings;
    QByteArray pageType;
    PageWriteResult result;
    bool written = false;
    QString backgroundError;

    void load(const QMap<QString, QByteArray> &stores, const TextMeasurer &measurer)
    {
        const QByteArray store = stores.value(FileNames::pageStoreFile(pageName));
        files.source = store; // the stores outlive the pages
        state.filesInMemory = &files;
        const SwitchedPage switched = SwitchToStoredPage(page, state, pageName, store, measurer);
        warnings = switched.warnings;
        pageType = switched.pageType;
    }
    // What state.currentSection holds once the page is written (the next
    // page's load messages count from it).
    qint16 sectionsAfterWriting() const { return SectionAfterWriting(page, state); }
    void write(PageWriteOptions options)
    {
        options.workFiles = &files;
        options.pageType = pageType;
        state.duplicateCodesFound = 0;
        written = WritePageHtml(page, state, options, &result);
        // The run copies each page's background picture, whatever became of
        // the page file, once the writer went through the page.
        QString error;
        if (!result.filePath.isEmpty() && !page.settings.backgroundImage.isEmpty()
            && !OutputImages::copyImage(state.work, page.settings.backgroundImage, state.outputFolder, &error, &files))
            backgroundError = error;
    }
};

// Loads and writes the pages on a few threads: a page is written once it and
// every page before it are loaded (a page's messages take their section
// number from the page before it), and after every earlier page that writes
// a picture of one of its names (the cart pictures too), so the later page's
// picture is the one left. Each thread lays its pages out with a measurer of
// its own, whose fonts serve that thread (a kept height is the one a fresh
// measurement gives, so which measurer a page meets never changes it).
void loadAndWrite(std::vector<PageJob> &jobs, const QMap<QString, QByteArray> &stores,
                  const PageWriteOptions &options)
{
    const size_t count = jobs.size();
    std::mutex lock;
    std::condition_variable changed;
    size_t nextLoad = 0;
    size_t ready = 0; // pages 0 .. ready - 1 are loaded and may be written
    size_t written = 0;
    std::vector<char> loaded(count, 0), started(count, 0), done(count, 0);
    std::vector<std::vector<size_t>> after(count); // pages to be written before it
    QHash<QString, size_t> lastWriter;
    qint16 current = 0; // the section number the page before leaves

    auto work = [&] {
        const QtTextMeasurer measurer;
        std::unique_lock<std::mutex> guard(lock);
        for (;;) {
            // The pages loaded in order become ready to be written.
            while (ready < count && loaded[ready]) {
                PageJob &job = jobs[ready];
                if (current != 0 && !job.warnings.isEmpty()) {
                    job.state.currentSection = current;
                    job.load(stores, measurer);
                }
                current = job.sectionsAfterWriting();
                for (const QString &name : OutputImages::picturesWritten(job.page)) {
                    const auto previous = lastWriter.constFind(name);
                    if (previous != lastWriter.constEnd())
                        after[ready].push_back(*previous);
                    lastWriter.insert(name, ready);
                }
                ++ready;
            }
            if (written == count)
                return;
            // A page to write, else a page to load, else wait for either.
            size_t page = count;
            for (size_t i = 0; i < ready && page == count; ++i) {
                if (!started[i] && std::all_of(after[i].cbegin(), after[i].cend(), [&](size_t j) { return done[j]; }))
                    page = i;
            }
            if (page < count) {
                started[page] = 1;
                guard.unlock();
                jobs[page].write(options);
                guard.lock();
                done[page] = 1;
                ++written;
                changed.notify_all();
            } else if (nextLoad < count) {
                const size_t i = nextLoad++;
                guard.unlock();
                jobs[i].load(stores, measurer);
                guard.lock();
                loaded[i] = 1;
                changed.notify_all();
            } else {
                changed.wait(guard);
            }
        }
    };
    const size_t helpers = std::min<size_t>(count, std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8));
    std::vector<std::thread> threads;
    for (size_t h = 1; h < helpers; ++h)
        threads.emplace_back(work);
    work();
    for (std::thread &t : threads)
        t.join();
}

// qmtool output IN.qmp OUTDIR [--page NAME] [--account NAME]: writes every page
// of a project (or the one named) with its pictures and the cart pictures into
// OUTDIR, as Output Website does: each page loaded and laid out as the page
// switch does it, then written.
int output(const QStringList &arguments)
{
    QStringList args = arguments;
    QString onlyPage;
    QByteArray account;
    for (qsizetype i = 0; i < args.size();) {
        if ((args[i] == QLatin1String("--page") || args[i] == QLatin1String("--account")) && i + 1 < args.size()) {
            if (args[i] == QLatin1String("--page"))
                onlyPage = args[i + 1];
            else
                account = FileNames::toBytes(args[i + 1]);
            args.remove(i, 2);
        } else {
            ++i;
        }
    }
    if (args.size() != 2)
        return fail(QStringLiteral("usage: qmtool output IN.qmp OUTDIR [--page NAME] [--account NAME]"));
    const QString outDir = QDir(args[1]).absolutePath();

    // The page stores stay in memory too: they point into a copy of the
    // project file that is the run's own (not into the file, which another
    // program saving the project may cut short during the run). The copy is
    // made while the scratch folder is made and filled.
    QString error;
    QFile project;
    if (!OpenProjectFile(project, args[0], &error))
        return fail(error); // it names the file
    ProjectCopy projectCopy;
    QString copyError;
    ProjectCopy::Failure copyFailure = ProjectCopy::Failure::None;
    bool copied = false;
    std::jthread copying([&] {
        // Whatever else fails here is handed back as the reason: an
        // exception leaving the thread would end the run at once.
        try {
            copied = projectCopy.read(project, &copyError, &copyFailure);
        } catch (const std::exception &e) {
            copyError = QString::fromLocal8Bit(e.what());
        } catch (...) {
            copyError = QStringLiteral("unknown failure");
        }
    });

    // Scratch folders that killed runs left are removed first. The scratch
    // folder is made before the application starts: it is the application's
    // runtime folder where none is set (see FontApplication).
    const ScratchFolder scratch;
    if (!scratch.isValid())
        return fail(scratch.errorString());
    const FontApplication application(scratch);
    // The fonts are looked up (the first measurement reads the font
    // configuration, which every thread would wait for) while the scratch
    // folder is filled and the project is read.
    std::jthread fontsReady([] { QtTextMeasurer().textHeight(QStringLiteral("Quill"), TextStyle(), 1000); });
    const QStringList notInstalled = installScratchData(scratch.path());
    if (!notInstalled.isEmpty())
        return fail(QStringLiteral("cannot install %1").arg(notInstalled.join(QLatin1String(", "))));

    ProgramState state;
    state.work = WorkFolder(scratch.path(), QStringLiteral("output.1000"));
    if (!state.work.create(&error))
        return fail(error);
    QStringList warnings;
    QMap<QString, QByteArray> stores;
    copying.join();
    const qint64 projectSize = project.size();
    project.close();
    if (!copied && copyFailure == ProjectCopy::Failure::NoMemory)
        return fail(QStringLiteral("not enough memory to copy %1 (%2 bytes) for the run: %3")
                        .arg(shownPath(args[0]))
                        .arg(projectSize)
                        .arg(copyError));
    if (!copied)
        return fail(QStringLiteral("%1 could not be read: %2").arg(shownPath(args[0]), copyError));
    QByteArray rawBytes = projectCopy.bytes();
    QBuffer projectBuffer(&rawBytes);
    projectBuffer.open(QIODevice::ReadOnly);
    // A page the file ends inside is never written: it is told as a page
    // that could not be written (when it is one the run writes). A file cut
    // short before a page's name is whole fails the run all the same, once
    // every whole page is written.
    ProjectCut cut;
    if (!UnpackProjectPages(projectBuffer, &stores, &warnings, &error, &cut))
        return fail(QStringLiteral("%1: %2").arg(shownPath(args[0]), error));
    for (const QString &w : warnings)
        printError(QStringLiteral("warning: ") + w);
    const QString cutShort = cut.pageName.isEmpty() ? QString() : FileNames::pageStoreFile(cut.pageName);
    // The cut told as the file's, when no page of the run is named by it.
    const QString cutError = QStringLiteral("error: %1: %2").arg(shownPath(args[0]), cut.message);

    // The page list's order: letter case ignored first.
    QStringList names;
    for (QString file : stores.keys() + (cutShort.isEmpty() ? QStringList() : QStringList{cutShort})) {
        file.chop(4); // ".qmt"
        names << file;
    }
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : QString::compare(a, b, Qt::CaseSensitive) < 0;
    });
    if (!onlyPage.isEmpty()) {
        const auto it = std::find_if(names.begin(), names.end(), [&](const QString &n) {
            return QString::compare(n, onlyPage, Qt::CaseInsensitive) == 0;
        });
        if (it == names.end()) {
            if (cut.isCut())
                printError(cutError);
            return fail(QStringLiteral("%1: no page called %2").arg(shownPath(args[0]), Win1252::shownInMessage(onlyPage)));
        }
        names = QStringList{*it};
    }
    // The cut page: one the run writes when named and asked for (or, with
    // no name, when every page is asked for); else the cut is told as the
    // file's, and the run fails once its pages are written.
    QByteArray cutShortPage;
    bool cutInRun = false;
    bool cutOutsideRun = false;
    if (!cutShort.isEmpty()) {
        const QString name = cutShort.chopped(4);
        if (names.removeOne(name)) {
            cutShortPage = FileNames::toBytes(name);
            cutInRun = true;
        } else {
            cutOutsideRun = true;
        }
    } else if (cut.isCut()) {
        (onlyPage.isEmpty() ? cutInRun : cutOutsideRun) = true;
    }
    if (cutOutsideRun)
        printError(cutError);

    if (!QDir().mkpath(OutputImages::imagesFolder(outDir)))
        return fail(QStringLiteral("cannot create the folder %1").arg(shownPath(outDir)));
    state.outputFolder = outDir;
    state.timerRequest = OutputRunning;
    PageWriteOptions options;
    options.hostedAccountName = account;

    // Each page's section files and pictures stay in memory: nobody looks at
    // this working folder, and the writer takes them from there. So the pages
    // are loaded and written side by side.
    std::vector<PageJob> jobs(size_t(names.size()));
    for (size_t i = 0; i < jobs.size(); ++i) {
        jobs[i].name = names[qsizetype(i)];
        jobs[i].pageName = FileNames::toBytes(jobs[i].name);
        jobs[i].state = state;
    }
    fontsReady.join();
    {
        // Thousands of pictures go into one folder: it is read once for what
        // killed writers left there, not once for each picture.
        const Files::ScanEachFolderOnce scans;
        loadAndWrite(jobs, stores, options);
    }

    // Every file the run meant to write and could not is told with its
    // reason: the page, the section and cart pictures (which the writer
    // leaves to the run to tell) and the background picture, those of a page
    // whose file could not be written too. Only a page written whole with
    // every picture it needs is "written".
    int failed = 0;
    if (!cutShortPage.isEmpty()) {
        printError(QStringLiteral("error: %1: the project file ends inside this page: it was not written")
                       .arg(Win1252::shownInMessage(cutShortPage)));
        ++failed;
    } else if (cutInRun) {
        printError(cutError);
        ++failed;
    }
    LinkBounds linksLeftOut;
    for (const PageJob &job : jobs) {
        for (const QString &w : job.warnings)
            printError(QStringLiteral("warning: %1: %2").arg(Win1252::shownInMessage(job.pageName), w));
        bool complete = job.written;
        if (!job.written)
            printError(QStringLiteral("error: %1").arg(job.result.error));
        for (const OutputMessage &m : job.result.messages)
            printError(QStringLiteral("%1: %2%3").arg(Win1252::shownInMessage(job.pageName),
                                                      m.title.isEmpty() ? QString() : m.title + QLatin1String(": "),
                                                      m.text));
        for (const UnwrittenFile &file : job.result.unwritten) {
            printError(QStringLiteral("error: %1: %2").arg(Win1252::shownInMessage(job.pageName), file.error));
            complete = false;
        }
        if (!job.backgroundError.isEmpty()) {
            printError(QStringLiteral("error: %1: %2").arg(Win1252::shownInMessage(job.pageName), job.backgroundError));
            complete = false;
        }
        for (const QString &link : LeftOutLinkNames(job.pageName, job.result.leftOutLinks)) {
            printError(QStringLiteral("error: %1: left out").arg(link));
            complete = false;
            linksLeftOut |= job.result.linkBoundsReached;
        }
        if (job.written && job.result.badItemCode)
            printError(Win1252::toUnicode(DuplicateCodeWarning(job.pageName)));
        if (complete)
            printOut("written: " + job.pageName + '\n');
        else
            ++failed;
    }
    if (linksLeftOut)
        printError(LeftOutLinksReason(linksLeftOut));
    if (failed > 0)
        return fail(QStringLiteral("%1 of %2 pages could not be written completely")
                        .arg(failed)
                        .arg(names.size() + (cutInRun ? 1 : 0)));
    return cutOutsideRun ? 1 : 0;
}

QmCommandRegistrar reg{{"output", "IN.qmp OUTDIR [--page NAME] [--account NAME]", output, true}};

} // namespace
