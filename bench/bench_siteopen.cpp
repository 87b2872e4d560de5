// Opening a site of many pages in the program: the project unpacked into a
// fresh working folder, the folder before it thrown away, and every page put
// into the page list, for sites of 1,000 and of 8,000 small pages whose names
// sort differently with and without letter case. Each open is shown beside
// the plain cost of the same file work (the project unpacked into a folder
// and the folder before it removed), and the larger site is held to about 8
// times the smaller one's open: the open grows with the pages, not with their
// square.

#include "benchutil.h"

#include "dialogs/userdialogs.h"
#include "mainwindow/mainwindow.h"
#include "model/constants.h"
#include "storage/blankpagestore.h"
#include "storage/projectfile.h"

#include <QApplication>
#include <QComboBox>

#include <memory>

namespace {

constexpr int SmallSite = 1000;
constexpr int LargeSite = 8000;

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

class QuietDialogs : public UserDialogs
{
public:
    QStringList messages;
    void message(QWidget *, const QString &text, Icon, const QString &) override { messages << text; }
    Answer question(QWidget *, const QString &, bool, Icon, const QString &) override { return No; }
    bool confirm(QWidget *, const QString &, Icon, const QString &) override { return true; }
    QString openFile(QWidget *, const FileDialogRequest &) override { return QString(); }
    QString saveFile(QWidget *, const FileDialogRequest &) override { return QString(); }
};

struct Opened
{
    double openMs = 0;  // the program's open, median
    double floorMs = 0; // the plain unpacking, median
    bool listed = true; // every open listed every page
};

// Opens the project `rounds` times in the window (after one open not timed,
// so that each timed open throws away a site of its own size), and unpacks it
// as often into folders of its own, in turns.
Opened timeOpens(MainWindow &window, const QString &project, int pages, const QString &scratch, int rounds)
{
    Opened r;
    std::vector<double> opens, floors;
    window.openProject(project);
    QString previous = scratch + QStringLiteral("/unpacked0");
    QDir().mkpath(previous);
    UnpackProjectFile(project, previous, nullptr, nullptr);
    for (int k = 1; k <= rounds; ++k) {
        QElapsedTimer t;
        t.start();
        r.listed = window.openProject(project) && r.listed;
        opens.push_back(double(t.nsecsElapsed()) / 1e6);
        r.listed = r.listed && window.pageList()->count() == pages;

        const QString folder = scratch + QStringLiteral("/unpacked%1").arg(k);
        QStringList warnings;
        t.start();
        QDir().mkpath(folder);
        UnpackProjectFile(project, folder, &warnings, nullptr);
        QDir(previous).removeRecursively();
        floors.push_back(double(t.nsecsElapsed()) / 1e6);
        previous = folder;
    }
    QDir(previous).removeRecursively();
    r.openMs = Bench::median(opens);
    r.floorMs = Bench::median(floors);
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir root;
    if (!root.isValid())
        return 1;
    qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", root.filePath(QStringLiteral("config")).toUtf8());
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("QuillmarketBench"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillmarket"));

    const QString small = writeProject(root.filePath(QStringLiteral("small.qmp")), SmallSite);
    const QString large = writeProject(root.filePath(QStringLiteral("large.qmp")), LargeSite);
    if (small.isEmpty() || large.isEmpty()) {
        std::printf("the projects could not be written\n");
        return 1;
    }
    QuietDialogs dialogs;
    UserDialogs::setInstance(&dialogs);
    auto window = std::make_unique<MainWindow>();
    window->resize(1000, 740);
    window->show();
    window->runDeferredNow();
    QCoreApplication::processEvents();

    const Opened smallOpen = timeOpens(*window, small, SmallSite, root.filePath(QStringLiteral("s")), 7);
    const Opened largeOpen = timeOpens(*window, large, LargeSite, root.filePath(QStringLiteral("l")), 5);
    bool ok = Bench::report("open a site of 1,000 pages", smallOpen.openMs, smallOpen.floorMs, 3.0);
    ok = Bench::report("open a site of 8,000 pages", largeOpen.openMs, largeOpen.floorMs, 3.0) && ok;
    ok = Bench::report("open 8,000 pages beside 1,000 pages", largeOpen.openMs, smallOpen.openMs, 8.0) && ok;
    std::printf("(floors: the project unpacked into a folder and the folder before it removed; the 1,000-page "
                "open)\n");
    if (!smallOpen.listed || !largeOpen.listed || !dialogs.messages.isEmpty()) {
        std::printf("the program did not open every site whole\n");
        for (const QString &m : dialogs.messages)
            std::printf("  %s\n", qPrintable(m));
        ok = false;
    }
    window->close();
    UserDialogs::setInstance(nullptr);
    return ok ? 0 : 1;
}
