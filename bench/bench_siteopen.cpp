// Opening a site of many pages in the program: the project unpacked into a
// fresh working folder, the folder before it thrown away, and every page put
// into the page list, for sites of 1,000 and of 8,000 small pages whose names
// sort differently with and without letter case. Each open is shown beside
// the plain cost of the same file work (the project unpacked into a folder
// and the folder before it removed), and the larger site is held to about 8
// times the smaller one's open: the open grows with the pages, not with their
// square.
//
// Then qmtool export-items, which shows every page in turn, of sites of 2,000
// and of 8,000 such pages, each beside the plain file work of the same run
// (the project unpacked into a folder, every page store read whole, the
// folder removed); the larger export is held to at most 5 times the smaller
// one: each page costs the same however many pages the site has.

#include "benchutil.h"
#include "quietdialogs.h"

#include "dialogs/userdialogs.h"
#include "mainwindow/mainwindow.h"
#include "model/constants.h"
#include "model/files.h"
#include "storage/blankpagestore.h"
#include "storage/projectfile.h"

#include <QApplication>
#include <QComboBox>

#include <memory>

namespace {

constexpr int SmallSite = 1000;
constexpr int LargeSite = 8000;
constexpr int Rounds = 7;
constexpr int SmallExport = 2000;
constexpr int LargeExport = 8000;
constexpr int ExportRounds = 5;

// Page names of a shop, some capitalised: "Bread0007.html", "honey0008.html".
QByteArray pageName(int number)
{
    static const char *words[] = {"bread", "Honey", "jam", "Butter", "plum", "Oven", "flour", "Mill"};
    return words[number % 8] + QByteArray::number(number).rightJustified(5, '0') + ".html";
}

// A project of `pages` blank pages, written in no particular order.
QString writeProject(const QString &path, int pages)
{
    const QByteArray blank = BlankPageStore::bytes();
    const QByteArray body = blank.mid(blank.indexOf(FieldTerminator)); // the store less its name
    QByteArray project = Signatures::Project + FieldTerminator;
    for (int i = 0; i < pages; ++i) {
        const QByteArray store = pageName((i * 7919) % pages) + body;
        project += QByteArray::number(store.size()) + FieldTerminator + store;
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(project) != project.size())
        return QString();
    return path;
}

// A site opened again and again in a window of its own (so that each open
// throws away a site of its own size), and unpacked as often into folders of
// its own.
struct Site
{
    Site(const QString &project, int pages, const QString &scratch) : project(project), pages(pages), scratch(scratch) {}

    QString project;
    int pages = 0;
    QString scratch; // where it is unpacked
    std::unique_ptr<MainWindow> window;
    std::vector<double> opens, floors;
    bool listed = true; // every open listed every page
    int round = 0;
    QString previous; // the folder unpacked last

    // One open and one unpacking; timed from the second round on.
    void openOnce()
    {
        if (!window) {
            window = std::make_unique<MainWindow>();
            window->resize(1000, 740);
            window->show();
            window->runDeferredNow();
            QCoreApplication::processEvents();
        }
        QElapsedTimer t;
        t.start();
        listed = window->openProject(project) && listed;
        const double openMs = double(t.nsecsElapsed()) / 1e6;
        listed = listed && window->pageList()->count() == pages;

        const QString folder = scratch + QStringLiteral("/unpacked%1").arg(round);
        QStringList warnings;
        t.start();
        QDir().mkpath(folder);
        UnpackProjectFile(project, folder, &warnings, nullptr);
        if (!previous.isEmpty())
            QDir(previous).removeRecursively();
        const double floorMs = double(t.nsecsElapsed()) / 1e6;
        previous = folder;
        if (round++ > 0) {
            opens.push_back(openMs);
            floors.push_back(floorMs);
        }
    }
};

// qmtool export-items of a project, run again and again, each run beside
// the plain file work of it: the project unpacked into a folder, each page
// store read whole, and the folder removed.
struct ItemsExport
{
    ItemsExport(const QString &project, const QString &scratch) : project(project), scratch(scratch) {}

    QString project;
    QString scratch;
    std::vector<double> runs, floors;
    bool failed = false;
    int round = 0;

    // One run and its floor; timed from the second round on.
    void runOnce()
    {
        const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/qmtool");
        QDir().mkpath(scratch);
        const double runMs =
            Bench::timedProcess(tool, {QStringLiteral("export-items"), project, scratch + QStringLiteral("/items.txt")});
        failed = failed || runMs < 0;

        const QString folder = scratch + QStringLiteral("/unpacked");
        QStringList warnings;
        QElapsedTimer t;
        t.start();
        QDir().mkpath(folder);
        failed = !UnpackProjectFile(project, folder, &warnings, nullptr) || failed;
        qint64 bytes = 0;
        for (const QString &file : PageStoreFiles(folder)) {
            QByteArray store;
            failed = !Files::readAll(folder + QLatin1Char('/') + file, &store) || failed;
            bytes += store.size();
        }
        QDir(folder).removeRecursively();
        const double floorMs = double(t.nsecsElapsed()) / 1e6;
        failed = failed || bytes == 0;
        if (round++ > 0) {
            runs.push_back(runMs);
            floors.push_back(floorMs);
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    Bench::ProgramRoot root;
    if (!root.isValid())
        return 1;
    QApplication app(argc, argv);
    Bench::ProgramRoot::nameTheProgram();

    const QString small = writeProject(root.filePath(QStringLiteral("small.qmp")), SmallSite);
    const QString large = writeProject(root.filePath(QStringLiteral("large.qmp")), LargeSite);
    if (small.isEmpty() || large.isEmpty()) {
        std::printf("the projects could not be written\n");
        return 1;
    }
    QuietDialogs dialogs;
    UserDialogs::setInstance(&dialogs);
    // The two sites in turns, so that a busy machine weighs on both alike.
    Site smallSite(small, SmallSite, root.filePath(QStringLiteral("s")));
    Site largeSite(large, LargeSite, root.filePath(QStringLiteral("l")));
    for (int k = 0; k <= Rounds; ++k) {
        smallSite.openOnce();
        largeSite.openOnce();
    }
    const double smallMs = Bench::median(smallSite.opens);
    const double largeMs = Bench::median(largeSite.opens);
    bool ok = Bench::report("open a site of 1,000 pages", smallMs, Bench::median(smallSite.floors), 3.0);
    ok = Bench::report("open a site of 8,000 pages", largeMs, Bench::median(largeSite.floors), 3.0) && ok;
    // Eight times the pages: 8 times the work where it grows with the pages
    // (64 with their square). The plain file work alone grows by 8 to 9
    // times here (a folder of more files is slower to fill and to empty).
    ok = Bench::report("open 8,000 pages beside 1,000 pages", largeMs, smallMs, 10.0) && ok;
    std::printf("(floors: the project unpacked into a folder and the folder before it removed, %.2f times as long "
                "for 8,000 pages; the 1,000-page open)\n",
                Bench::median(largeSite.floors) / Bench::median(smallSite.floors));
    if (!smallSite.listed || !largeSite.listed || !dialogs.messages.isEmpty()) {
        std::printf("the program did not open every site whole\n");
        for (const QString &m : dialogs.messages)
            std::printf("  %s\n", qPrintable(m));
        ok = false;
    }
    for (Site *site : {&smallSite, &largeSite}) {
        site->window->close();
        site->window.reset();
        QDir(site->previous).removeRecursively();
    }
    UserDialogs::setInstance(nullptr);

    // Export Shop Items, the two sizes in turns.
    const QString smallItems = writeProject(root.filePath(QStringLiteral("items-small.qmp")), SmallExport);
    const QString largeItems = writeProject(root.filePath(QStringLiteral("items-large.qmp")), LargeExport);
    if (smallItems.isEmpty() || largeItems.isEmpty()) {
        std::printf("the projects could not be written\n");
        return 1;
    }
    ItemsExport smallExport(smallItems, root.filePath(QStringLiteral("xs")));
    ItemsExport largeExport(largeItems, root.filePath(QStringLiteral("xl")));
    for (int k = 0; k <= ExportRounds; ++k) {
        smallExport.runOnce();
        largeExport.runOnce();
    }
    if (smallExport.failed || largeExport.failed) {
        std::printf("qmtool export-items or its floor failed\n");
        return 1;
    }
    const double smallExportMs = Bench::median(smallExport.runs);
    const double largeExportMs = Bench::median(largeExport.runs);
    ok = Bench::report("export-items of 2,000 pages", smallExportMs, Bench::median(smallExport.floors), 6.0) && ok;
    ok = Bench::report("export-items of 8,000 pages", largeExportMs, Bench::median(largeExport.floors), 6.0) && ok;
    // Four times the pages: 4 times the work where it grows with the pages
    // (16 with their square); the start of the tool weighs on the smaller run.
    ok = Bench::report("export-items 8,000 pages beside 2,000 pages", largeExportMs, smallExportMs, 5.0) && ok;
    std::printf("(floors: the project unpacked into a folder, every page store read and the folder removed, "
                "%.2f times as long for 8,000 pages; the 2,000-page export)\n",
                Bench::median(largeExport.floors) / Bench::median(smallExport.floors));
    return ok ? 0 : 1;
}
