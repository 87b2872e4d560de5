// Section Options' OK with a picture chosen in another folder, in the program
// put together as its main() does and driven as a user drives it: Browse, a
// click on the picture, O K. When the picture cannot be taken into the
// working folder's images folder (a link or a file in its place, a link
// there to the very folder the picture is in, a folder that cannot be
// written, a full disk, a picture that cannot be read) the OK changes
// nothing: the section keeps its picture and its other fields, the
// design window shows the page's own picture, nothing is written where a
// link points, and the user is told once. The dialog stays open on what the
// user chose, so that OK can be pressed again once the folder takes it.
#include "programfixture.h"

#include "../storage/storagetestutil.h"
#include "design/designwindow.h"
#include "model/sectionfiles.h"
#include "storage/pagestorefields.h"
#include "storage/pagestorereader.h"
#include "support/filesizelimit.h"
#include "support/foldersnapshot.h"
#include "support/uidriver.h"
#include "support/unreadablefile.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QPushButton>

#include <memory>
#include <optional>
#include <unistd.h>

using namespace MainWindowTest;
using namespace UiDriver;

namespace {

// The section's picture (a JPEG of stripes) and the one chosen elsewhere.
const QByteArray &basketBytes()
{
    static const QByteArray bytes = [] {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(QColor(200, 120, 40));
        for (int y = 0; y < 30; y += 6)
            for (int x = 0; x < 40; ++x)
                image.setPixel(x, y, qRgb(90, 50, 10));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG");
        return jpeg;
    }();
    return bytes;
}
const QByteArray &leafBytes()
{
    static const QByteArray bytes = StorageTest::pictureBytes(24, 16, 0xff30a030);
    return bytes;
}

// The home page: its first section shows basket.jpg beside its text, a
// second section below it.
QByteArray homeStore()
{
    return pageStore("index.html", {"Baskets of every size", "Open every day"}, "Home", "Arial",
                     [](Page &page, const WorkFolder &files) {
                         files.createImagesFolder();
                         QFile f(files.imagePath("basket.jpg"));
                         if (f.open(QIODevice::WriteOnly))
                             f.write(basketBytes());
                         SectionSlot &first = page.slot(0);
                         first.bar.caption = "basket.jpg";
                         first.image.visible = true;
                         first.paragraph(1).left = 40 * 15 + 200;
                         first.paragraph(1).width = 9240 - 40 * 15 - 320;
                     });
}

// Field `index` of section record `record` of a page store.
QByteArray recordField(const QByteArray &store, int record, int index)
{
    PageStoreReader reader(store);
    PageStoreReader::Field field;
    while (reader.next(field))
        if (field.index == index && field.record == record)
            return field.text();
    return "<no such field>";
}

// A way the picture cannot be taken in, while alive.
class Fault
{
public:
    Fault(const QString &kind, const WorkFolder &work, const QString &source) : m_kind(kind), m_work(work)
    {
        if (kind == QLatin1String("images folder a link")) {
            m_unreadable.emplace(UnreadableFile::Fault::LinkedImagesFolder, QString(), work.path());
            m_made = m_unreadable->made();
        } else if (kind == QLatin1String("images folder a file")) {
            m_made = QDir().rename(work.imagesPath(), m_away.filePath(QStringLiteral("images")));
            QFile file(work.imagesPath());
            m_made = m_made && file.open(QIODevice::WriteOnly) && file.write("not a folder") == 12;
        } else if (kind == QLatin1String("images folder mode 555")) {
            m_made = QFile::setPermissions(work.imagesPath(), ReadAndEnter);
        } else if (kind.startsWith(LinkToPictures)) {
            // The images folder moved out of the way, a link to the folder
            // that holds leaf.gif in its place. Picked from the list, the
            // link comes once the list shows the images folder, which holds
            // an older leaf.gif of its own.
            m_pictures = QFileInfo(source).path();
            if (pickedFromList(kind))
                m_made = writeOlderLeaf(work);
            else
                m_made = linkToPictures();
        } else if (kind == QLatin1String("picture read error")) {
            m_unreadable.emplace(UnreadableFile::Fault::ReadError, source);
            m_made = m_unreadable->made();
        } else if (kind == QLatin1String("picture mode 000")) {
            m_unreadable.emplace(UnreadableFile::Fault::NoPermission, source);
            m_made = m_unreadable->made();
        } else {
            m_made = kind == QLatin1String("full disk"); // only while the OK runs
        }
    }
    ~Fault() { restore(); }

    static QStringList all()
    {
        return {QStringLiteral("images folder a link"), QStringLiteral("images folder a file"),
                QStringLiteral("images folder mode 555"), QStringLiteral("full disk"),
                QStringLiteral("picture read error"), QStringLiteral("picture mode 000"),
                LinkToPictures + QStringLiteral(", picked by browsing"),
                LinkToPictures + QStringLiteral(", picked from the list")};
    }
    // Whether leaf.gif is clicked in the list of the images folder the
    // dialog opens with, rather than in the browser.
    static bool pickedFromList(const QString &kind) { return kind.endsWith(QLatin1String("from the list")); }
    // The link put in place while the dialog is up, for a row that makes it late.
    bool linkNow() { return !pickedFromList(m_kind) || linkToPictures(); }
    // Why a row cannot run here, or nullptr.
    static const char *skipped(const QString &kind)
    {
        if (::geteuid() == 0 && kind == QLatin1String("images folder mode 555"))
            return "root writes into a folder whatever its permissions, so mode 555 makes no write fail";
        if (::geteuid() == 0 && kind == QLatin1String("picture mode 000"))
            return UnreadableFile::skipped(UnreadableFile::Fault::NoPermission);
        return nullptr;
    }
    // What the message names for it.
    static QString reason(const QString &kind)
    {
        if (kind == QLatin1String("images folder a link") || kind.startsWith(LinkToPictures))
            return QStringLiteral("images is a symbolic link");
        if (kind == QLatin1String("images folder a file"))
            return QStringLiteral("images cannot be opened: Not a directory");
        if (kind == QLatin1String("images folder mode 555"))
            return QStringLiteral("leaf.gif could not be copied into ");
        if (kind == QLatin1String("full disk"))
            return QStringLiteral("leaf.gif could not be copied into ");
        if (kind == QLatin1String("picture mode 000"))
            return QStringLiteral("leaf.gif could not be read: Permission denied");
        return QStringLiteral("leaf.gif could not be read: Input/output error");
    }

    // How the message of a failed copy ends: the system's reason.
    static QString ending(const QString &kind)
    {
        if (kind == QLatin1String("images folder mode 555"))
            return QStringLiteral("images: Permission denied");
        if (kind == QLatin1String("full disk"))
            return QStringLiteral("images: File too large");
        return QString();
    }

    bool made() const { return m_made; }
    bool isLink() const { return (m_unreadable && m_unreadable->isLink()) || !m_pictures.isEmpty(); }
    QString linkTarget() const { return m_unreadable ? m_unreadable->linkTarget() : m_pictures; }
    // A disk with a few bytes left while the OK runs.
    std::optional<FileSizeLimit> whileOk() const
    {
        std::optional<FileSizeLimit> limit;
        if (m_kind == QLatin1String("full disk"))
            limit.emplace(64);
        return limit;
    }

    bool restore()
    {
        if (!m_made)
            return true;
        m_made = false;
        if (m_unreadable)
            return m_unreadable->restore();
        if (!m_pictures.isEmpty())
            return !QFileInfo(m_work.imagesPath()).isSymLink()
                || (QFile::remove(m_work.imagesPath())
                    && QDir().rename(m_away.filePath(QStringLiteral("images")), m_work.imagesPath()));
        if (m_kind == QLatin1String("images folder a file"))
            return QFile::remove(m_work.imagesPath())
                && QDir().rename(m_away.filePath(QStringLiteral("images")), m_work.imagesPath());
        if (m_kind == QLatin1String("images folder mode 555"))
            return QFile::setPermissions(m_work.imagesPath(), ReadAndEnter | QFile::WriteOwner);
        return true;
    }

private:
    static inline const QString LinkToPictures = QStringLiteral("images a link to the picture's folder");

    bool linkToPictures()
    {
        return QDir().rename(m_work.imagesPath(), m_away.filePath(QStringLiteral("images")))
            && QFile::link(m_pictures, m_work.imagesPath());
    }
    static bool writeOlderLeaf(const WorkFolder &work)
    {
        QFile older(work.imagePath("leaf.gif"));
        const QByteArray bytes = StorageTest::pictureBytes(10, 10, 0xff202020);
        return older.open(QIODevice::WriteOnly) && older.write(bytes) == bytes.size();
    }

    static constexpr QFile::Permissions ReadAndEnter{QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
                                                     | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther};
    QString m_kind;
    WorkFolder m_work;
    QString m_pictures; // where the images folder's link leads
    QTemporaryDir m_away;
    std::optional<UnreadableFile> m_unreadable;
    bool m_made = false;
};

} // namespace

class TestSectionPicture : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    ProgramTest::RealBoxes m_dialogs;
    std::unique_ptr<MainWindow> m_window;

    MainWindow &w() { return *m_window; }
    DesignWindow *design() { return w().designWindow(); }
    QString path(const QString &name) const { return m_home.filePath(name); }
    static QString tag() { return ProgramTest::dataTagAsName(); }

    // The shop opened on its home page, and a folder elsewhere holding
    // leaf.gif, where the image browser starts.
    QString openShop(QString *source)
    {
        const QString project = path(QStringLiteral("shop-%1.qmp").arg(tag()));
        writeFile(project, projectBytes({homeStore()}));
        ProgramTest::openProject(w(), m_dialogs, project);
        ProgramTest::choosePage(w(), QStringLiteral("index.html"));
        settle();
        const QString pictures = path(QStringLiteral("pictures-%1").arg(tag()));
        QDir().mkpath(pictures);
        *source = pictures + QStringLiteral("/leaf.gif");
        writeFile(*source, leafBytes());
        w().state().lastFolder = pictures;
        return project;
    }

    // Section Options of the first section: Underline Section ticked, Browse
    // (unless `fromList`: the list the dialog opens with), `beforeClick`,
    // leaf.gif clicked and O K, `duringOk` alive while the OK runs; then
    // `afterOk` with the dialog if it is still up, and Cancel if it still is.
    void chooseLeaf(const std::function<std::optional<FileSizeLimit>()> &duringOk,
                    const std::function<void(QWidget *)> &afterOk, bool fromList = false,
                    const std::function<void()> &beforeClick = {},
                    const QString &picture = QStringLiteral("leaf.gif"))
    {
        ProgramTest::sectionOptions(w(), 0, [&](QWidget *d) {
            click(child<QCheckBox>(d, "unsec"));
            if (!fromList)
                click(child<QPushButton>(d, "browse"));
            if (beforeClick)
                beforeClick();
            auto *files = child<QListWidget>(d, "pictureList");
            const QList<QListWidgetItem *> leaf = files->findItems(picture, Qt::MatchExactly);
            QCOMPARE(leaf.size(), 1);
            QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(leaf.first()).center());
            {
                const std::optional<FileSizeLimit> limit = duringOk();
                click(child<QPushButton>(d, "okbut"));
            }
            afterOk(QApplication::activeModalWidget() == d && d->isVisible() ? d : nullptr);
            if (QApplication::activeModalWidget() == d && d->isVisible())
                click(child<QPushButton>(d, "Cancelbut"));
        });
    }

    // The design window draws `image` (decoded from the picture's bytes)
    // where the first section's picture is.
    void showsInFirstSection(const QImage &image)
    {
        design()->refresh();
        settle();
        const QImage shown = design()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect at = design()->imageRect(0);
        QCOMPARE(at.size(), image.size());
        // The top rows lie under the section's options button.
        const QImage expected = image.convertToFormat(QImage::Format_RGB32);
        const QImage drawn = shown.copy(at.adjusted(0, 12, 0, 0));
        const QImage wanted = expected.copy(0, 12, expected.width(), expected.height() - 12);
        QCOMPARE(drawn, wanted);
    }

private Q_SLOTS:
    void initTestCase() { ProgramTest::useHome(m_home, &m_dialogs); }
    void init()
    {
        m_dialogs = ProgramTest::RealBoxes();
        ProgramTest::startProgram(m_window, QString(), true);
    }
    void cleanup() { ProgramTest::closeProgram(m_window); }
    void cleanupTestCase() { UserDialogs::setInstance(nullptr); }

    void pictureThatCannotBeTakenInChangesNothing_data()
    {
        QTest::addColumn<QString>("fault");
        for (const QString &fault : Fault::all())
            QTest::newRow(qPrintable(fault)) << fault;
    }
    void pictureThatCannotBeTakenInChangesNothing()
    {
        QFETCH(QString, fault);
        if (const char *why = Fault::skipped(fault))
            QSKIP(why);
        QString source;
        const QString project = openShop(&source);
        QCOMPARE(m_dialogs.messages, QStringList());
        const WorkFolder &work = w().state().work;
        QCOMPARE(w().page().slot(0).imageFile(), QByteArray("basket.jpg"));
        showsInFirstSection(QImage::fromData(basketBytes()));

        Fault made(fault, work, source);
        QVERIFY(made.made());
        const Page before = w().page();
        QMap<QString, QByteArray> workFiles, pointedAt;
        const auto lookBefore = [&] {
            workFiles = folderSnapshot(work.path());
            if (made.isLink())
                pointedAt = folderSnapshot(made.linkTarget());
        };
        lookBefore();

        bool stayedOpen = false;
        chooseLeaf([&] { return made.whileOk(); },
                   [&](QWidget *d) {
                       stayedOpen = d != nullptr;
                       // Nothing of the page changed while the dialog is up.
                       QVERIFY(w().page() == before);
                   },
                   Fault::pickedFromList(fault),
                   [&] {
                       if (Fault::pickedFromList(fault)) {
                           QVERIFY(made.linkNow());
                           lookBefore();
                       }
                   });
        QVERIFY(stayedOpen);
        QCOMPARE(m_dialogs.messages.size(), 1);
        const QString told = m_dialogs.messages.first();
        QVERIFY2(told.startsWith(QStringLiteral("The section options were not applied: "))
                     && told.contains(Fault::reason(fault)) && told.endsWith(Fault::ending(fault)),
                 qPrintable(told));

        // The section keeps its picture and every other field; nothing was
        // written in the working folder, nor where its link points.
        const SectionSlot &first = w().page().slot(0);
        QCOMPARE(first.imageFile(), QByteArray("basket.jpg"));
        QCOMPARE(first, before.slot(0));
        QCOMPARE(w().page().settings, before.settings);
        QCOMPARE(folderSnapshot(work.path()), workFiles);
        if (made.isLink())
            QCOMPARE(folderSnapshot(made.linkTarget()), pointedAt);
        QCOMPARE(w().state().lastFolder, QFileInfo(source).path());

        // Put right: the design window shows the section's own picture, and
        // one Save stores it whole.
        QVERIFY(made.restore());
        showsInFirstSection(QImage::fromData(basketBytes()));
        w().state().modified = UnsavedChanges;
        trigger(w(), "savemenu");
        settle();
        QVERIFY2(m_dialogs.messages.size() == 1, qPrintable(m_dialogs.messages.join(QLatin1String("\n--\n"))));
        const QByteArray store = ProgramTest::projectStores(project).value(QStringLiteral("index.html.qmt"));
        QCOMPARE(recordField(store, 0, PageStoreFields::ImageFile), QByteArray("basket.jpg"));
        QCOMPARE(recordField(store, 0, PageStoreFields::ImageLength), QByteArray::number(basketBytes().size()));
        QCOMPARE(recordField(store, 0, PageStoreFields::ImageBytes), basketBytes());
        QVERIFY(!store.contains("leaf.gif"));
    }

    // The dialog left open: once the images folder is the working folder's
    // own again, O K takes the picture chosen, with the other field chosen.
    void okAgainOnceTheFolderTakesThePicture()
    {
        QString source;
        const QString project = openShop(&source);
        const WorkFolder &work = w().state().work;
        std::optional<Fault> made;
        made.emplace(QStringLiteral("images folder a link"), work, source);
        QVERIFY(made->made());
        chooseLeaf([] { return std::optional<FileSizeLimit>(); },
                   [&](QWidget *d) {
                       QVERIFY(d);
                       QCOMPARE(m_dialogs.messages.size(), 1);
                       QVERIFY(made->restore());
                       click(child<QPushButton>(d, "okbut"));
                   });
        QCOMPARE(m_dialogs.messages.size(), 1);
        const SectionSlot &first = w().page().slot(0);
        QCOMPARE(first.imageFile(), QByteArray("leaf.gif"));
        QVERIFY(first.bar.visible);
        QCOMPARE(work.read(QStringLiteral("images/leaf.gif")).bytes, leafBytes());
        showsInFirstSection(QImage::fromData(leafBytes()));

        trigger(w(), "savemenu");
        settle();
        QCOMPARE(m_dialogs.messages.size(), 1);
        const QByteArray store = ProgramTest::projectStores(project).value(QStringLiteral("index.html.qmt"));
        QCOMPARE(recordField(store, 0, PageStoreFields::ImageFile), QByteArray("leaf.gif"));
        QCOMPARE(recordField(store, 0, PageStoreFields::ImageBytes), leafBytes());
    }

    // A picture of the same name as the section's, picked in another
    // folder, replaces the section's: the images folder holds its bytes, the
    // design window draws it, and Save stores it.
    void pictureOfTheSameNameFromElsewhereReplacesIt()
    {
        QString source;
        const QString project = openShop(&source);
        const WorkFolder &work = w().state().work;
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(QColor(30, 60, 200));
        QByteArray elsewhere;
        QBuffer buffer(&elsewhere);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(image.save(&buffer, "JPG"));
        QVERIFY(elsewhere != basketBytes());
        writeFile(QFileInfo(source).path() + QStringLiteral("/basket.jpg"), elsewhere);
        QCOMPARE(work.read(QStringLiteral("images/basket.jpg")).bytes, basketBytes());

        chooseLeaf([] { return std::optional<FileSizeLimit>(); }, [](QWidget *d) { QVERIFY(!d); }, false, {},
                   QStringLiteral("basket.jpg"));
        QCOMPARE(m_dialogs.messages, QStringList());
        QCOMPARE(w().page().slot(0).imageFile(), QByteArray("basket.jpg"));
        QCOMPARE(work.read(QStringLiteral("images/basket.jpg")).bytes, elsewhere);
        showsInFirstSection(QImage::fromData(elsewhere));

        trigger(w(), "savemenu");
        settle();
        QCOMPARE(m_dialogs.messages, QStringList());
        const QByteArray store = ProgramTest::projectStores(project).value(QStringLiteral("index.html.qmt"));
        QCOMPARE(recordField(store, 0, PageStoreFields::ImageFile), QByteArray("basket.jpg"));
        QCOMPARE(recordField(store, 0, PageStoreFields::ImageBytes), elsewhere);
    }
};

QTEST_MAIN(TestSectionPicture)
#include "test_sectionpicture.moc"
