// Site output speed: writing a 50-page site of 100 sections each (design
// sections with pictures and linked texts, shop items, input fields, plain
// HTML and a cart display) into an output folder as an output run does, with
// every section picture copied. Printed beside the floor of the same file work
// measured in the same run: reading every file the writer reads (the section
// files and pictures of the working folders) and writing the bytes it writes
// (the pages and the pictures), plainly, file by file. Also printed: copying
// the written site alone.

#include "benchutil.h"

#include "model/page.h"
#include "model/programstate.h"
#include "model/sectionfiles.h"
#include "model/workfolder.h"
#include "output/cartlibrary.h"
#include "output/pagewriter.h"
#include "storage/pagestorewriter.h"
#include "storage/projectfile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <algorithm>

namespace {

constexpr int PageCount = 50;
constexpr int SectionCount = 100;

// A picture of about 12 KB with a GIF header.
QByteArray picture(QRandomGenerator &random, int width, int height)
{
    QByteArray b("GIF89a");
    b.append(char(width & 0xFF)).append(char(width >> 8)).append(char(height & 0xFF)).append(char(height >> 8));
    QByteArray body(12 * 1024, Qt::Uninitialized);
    for (char &c : body)
        c = char(random.bounded(256));
    return b + body;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

// One page in its own working folder, with its section files and pictures.
struct SitePage
{
    ProgramState state;
    Page page;
};

void buildPage(SitePage &site, const QString &workRoot, int number, QRandomGenerator &random)
{
    site.state.work = WorkFolder(workRoot, QStringLiteral("page%1.1000").arg(number));
    site.state.work.create();
    site.state.work.createImagesFolder();
    site.state.loadedPageName = "page" + QByteArray::number(number) + ".html";
    Page &page = site.page;
    page.settings.pageWidth = "595";
    page.settings.currency = "$ : US Dollar : USD";
    page.settings.scriptPath = "/cgi-bin/form/FormMail.pl";
    page.settings.responseEmail = "orders@example.com";
    const WorkFolder &work = site.state.work;
    for (int i = 0; i < SectionCount; ++i) {
        SectionSlot &s = page.slot(i);
        s.boxVisible = true;
        if (i % 5 == 1 || i % 5 == 2) {
            s.boxWidth = 4620;
            s.boxLeft = i % 5 == 2 ? 4620 : 0;
        }
        s.bar.visible = i % 7 == 0;
        auto text = [&](int n, const QByteArray &t) {
            Paragraph &p = s.paragraph(n);
            p.visible = true;
            p.caption = t;
            writeFile(work.filePath(SectionFiles::paragraphFile(i, n)), t);
        };
        switch (i % 10) {
        case 3: // a shop item
            s.button.caption = Marks::ShopItemCaption;
            text(1, "C" + QByteArray::number(i));
            text(2, Bench::words(random, 8));
            text(3, i % 20 == 3 ? QByteArray("10%") : QByteArray("12.50"));
            break;
        case 6: // an input field
            text(1, i % 20 == 6 ? QByteArray("TEXTBOX") : QByteArray("OPTION BUTTON"));
            text(2, "Question " + QByteArray::number(i) + ":");
            text(3, i % 20 == 6 ? QByteArray("YES") : QByteArray("Group"));
            break;
        case 8: // plain HTML, and once a cart display
            if (i == 8) {
                s.bar.caption = Marks::CartImageName;
            } else {
                text(1, "<!--html--><p class=\"note\">" + Bench::words(random, 30) + "</p>");
            }
            break;
        default: { // a design section with a picture and links
            const int shown = 1 + random.bounded(3);
            for (int n = 1; n <= shown; ++n)
                text(n, Bench::words(random, n == 1 ? 6 : 40 + random.bounded(80)));
            s.paragraph(1).bold = true;
            s.paragraph(1).fontSize = 13.5f;
            writeFile(work.filePath(SectionFiles::linkFile(i)), "bread\x01" "bread.html\x02" "honey\x01" "honey.html\x02");
            if (i % 2 == 0) {
                const QByteArray name = "p" + QByteArray::number(number) + "s" + QByteArray::number(i) + ".gif";
                s.bar.caption = name;
                s.image.left = i % 4 == 0 ? 75 : 8000;
                writeFile(work.imagePath(name), picture(random, 120, 80));
                writeFile(work.filePath(SectionFiles::altTextFile(i)), "A picture");
            }
        }
        }
    }
}

// Every file under a folder, read whole.
qint64 readTree(const QString &from)
{
    qint64 bytes = 0;
    const QDir source(from);
    for (const QFileInfo &info : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (info.isDir()) {
            bytes += readTree(info.filePath());
            continue;
        }
        QFile in(info.filePath());
        if (in.open(QIODevice::ReadOnly))
            bytes += in.readAll().size();
    }
    return bytes;
}

// Every file under a folder with its path below it.
void loadTree(const QString &from, const QString &prefix, QList<QPair<QString, QByteArray>> *files)
{
    const QDir source(from);
    for (const QFileInfo &info : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (info.isDir()) {
            loadTree(info.filePath(), prefix + info.fileName() + QLatin1Char('/'), files);
            continue;
        }
        QFile in(info.filePath());
        if (in.open(QIODevice::ReadOnly))
            files->append({prefix + info.fileName(), in.readAll()});
    }
}


constexpr int PicturePages = 80;

// A JPEG picture of 64 x 48 noisy pixels, about 2 KB.
QByteArray smallJpeg(QRandomGenerator &random)
{
    QImage image(64, 48, QImage::Format_RGB32);
    const QRgb base = random.generate();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, base ^ (random.generate() & 0x1f1f1f));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

// The project of the site of thousands of pictures: PicturePages pages of
// SectionCount design sections, each with a text and a picture.
bool writePictureProject(const QString &workRoot, const QString &project, QRandomGenerator &random)
{
    const WorkFolder work(workRoot, QStringLiteral("pictures.1000"));
    if (!work.create() || !work.createImagesFolder())
        return false;
    for (int number = 0; number < PicturePages; ++number) {
        Page page;
        page.settings.pageTitle = "Pictures " + QByteArray::number(number);
        page.settings.pageWidth = "600";
        for (int i = 0; i < SectionCount; ++i) {
            SectionSlot &s = page.slot(i);
            s.boxVisible = true;
            s.boxTop = float(i) * 1610;
            s.boxHeight = Geometry::FixedBoxHeight;
            s.paragraph(1).visible = true;
            s.paragraph(1).caption = Bench::words(random, 12);
            writeFile(work.filePath(SectionFiles::paragraphFile(i, 1)), s.paragraph(1).caption);
            const QByteArray name = "g" + QByteArray::number(number) + "s" + QByteArray::number(i) + ".jpg";
            s.bar.caption = name;
            s.image.left = 75;
            writeFile(work.imagePath(name), smallJpeg(random));
        }
        const QByteArray pageName = "pictures" + QByteArray::number(number) + ".html";
        writeFile(work.pageStorePath(pageName), ComposePageStore(page, pageName, work));
        work.clearSectionFiles();
        work.clearImages();
    }
    return WriteProjectFile(work, project);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    const QString workRoot = root.filePath(QStringLiteral("bin"));
    QDir().mkpath(workRoot);
    Q_INIT_RESOURCE(resources);
    for (const QString &name : {CartLibrary::ScriptFile1, CartLibrary::ScriptFile2, CartLibrary::CartPicture,
                                CartLibrary::DeletePicture}) {
        QFile f(QStringLiteral(":/data/") + name);
        if (f.open(QIODevice::ReadOnly))
            writeFile(workRoot + QLatin1Char('/') + name, f.readAll());
    }

    QRandomGenerator random(11);
    std::vector<SitePage> pages(PageCount);
    for (int i = 0; i < PageCount; ++i)
        buildPage(pages[std::size_t(i)], workRoot, i, random);

    const QString outA = root.filePath(QStringLiteral("out"));
    const QString outB = root.filePath(QStringLiteral("copy"));
    bool allWritten = true;
    auto writeSite = [&](const QString &folder) {
        QDir().mkpath(folder + QStringLiteral("/images"));
        for (SitePage &site : pages) {
            site.state.outputFolder = folder;
            site.state.timerRequest = OutputRunning;
            allWritten = WritePageHtml(site.page, site.state, {}) && allWritten;
        }
    };
    // The floor: the files the writer reads, read; the files it writes, written.
    writeSite(outA + QStringLiteral("0"));
    QList<QPair<QString, QByteArray>> written;
    loadTree(outA + QStringLiteral("0"), QString(), &written);
    qint64 inputBytes = 0;
    auto floorWork = [&](const QString &folder) {
        inputBytes = 0;
        for (const SitePage &site : pages)
            inputBytes += readTree(site.state.work.path());
        QDir().mkpath(folder + QStringLiteral("/images"));
        for (const auto &file : written) {
            QFile out(folder + QLatin1Char('/') + file.first);
            if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                out.write(file.second);
        }
    };
    // Taken in turns, so a busy machine weighs on both alike.
    std::vector<double> writeTimes;
    std::vector<double> floorTimes;
    for (int round = 1; round <= 9; ++round) {
        writeTimes.push_back(Bench::medianMs(1, [&] { writeSite(outA + QString::number(round)); }));
        floorTimes.push_back(Bench::medianMs(1, [&] { floorWork(outB + QStringLiteral("floor") + QString::number(round)); }));
    }
    std::sort(writeTimes.begin(), writeTimes.end());
    std::sort(floorTimes.begin(), floorTimes.end());
    const double writeMs = writeTimes[writeTimes.size() / 2];
    const double floorMs = floorTimes[floorTimes.size() / 2];
    // For comparison: copying the written site alone.
    qint64 bytes = 0;
    int round = 0;
    const double copyMs = Bench::medianMs(5, [&] {
        bytes = Bench::copyTree(outA + QStringLiteral("0"), outB + QString::number(round++));
    });

    // Reported beside its floor; only a page that could not be written fails the run
    // (the figure moves with the load of the machine).
    Bench::report("output of 50 pages x 100 sections with pictures", writeMs, floorMs, 3.0);
    std::printf("(floor: reading the %.1f MB of %d working folders and writing the %lld files, %.1f MB, of the site: "
                "%.2f ms; copying the written site alone: %.2f ms, ratio %.2f)\n",
                double(inputBytes) / (1024.0 * 1024.0), PageCount, qint64(written.size()), double(bytes) / (1024.0 * 1024.0),
                floorMs, copyMs, copyMs > 0 ? writeMs / copyMs : 0.0);
    // The site of thousands of pictures, by qmtool, and a plain copy of what
    // it wrote; taken in turns, each site thrown away once timed (but the
    // last), so the disk never has to catch up with earlier rounds.
    const QString project = root.filePath(QStringLiteral("pictures.qmp"));
    if (!writePictureProject(workRoot, project, random)) {
        std::printf("the site of pictures could not be made\n");
        return 1;
    }
    int folders = 0;
    const Bench::ToolOutput site = Bench::timeToolOutput(
        project, [&] { return root.filePath(QStringLiteral("pictures%1").arg(folders++)); },
        [](const QString &folder) { QDir(folder).removeRecursively(); });
    Bench::report("qmtool output of 8000 pictures, 80 pages", site.toolMs, site.copyMs, 3.0);
    std::printf("(floor: a plain copy of the %d files, %.1f MB, the tool wrote: %.2f ms)\n", site.files,
                double(site.bytes) / (1024.0 * 1024.0), site.copyMs);
    if (argc > 1) {
        QDir().mkpath(QString::fromLocal8Bit(argv[1]));
        QFile::remove(QString::fromLocal8Bit(argv[1]) + QStringLiteral("/pictures.qmp"));
        QFile::copy(project, QString::fromLocal8Bit(argv[1]) + QStringLiteral("/pictures.qmp"));
    }

    if (!allWritten) {
        std::printf("a page could not be written\n");
        return 1;
    }
    if (site.failed || site.files != PicturePages * (SectionCount + 1)) {
        std::printf("qmtool output did not write the site of pictures (%d files)\n", site.files);
        return 1;
    }
    return 0;
}
