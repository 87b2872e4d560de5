#include "command.h"

#include "model/sectionfiles.h"
#include "output/outputimages.h"
#include "output/pagewriter.h"
#include "storage/pagestoreloader.h"
#include "storage/projectfile.h"

#include "output/cartlibrary.h"

#include <QBuffer>
#include <QDir>
#include <QSet>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>
#include <QDirIterator>
#include <QFileInfo>

#include <QTemporaryDir>
#include <algorithm>

// The installed data compiled into the core (cart scripts and pictures).
static void initOutputResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace {

void printError(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().replace('\n', ' ').constData());
}

// The installed data (cart scripts and pictures, stock pictures) in the
// scratch work root, as WorkRootSetup::installData puts it into a fresh one
// but written plainly: the folder is thrown away at the end.
QStringList installScratchData(const QString &workRoot)
{
    const QString resources = QStringLiteral(":/data");
    QStringList failed;
    QDirIterator it(resources, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = workRoot + QLatin1Char('/') + source.mid(resources.size() + 1);
        QByteArray bytes;
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !Files::readAll(source, &bytes)
            || !Files::overwrite(target, bytes))
            failed << target;
    }
    return failed;
}

// One page of the output: loaded into memory, then written.
struct PageJob
{
    QString name;
    QByteArray pageName;
    ProgramState state; // the run's, with this page's counters
    Page page;
    WorkFiles files;
    QStringList warnings;
    qint16 sectionsLoaded = 0;
    PageWriteResult result;
    bool written = false;
    QString backgroundError;

    void load(const QMap<QString, QByteArray> &stores)
    {
        PageLoadHooks hooks;
        hooks.inMemory = &files;
        const QByteArray store = stores.value(FileNames::pageStoreFile(pageName));
        files.source = store; // the stores outlive the pages
        warnings = LoadPageFromBytes(page, state, store, hooks);
        sectionsLoaded = state.currentSection;
    }
    // What state.currentSection holds once the page is written: the page
    // writer leaves the first slot it did not write, a page it refuses the
    // number of sections loaded.
    qint16 sectionsAfterWriting() const
    {
        ProgramState written = state;
        written.loadedPageName = pageName;
        written.currentSection = sectionsLoaded;
        return SectionAfterWriting(page, written);
    }
    void write(PageWriteOptions options)
    {
        options.workFiles = &files;
        state.loadedPageName = pageName;
        state.duplicateCodesFound = 0;
        written = WritePageHtml(page, state, options, &result);
        // The run copies each page's background picture.
        QString error;
        if (written && !page.settings.backgroundImage.isEmpty()
            && !OutputImages::copyImage(state.work, page.settings.backgroundImage, state.outputFolder, &error, &files))
            backgroundError = error;
    }
};

// The pictures a page writes that another page may write too, with other
// bytes (the cart pictures, the same for every page, aside).
QSet<QString> sharedPictures(const PageJob &job)
{
    QSet<QString> names = OutputImages::picturesWritten(job.page);
    names.remove(CartLibrary::CartPicture);
    names.remove(CartLibrary::DeletePicture);
    return names;
}

// Loads and writes the pages on a few threads: a page is written once it and
// every page before it are loaded (a page's messages take their section
// number from the page before it), and after every earlier page that writes
// a picture of one of its names, so the later page's picture is the one left.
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
        std::unique_lock<std::mutex> guard(lock);
        for (;;) {
            // The pages loaded in order become ready to be written.
            while (ready < count && loaded[ready]) {
                PageJob &job = jobs[ready];
                if (current != 0 && !job.warnings.isEmpty()) {
                    job.state.currentSection = current;
                    job.load(stores);
                }
                current = job.sectionsAfterWriting();
                for (const QString &name : sharedPictures(job)) {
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
                jobs[i].load(stores);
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
// OUTDIR, as an output run does, from the stored geometry without laying out.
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

    QTemporaryDir scratch;
    if (!scratch.isValid())
        return fail(QStringLiteral("no scratch folder: %1").arg(scratch.errorString()));
    initOutputResources();
    const QStringList notInstalled = installScratchData(scratch.path());
    if (!notInstalled.isEmpty())
        return fail(QStringLiteral("cannot install %1").arg(notInstalled.join(QLatin1String(", "))));

    ProgramState state;
    state.work = WorkFolder(scratch.path(), QStringLiteral("output.1000"));
    QString error;
    if (!state.work.create(&error))
        return fail(error);
    // The page stores stay in memory too: in the project file, mapped, when
    // it can be (they point into it then).
    QStringList warnings;
    QMap<QString, QByteArray> stores;
    QFile project(args[0]);
    if (!project.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1: %2 could not be opened: %3")
                        .arg(args[0], QDir::toNativeSeparators(args[0]), project.errorString()));
    const uchar *mapped = project.size() > 0 ? project.map(0, project.size()) : nullptr;
    QByteArray mappedBytes = mapped ? QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), project.size())
                                    : QByteArray();
    QBuffer mappedProject(&mappedBytes);
    if (mapped)
        mappedProject.open(QIODevice::ReadOnly);
    if (!UnpackProjectPages(mapped ? static_cast<QIODevice &>(mappedProject) : project, &stores, &warnings, &error))
        return fail(QStringLiteral("%1: %2").arg(args[0], error));
    for (const QString &w : warnings)
        printError(QStringLiteral("warning: ") + w);

    // The page list's order: letter case ignored first.
    QStringList names;
    for (QString file : stores.keys()) {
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
        if (it == names.end())
            return fail(QStringLiteral("%1: no page called %2").arg(args[0], onlyPage));
        names = QStringList{*it};
    }

    if (!QDir().mkpath(OutputImages::imagesFolder(outDir)))
        return fail(QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(outDir)));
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
    loadAndWrite(jobs, stores, options);

    int failed = 0;
    for (const PageJob &job : jobs) {
        for (const QString &w : job.warnings)
            printError(QStringLiteral("warning: %1: %2").arg(job.name, w));
        if (!job.written) {
            printError(QStringLiteral("error: %1").arg(job.result.error));
            ++failed;
            continue;
        }
        for (const OutputMessage &m : job.result.messages)
            printError(QStringLiteral("%1: %2%3").arg(job.name, m.title.isEmpty() ? QString() : m.title + QLatin1String(": "), m.text));
        if (!job.backgroundError.isEmpty())
            printError(QStringLiteral("%1: %2").arg(job.name, job.backgroundError));
        if (job.result.badItemCode)
            printOut(DuplicateCodeWarning(job.pageName).replace("\r\n", "\n") + '\n');
        printOut("written: " + job.pageName + '\n');
    }
    if (failed > 0)
        return fail(QStringLiteral("%1 of %2 pages could not be written").arg(failed).arg(names.size()));
    return 0;
}

QmCommandRegistrar reg{{"output", "IN.qmp OUTDIR [--page NAME] [--account NAME]", output}};

} // namespace
