// Site storage speed: a page store of 100 sections, each with a 100 KiB
// picture, written and read; a project of 50 such pages packed and unpacked.
// Each is printed beside a plain copy of the same bytes in the same run.
// Page stores and project files are saved atomically and synced to disk
// (QSaveFile), so their target is judged against the same copy synced to disk;
// loading and unpacking write plain files and are judged against the plain copy.

#include "benchutil.h"

#include "model/files.h"
#include "model/page.h"
#include "model/programstate.h"
#include "model/sectionfiles.h"
#include "storage/pagestoreloader.h"
#include "storage/pagestorewriter.h"
#include "storage/projectfile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>

#include <unistd.h>

namespace {

constexpr int Sections = 100;
constexpr int PictureBytes = 100 * 1024;
constexpr int Pages = 50;

QByteArray readWhole(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void writePlain(const QString &path, const QByteArray &bytes, bool sync = false)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    f.flush();
    if (sync)
        ::fdatasync(f.handle());
}

// Prints the plain copy beside the work; the target is judged against `floorMs`.
bool reportBoth(const char *name, double ms, double plainMs, double floorMs, const char *floorName)
{
    std::printf("%-48s %9.2f ms   plain copy %9.2f ms   ratio %5.2f\n", name, ms, plainMs, plainMs > 0 ? ms / plainMs : 0);
    const QByteArray label = QByteArray("  against ") + floorName;
    return Bench::report(label.constData(), ms, floorMs, 1.5);
}

// A real JPEG picture padded to 100 KiB (readers ignore what follows its end).
QByteArray picture(int seed)
{
    QImage image(160, 120, QImage::Format_RGB32);
    QRandomGenerator random(quint32(seed + 1));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, random.generate() | 0xff000000);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    bytes = bytes.left(PictureBytes);
    bytes.append(QByteArray(PictureBytes - bytes.size(), '\0'));
    return bytes;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // QM_BENCH_DIR chooses the file system (a RAM disk such as /dev/shm
    // leaves out the disk's own noise).
    const QByteArray place = qgetenv("QM_BENCH_DIR");
    QTemporaryDir root(place.isEmpty() ? QDir::tempPath() + QStringLiteral("/bench_storage-XXXXXX")
                                       : QString::fromLocal8Bit(place) + QStringLiteral("/bench_storage-XXXXXX"));
    ProgramState state;
    state.work = WorkFolder(root.path(), QStringLiteral("bench.1000"));
    state.work.create();
    state.work.createImagesFolder();

    // The page: 100 design sections, each with a picture and a paragraph.
    Page page;
    QStringList pictureFiles;
    for (int i = 0; i < Sections; ++i) {
        SectionSlot &s = page.slot(i);
        s.boxVisible = true;
        s.boxTop = float(i * 1610);
        s.bar.caption = QByteArray("picture") + QByteArray::number(i) + ".jpg";
        s.paragraph(1).visible = true;
        s.paragraph(1).caption = "Section text " + QByteArray::number(i);
        writePlain(state.work.imagePath(s.bar.caption), picture(i));
        writePlain(state.work.filePath(SectionFiles::paragraphFile(i, 1)), s.paragraph(1).caption);
        pictureFiles << state.work.imagePath(s.bar.caption);
    }
    const QByteArray pageName = QByteArrayLiteral("index.html");
    state.pageToSave = state.loadedPageName = pageName;
    const QString storePath = state.work.pageStorePath(pageName);
    const QString copyPath = root.path() + QStringLiteral("/copy.bin");
    bool ok = true;

    // Writing the page store. A store that holds the page already is left
    // as it is (the save compares and writes nothing), so the page changes
    // before each save: each one writes the store anew.
    SavePageStore(page, state);
    float moved = page.slot(0).boxTop;
    bool saved = true;
    const double save = Bench::medianMs(11, [&] {
        const Files::Version before = Files::versionOf(storePath);
        page.slot(0).boxTop = ++moved;
        saved = SavePageStore(page, state) && !(Files::versionOf(storePath) == before) && saved;
    });
    if (!saved) {
        std::printf("a save did not write the page store\n");
        ok = false;
    }
    auto saveCopy = [&](bool sync) {
        return Bench::medianMs(11, [&] {
            QFile::remove(copyPath);
            QByteArray all;
            for (int i = 0; i < Sections; ++i) {
                all += readWhole(pictureFiles[i]);
                all += readWhole(state.work.filePath(SectionFiles::paragraphFile(i, 1)));
            }
            writePlain(copyPath, all, sync);
        });
    };
    const double savePlain = saveCopy(false);
    const double saveSynced = saveCopy(true);
    ok &= reportBoth("page store write (100 x 100 KiB)", save, savePlain, saveSynced, "copy synced to disk");

    // Reading it back: the section files and pictures are written again.
    const QByteArray store = readWhole(storePath);
    Page loaded;
    const double load = Bench::medianMs(11, [&] {
        if (!LoadPage(loaded, state, pageName).isEmpty() || loaded.sectionCount() != Sections)
            std::printf("the page did not load whole\n");
    });
    const double loadFloor = Bench::medianMs(11, [&] {
        const QByteArray bytes = readWhole(storePath);
        qsizetype at = 0;
        for (int i = 0; i < Sections; ++i) {
            QFile::remove(pictureFiles[i]);
            QFile::remove(state.work.filePath(SectionFiles::paragraphFile(i, 1)));
            writePlain(pictureFiles[i], bytes.mid(at, PictureBytes));
            writePlain(state.work.filePath(SectionFiles::paragraphFile(i, 1)), bytes.mid(at, 16));
            at += PictureBytes;
        }
    });
    ok &= reportBoth("page store read (100 x 100 KiB)", load, loadFloor, loadFloor, "plain copy");

    // A site of 50 such pages.
    const QString siteFolder = root.path() + QStringLiteral("/site");
    QDir().mkpath(siteFolder);
    QStringList storeFiles;
    for (int p = 0; p < Pages; ++p) {
        QByteArray copy = store;
        const QByteArray name = "page" + QByteArray::number(p) + ".html";
        copy.replace(0, copy.indexOf('\a'), name);
        storeFiles << siteFolder + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".qmt");
        writePlain(storeFiles.last(), copy);
    }
    const QString project = root.path() + QStringLiteral("/site.qmp");
    const double pack = Bench::medianMs(5, [&] {
        QFile::remove(project);
        WriteProjectFile(siteFolder, project);
    });
    auto packCopy = [&](bool sync) {
        return Bench::medianMs(5, [&] {
            QFile::remove(copyPath);
            QFile out(copyPath);
            out.open(QIODevice::WriteOnly | QIODevice::Truncate);
            for (const QString &f : storeFiles)
                out.write(readWhole(f));
            out.flush();
            if (sync)
                ::fdatasync(out.handle());
        });
    };
    const double packPlain = packCopy(false);
    const double packSynced = packCopy(true);
    ok &= reportBoth("project pack (50 pages)", pack, packPlain, packSynced, "copy synced to disk");

    const QString unpacked = root.path() + QStringLiteral("/unpacked");
    const double unpack = Bench::medianMs(5, [&] {
        QDir(unpacked).removeRecursively();
        QDir().mkpath(unpacked);
        UnpackProjectFile(project, unpacked, nullptr, nullptr);
    });
    const int unpackedStores = int(PageStoreFiles(unpacked).size());
    const double unpackFloor = Bench::medianMs(5, [&] {
        QDir(unpacked).removeRecursively();
        QDir().mkpath(unpacked);
        QFile in(project);
        in.open(QIODevice::ReadOnly);
        const qint64 each = (in.size() - 29) / Pages;
        in.seek(29);
        for (int p = 0; p < Pages; ++p)
            writePlain(unpacked + QStringLiteral("/copy") + QString::number(p), in.read(each));
    });
    ok &= reportBoth("project unpack (50 pages)", unpack, unpackFloor, unpackFloor, "plain copy");

    if (unpackedStores != Pages) {
        std::printf("unpack produced %d page stores\n", unpackedStores);
        ok = false;
    }
    return ok ? 0 : 1;
}
