#include "command.h"

#include "model/sectionfiles.h"
#include "output/outputimages.h"
#include "output/pagewriter.h"
#include "storage/pagestore.h"
#include "storage/projectfile.h"

#include <QDir>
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
    // The page stores stay in memory too.
    QStringList warnings;
    QMap<QString, QByteArray> stores;
    QFile project(args[0]);
    if (!project.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1: %2 could not be opened: %3")
                        .arg(args[0], QDir::toNativeSeparators(args[0]), project.errorString()));
    if (!UnpackProjectPages(project, &stores, &warnings, &error))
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
    // Each page's section files and pictures stay in memory: nobody looks at
    // this working folder, and the writer takes them from there.
    WorkFiles files;
    PageLoadHooks hooks;
    hooks.inMemory = &files;
    PageWriteOptions options;
    options.hostedAccountName = account;
    options.workFiles = &files;

    int failed = 0;
    for (const QString &name : names) {
        const QByteArray pageName = FileNames::toBytes(name);
        Page page;
        for (const QString &w : LoadPageFromBytes(page, state, stores.value(FileNames::pageStoreFile(pageName)), hooks))
            printError(QStringLiteral("warning: %1: %2").arg(name, w));
        state.loadedPageName = pageName;
        state.duplicateCodesFound = 0;
        PageWriteResult result;
        if (!WritePageHtml(page, state, options, &result)) {
            printError(QStringLiteral("error: %1").arg(result.error));
            ++failed;
            continue;
        }
        for (const OutputMessage &m : result.messages)
            printError(QStringLiteral("%1: %2%3").arg(name, m.title.isEmpty() ? QString() : m.title + QLatin1String(": "), m.text));
        // The run copies each page's background picture.
        if (!page.settings.backgroundImage.isEmpty()
            && !OutputImages::copyImage(state.work, page.settings.backgroundImage, outDir, &error, &files))
            printError(QStringLiteral("%1: %2").arg(name, error));
        if (result.badItemCode)
            printOut(DuplicateCodeWarning(pageName).replace("\r\n", "\n") + '\n');
        printOut("written: " + pageName + '\n');
    }
    if (failed > 0)
        return fail(QStringLiteral("%1 of %2 pages could not be written").arg(failed).arg(names.size()));
    return 0;
}

QmCommandRegistrar reg{{"output", "IN.qmp OUTDIR [--page NAME] [--account NAME]", output}};

} // namespace
