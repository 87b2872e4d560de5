// Website speed on a site of 50 pages of 100 design sections, each page with
// 10 JPEG pictures of about 90 KiB made with Qt's image writer, all in one run:
//  - a page switch as the program does it: the page loaded, laid out with real
//    fonts and the design window painted, beside one frame at 60 Hz;
//  - Output Website as the program runs it (offscreen: a page switch per page,
//    then the page writer), beside Hugo building the same content when `hugo`
//    is installed;
//  - `qmtool output` of the project, beside Output Website in the program (the
//    same layout and the same bytes), with a plain copy of the site it writes
//    shown too;
//  - the plain copy itself, and Hugo.
// With a folder as its argument it also leaves there what the program and the
// tool wrote ("program", "tool"), the page stores of the working folder after
// the output runs ("stores") and its section files and pictures ("work"), so
// two builds can be compared byte for byte.

#include "benchutil.h"
#include "quietdialogs.h"

#include "arrangement/arrangement.h"
#include "design/layoutengine.h"
#include "design/qttextmeasurer.h"
#include "dialogs/userdialogs.h"
#include "editing/designclicks.h"
#include "editing/editingcontroller.h"
#include "mainwindow/mainwindow.h"
#include "model/page.h"
#include "model/programstate.h"
#include "model/sectionfiles.h"
#include "output/previewcontroller.h"
#include "sectionoptionsdialog/sectionoptions.h"
#include "storage/pagestorewriter.h"
#include "storage/projectfile.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <algorithm>
#include <memory>

namespace {

constexpr int PageCount = 50;
constexpr int SectionCount = 100;
constexpr int PicturesPerPage = 10;

// A real JPEG of about 90 KiB: a colour ramp with noise, through Qt's writer.
QByteArray jpegPicture(int seed)
{
    constexpr int Width = 400;
    constexpr int Height = 300;
    QImage image(Width, Height, QImage::Format_RGB32);
    QRandomGenerator random(quint32(seed) * 7919u + 1u);
    const int hue = random.bounded(256);
    for (int y = 0; y < Height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < Width; ++x)
            line[x] = qRgb((hue + x * 255 / Width + random.bounded(96)) & 255,
                           (y * 255 / Height + random.bounded(96)) & 255, random.bounded(256));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(89);
    writer.write(image);
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString pageName(int number)
{
    return QStringLiteral("page%1.html").arg(number, 2, 10, QLatin1Char('0'));
}

QString pictureName(int page, int slot)
{
    return QStringLiteral("p%1s%2.jpg").arg(page).arg(slot);
}

// What one section holds, for the Hugo copy of the site.
struct SectionText
{
    QList<QByteArray> paragraphs;
    QString picture;
};

// One page: its sections laid out with real fonts as the program stores them,
// the page store written into `work`, and its texts kept for Hugo.
bool buildPage(const WorkFolder &work, int number, QRandomGenerator &random, const TextMeasurer &measurer,
               QList<SectionText> *texts, qint64 *pictureBytes)
{
    Page page;
    page.settings.pageTitle = "Page " + QByteArray::number(number);
    page.settings.pageWidth = "600";
    for (int i = 0; i < SectionCount; ++i) {
        SectionSlot &s = page.slot(i);
        SectionText text;
        s.boxVisible = true;
        if (i % 5 == 1 || i % 5 == 2) { // some half-width pairs
            s.boxWidth = Geometry::HalfBoxWidth;
            s.boxLeft = i % 5 == 2 ? Geometry::HalfBoxWidth : 0;
        }
        s.bar.visible = i % 7 == 0;
        const int shown = 1 + random.bounded(3);
        for (int n = 1; n <= 3; ++n) {
            Paragraph &p = s.paragraph(n);
            p.visible = n <= shown;
            if (!p.visible)
                continue;
            p.caption = Bench::words(random, n == 1 ? 6 : 20 + random.bounded(100));
            p.fontSize = n == 1 ? 13.5f : 9.0f;
            p.bold = n == 1;
            text.paragraphs << p.caption;
            if (!writeFile(work.filePath(SectionFiles::paragraphFile(i, n)), p.caption))
                return false;
        }
        if (i % 3 == 0
            && !writeFile(work.filePath(SectionFiles::linkFile(i)), "bread\x01" "bread.html\x02" "honey\x01" "honey.html\x02"))
            return false;
        if (i % (SectionCount / PicturesPerPage) == 0) {
            const QString name = pictureName(number, i);
            const QByteArray bytes = jpegPicture(number * SectionCount + i);
            *pictureBytes += bytes.size();
            if (!writeFile(work.imagePath(FileNames::toBytes(name)), bytes)
                || !writeFile(work.filePath(SectionFiles::altTextFile(i)), "A picture"))
                return false;
            s.bar.caption = FileNames::toBytes(name);
            s.image.left = i % 20 == 0 ? 75 : 8000;
            s.image.loadPicture(work, s.bar.caption);
            text.picture = name;
        } else {
            s.image.visible = false;
        }
        *texts << text;
    }
    ProgramState state;
    state.work = work;
    state.busyState = Busy;
    LayoutWholePage(page, state, measurer);
    const QByteArray name = FileNames::toBytes(pageName(number));
    const bool ok = writeFile(work.pageStorePath(name), ComposePageStore(page, name, work));
    work.clearSectionFiles();
    work.clearImages();
    return ok;
}

// The same content as a Hugo site: one content page per page with its
// sections' texts and pictures, the pictures as static files.
bool writeHugoSite(const QString &folder, const QList<QList<SectionText>> &pages, const WorkFolder &pictures)
{
    QDir().mkpath(folder + QStringLiteral("/content"));
    QDir().mkpath(folder + QStringLiteral("/static/images"));
    QDir().mkpath(folder + QStringLiteral("/layouts/_default"));
    bool ok = writeFile(folder + QStringLiteral("/config.toml"),
                        "baseURL = \"http://example.org/\"\n"
                        "title = \"Bakery\"\n"
                        "uglyURLs = true\n"
                        "disableKinds = [\"taxonomy\", \"term\", \"RSS\", \"sitemap\", \"home\", \"section\", \"404\"]\n");
    ok &= writeFile(folder + QStringLiteral("/layouts/_default/single.html"),
                    "<html>\n<head><title>{{ .Title }}</title></head>\n<body>\n<center>\n<table width=600>\n"
                    "{{ .Content }}\n</table>\n</center>\n</body>\n</html>\n");
    for (int p = 0; p < pages.size(); ++p) {
        QByteArray md = "---\ntitle: \"Page " + QByteArray::number(p) + "\"\n---\n\n";
        for (const SectionText &s : pages[p]) {
            if (!s.picture.isEmpty()) {
                md += "![A picture](/images/" + s.picture.toUtf8() + ")\n\n";
                ok &= writeFile(folder + QStringLiteral("/static/images/") + s.picture,
                                readFile(pictures.imagePath(FileNames::toBytes(s.picture))));
            }
            bool first = true;
            for (QByteArray text : s.paragraphs) {
                text.replace("\r\n", "\n");
                md += (first ? "**" + text + "**" : text) + "\n\n";
                first = false;
            }
            md += "---\n\n";
        }
        const QString name = pageName(p);
        ok &= writeFile(folder + QStringLiteral("/content/") + name.left(name.size() - 5) + QStringLiteral(".md"), md);
    }
    return ok;
}


// Whether two folders hold the same files with the same bytes.
bool sameTree(const QString &a, const QString &b)
{
    const QDir da(a);
    const QDir db(b);
    const QStringList names = da.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    if (names != db.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        return false;
    for (const QString &name : names) {
        const QFileInfo info(da.filePath(name));
        if (info.isDir() ? !sameTree(da.filePath(name), db.filePath(name))
                         : readFile(da.filePath(name)) != readFile(db.filePath(name)))
            return false;
    }
    return true;
}

void line(const char *name, double ms, const char *note)
{
    std::printf("%-48s %9.2f ms   %s\n", name, ms, note);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    Bench::ProgramRoot root;
    if (!root.isValid())
        return 1;
    QApplication app(argc, argv);
    Bench::ProgramRoot::nameTheProgram();
    const QString keep = argc > 1 ? QDir(QString::fromLocal8Bit(argv[1])).absolutePath() : QString();

    // The site: 50 page stores packed into a project file.
    const WorkFolder build(root.filePath(QStringLiteral("build")), QStringLiteral("site.1000"));
    if (!build.create() || !build.createImagesFolder())
        return 1;
    const QString pictures = root.filePath(QStringLiteral("pictures"));
    const WorkFolder pictureFolder(pictures, QStringLiteral("all.1000"));
    pictureFolder.createImagesFolder();
    QList<QList<SectionText>> texts;
    qint64 pictureBytes = 0;
    {
        const QtTextMeasurer measurer;
        QRandomGenerator random(21);
        for (int p = 0; p < PageCount; ++p) {
            QList<SectionText> page;
            if (!buildPage(build, p, random, measurer, &page, &pictureBytes)) {
                std::printf("the site could not be built\n");
                return 1;
            }
            texts << page;
        }
    }
    // The pictures once more, for Hugo (the page stores hold them too).
    for (int p = 0; p < PageCount; ++p)
        for (int i = 0; i < SectionCount; i += SectionCount / PicturesPerPage)
            writeFile(pictureFolder.imagePath(FileNames::toBytes(pictureName(p, i))), jpegPicture(p * SectionCount + i));
    const QString project = root.filePath(QStringLiteral("site.qmp"));
    if (!WriteProjectFile(build, project)) {
        std::printf("the project file could not be written\n");
        return 1;
    }
    std::printf("site: %d pages x %d sections, %d JPEG pictures, %.1f MB of pictures (%.1f KiB each)\n", PageCount,
                SectionCount, PageCount * PicturesPerPage, double(pictureBytes) / (1024.0 * 1024.0),
                double(pictureBytes) / 1024.0 / (PageCount * PicturesPerPage));
    std::fflush(stdout);

    QuietDialogs dialogs;
    UserDialogs::setInstance(&dialogs);
    // The program as it starts: the main window on the project and every part
    // plugged into it.
    auto window = std::make_unique<MainWindow>(project);
    PreviewController *preview = PreviewController::install(window.get());
    EditingController::install(window.get());
    Arrangement::install(window.get());
    SectionOptions::install(window.get());
    DesignClicks::install(window.get());
    window->resize(1000, 740);
    window->show();
    window->runDeferredNow();
    window->pageList()->hidePopup();
    QCoreApplication::processEvents();
    if (window->pageList()->count() != PageCount) {
        std::printf("the program did not open the site\n");
        return 1;
    }

    // A page switch: the page chosen in the page list, the deferred work the
    // switch asks for, and the design window painted on screen.
    std::vector<double> switches;
    for (int k = 0; k < 21; ++k) {
        const int index = 1 + k % (PageCount - 1);
        QElapsedTimer t;
        t.start();
        window->selectPage(index);
        window->runDeferredNow();
        window->repaint();
        switches.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const double switchMs = Bench::median(switches);
    if (window->state().loadedPageName != FileNames::toBytes(pageName(1 + 20 % (PageCount - 1)))) {
        std::printf("the page switch did not show the page\n");
        return 1;
    }

    // Output Website as the program runs it, and Hugo on the same content
    // when it is installed; qmtool output and a plain copy of the site it
    // writes (every file read and written whole). Each pair is taken in
    // turns, so a busy machine weighs on both alike.
    const QString sites = root.filePath(QStringLiteral("sites"));
    QDir().mkpath(sites);
    int run = 0;
    const QString hugo = QStandardPaths::findExecutable(QStringLiteral("hugo"));
    const QString hugoSite = root.filePath(QStringLiteral("hugo"));
    bool hugoReady = !hugo.isEmpty() && writeHugoSite(hugoSite, texts, pictureFolder);
    std::vector<double> outputs;
    std::vector<double> hugos;
    QString programSite;
    // Each site written is thrown away once timed (but the last of each kind):
    // the disk then never has to catch up with the pages of earlier rounds,
    // which would slow down whatever writes next.
    auto discard = [](const QString &folder) { QDir(folder).removeRecursively(); };
    for (int k = 0; k < 3; ++k) {
        if (k > 0)
            discard(programSite);
        programSite = sites + QStringLiteral("/program%1").arg(run++);
        preview->setFolderChooser([programSite] { return std::optional<QString>(programSite); });
        QElapsedTimer t;
        t.start();
        window->menuAction(QStringLiteral("outputmenu"))->trigger();
        window->runDeferredNow();
        outputs.push_back(double(t.nsecsElapsed()) / 1e6);
        if (hugoReady) {
            const QString hugoOut = sites + QStringLiteral("/hugo%1").arg(run++);
            const double ms = Bench::timedProcess(hugo, {QStringLiteral("--quiet"), QStringLiteral("--source"), hugoSite,
                                                  QStringLiteral("--destination"), hugoOut});
            hugoReady = ms >= 0;
            hugos.push_back(ms);
            discard(hugoOut);
        }
    }
    const double outputMs = Bench::median(outputs);
    const double hugoMs = hugoReady ? Bench::median(hugos) : -1;
    const int programPages = int(QDir(programSite).entryList(QDir::Files).size());
    const bool programWarned = !dialogs.messages.isEmpty();

    const Bench::ToolOutput toolRun = Bench::timeToolOutput(
        project, [&] { return sites + QStringLiteral("/tool%1").arg(run++); }, discard);
    const QString &toolSite = toolRun.site;
    const double toolMs = toolRun.toolMs;
    const double copyMs = toolRun.copyMs;

    const double frameMs = 1000.0 / 60.0;
    std::printf("(written site: %d files, %.1f MB)\n", toolRun.files, double(toolRun.bytes) / (1024.0 * 1024.0));
    Bench::report("page switch of a 100-section page, painted", switchMs, frameMs, 1.0);
    if (hugoMs > 0) {
        Bench::report("Output Website in the program, 50 pages", outputMs, hugoMs, 1.0);
    } else {
        line("Output Website in the program, 50 pages", outputMs, "(hugo not installed: no floor to compare with)");
    }
    // The tool lays every page out with real fonts, as the program's page
    // switch does, and writes the same bytes: it is held to the program's own
    // Output Website, with its start-up, unpacking and cold fonts let in. The
    // plain copy of what it writes stays beside it as the bytes' floor.
    Bench::report("qmtool output, 50 pages", toolMs, outputMs, 2.0);
    {
        const QByteArray note = "(beside qmtool output: ratio " + QByteArray::number(toolMs / copyMs, 'f', 2) + ")";
        line("plain copy of the written site", copyMs, note.constData());
    }
    if (hugoMs > 0) {
        const QByteArray note = "(beside the plain copy: ratio " + QByteArray::number(hugoMs / copyMs, 'f', 2) + ")";
        line("Hugo building the same content", hugoMs, note.constData());
    } else
        line("Hugo building the same content", 0, "skipped: hugo is not installed");
    std::printf("(floors: one frame at 60 Hz, %.2f ms; Hugo on the same content; the program's Output Website)\n", frameMs);

    bool ok = true;
    if (programPages != PageCount || programWarned) {
        std::printf("the output run did not write every page cleanly (%d pages)\n", programPages);
        for (const QString &m : dialogs.messages)
            std::printf("  %s\n", qPrintable(m));
        ok = false;
    }
    if (toolRun.failed) {
        std::printf("qmtool output failed\n");
        ok = false;
    }
    // The tool lays the pages out as the program does: both write one site.
    if (!sameTree(programSite, toolSite)) {
        std::printf("the program's site and the tool's differ\n");
        ok = false;
    }

    if (!keep.isEmpty()) {
        int files = 0;
        QDir(keep).removeRecursively();
        Bench::copyTree(programSite, keep + QStringLiteral("/program"), &files);
        Bench::copyTree(toolSite, keep + QStringLiteral("/tool"), &files);
        QDir stores(window->state().work.path());
        QDir().mkpath(keep + QStringLiteral("/stores"));
        for (const QString &name : stores.entryList({QStringLiteral("*.qmt")}, QDir::Files))
            writeFile(keep + QStringLiteral("/stores/") + name, readFile(stores.filePath(name)));
        // What the working folder holds after the run: the page shown.
        QDir().mkpath(keep + QStringLiteral("/work"));
        for (const QString &name : stores.entryList({QStringLiteral("*.tmp")}, QDir::Files))
            writeFile(keep + QStringLiteral("/work/") + name, readFile(stores.filePath(name)));
        Bench::copyTree(window->state().work.imagesPath(), keep + QStringLiteral("/work/images"), &files);
    }
    window->close();
    return ok ? 0 : 1;
}
