// Every command that reads a working file and then writes, in the program put
// together as its main() does and driven as a user drives it: with the file
// unreadable (a folder in its place, a read error, mode 000), or the working
// folder or its images folder a link to a folder elsewhere, the file keeps
// its bytes, nothing is written where a link points, the command says so
// once, and once the file reads again one Save stores its text whole.
#include "programfixture.h"

#include "../storage/storagetestutil.h"
#include "model/constants.h"
#include "model/sectionfiles.h"
#include "support/foldersnapshot.h"
#include "support/uidriver.h"
#include "support/unreadablefile.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

using namespace MainWindowTest;
using namespace UiDriver;
using Fault = UnreadableFile::Fault;

namespace {

enum class Command {
    Editor,            // open the paragraph, type, leave it for another
    LinkManagerClose,  // Tools > Links In This Section, Close
    LinkManagerAdd,    // the same, a link typed and Add, Close
    LinkManagerRemove, // the same, the list's first link and Remove, Close
    ToPlainHtml,       // Section Options: Plain html, O K
    FromPlainHtml,     // Section Options of a plain HTML section: Design, O K
    ToShopItem,        // Section Options: Shopping Item, O K
    RemovePicture,     // Section Options of the section with the picture: Plain html, Remove
    Paste,             // Paste Section over the second section (the first copied before)
    ImportShopItems,   // File > Import Shop Items
    Save               // File > Save
};

const QByteArray Picture = StorageTest::pictureBytes(16, 12);
const QByteArray ImageLink = "http://example.com/red\" target=\"_top";
const QByteArray Links = "shop\x01http://example.com/shop\x02";

void writeWorkFile(const WorkFolder &files, const QString &name, const QByteArray &bytes)
{
    QFile f(files.filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The home page: a design section of three paragraphs with a picture and
// every link file, a second design section, a plain HTML section and a shop
// item.
QByteArray indexStore()
{
    return pageStore("index.html", {"Alpha one", "Beta one", "<!--html-->\r\n<b>Gamma</b>", "P1"}, "Home", "Arial",
                     [](Page &page, const WorkFolder &files) {
                         SectionSlot &first = page.slot(0);
                         const QList<QByteArray> texts = {"Alpha one", "Alpha two", "Alpha three"};
                         for (int p = 1; p <= 3; ++p) {
                             first.paragraph(p).visible = true;
                             first.paragraph(p).caption = texts[p - 1];
                             writeWorkFile(files, SectionFiles::paragraphFile(0, p), texts[p - 1]);
                         }
                         files.createImagesFolder();
                         first.bar.caption = "pic.png";
                         QFile f(files.imagePath("pic.png"));
                         if (f.open(QIODevice::WriteOnly))
                             f.write(Picture);
                         writeWorkFile(files, SectionFiles::anchorFile(0), "alpha");
                         writeWorkFile(files, SectionFiles::linkFile(0), Links);
                         writeWorkFile(files, SectionFiles::imageLinkFile(0), ImageLink);
                         writeWorkFile(files, SectionFiles::altTextFile(0), "Red pen");
                         SectionSlot &item = page.slot(3);
                         item.button.caption = Marks::ShopItemCaption;
                         for (int p = 2; p <= 3; ++p) {
                             item.paragraph(p).visible = true;
                             item.paragraph(p).caption = p == 2 ? "Blue pen" : "2.50";
                             writeWorkFile(files, SectionFiles::paragraphFile(3, p), item.paragraph(p).caption);
                         }
                     });
}

// The working file each command reads before it writes.
QString fileOf(Command command)
{
    switch (command) {
    case Command::Editor:
    case Command::ToPlainHtml:
    case Command::RemovePicture:
    case Command::Save: return SectionFiles::paragraphFile(0, 1);
    case Command::LinkManagerClose: return SectionFiles::imageLinkFile(0);
    case Command::LinkManagerAdd: return SectionFiles::anchorFile(0);
    case Command::LinkManagerRemove: return SectionFiles::linkFile(0);
    case Command::FromPlainHtml: return SectionFiles::paragraphFile(2, 1);
    case Command::ToShopItem: return SectionFiles::paragraphFile(0, 3);
    case Command::Paste: return SectionFiles::paragraphFile(1, 1);
    case Command::ImportShopItems: return SectionFiles::paragraphFile(3, 2);
    }
    return QString();
}

// Whether the command works on the images folder (a link there is its
// failure to tell); the others leave it alone and tell nothing of it.
bool usesImages(Command command)
{
    return command == Command::Paste || command == Command::ImportShopItems || command == Command::Save;
}

} // namespace

Q_DECLARE_METATYPE(Command)

class TestReadThenWrite : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    ProgramTest::RealBoxes m_dialogs;
    std::unique_ptr<MainWindow> m_window;

    MainWindow &w() { return *m_window; }
    DesignWindow *design() { return w().designWindow(); }
    QString path(const QString &name) const { return m_home.filePath(name); }
    static QString tag() { return ProgramTest::dataTagAsName(); }

    QString openShop()
    {
        const QString project = path(QStringLiteral("shop-%1.qmp").arg(tag()));
        writeFile(project, projectBytes({indexStore()}));
        ProgramTest::openProject(w(), m_dialogs, project);
        ProgramTest::choosePage(w(), QStringLiteral("index.html"));
        return project;
    }

    // Section `slot` selected, and no editor left open over its paragraph
    // (the click opens one; one on the background puts it away).
    void select(int slot)
    {
        clickBareBox(design(), slot);
        settle();
        const QPoint background = design()->rect().bottomRight() - QPoint(2, 2);
        QTest::mouseClick(design(), Qt::LeftButton, {}, background);
        settle();
        QCOMPARE(w().state().currentSection, qint16(slot));
    }

    // Tools > Links In This Section on the section selected, `drive` working the
    // Link Manager once it is up (a message told as it opens comes first);
    // Close ends it.
    void linkManager(const std::function<void(QWidget *)> &drive)
    {
        bool driven = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal->objectName() != QLatin1String("linkman"))
                return;
            poll.stop();
            driven = true;
            drive(modal);
            QTest::mouseClick(child<QPushButton>(modal, "closeButton"), Qt::LeftButton);
        });
        poll.start(20);
        trigger(w(), "linkallmenu");
        QTRY_VERIFY(!QApplication::activeModalWidget());
        poll.stop();
        QVERIFY(driven);
        settle();
        activate(&w());
    }

    static void typeInto(QWidget *dialog, const char *box, const QString &text)
    {
        auto *edit = child<QLineEdit>(dialog, box);
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }

    void chooseKind(int slot, const char *kind)
    {
        ProgramTest::sectionOptions(w(), slot, [kind](QWidget *d) {
            click(child<QRadioButton>(d, kind));
            click(child<QPushButton>(d, "okbut"));
        });
    }

    void run(Command command)
    {
        switch (command) {
        case Command::Editor: {
            QPlainTextEdit *editor = ProgramTest::openParagraph(w(), 0, 1);
            QWidget *typedInto = editor ? editor : QApplication::focusWidget();
            if (typedInto)
                QTest::keyClicks(typedInto, QStringLiteral("X"));
            settle();
            ProgramTest::openParagraph(w(), 1, 1);
            settle();
            break;
        }
        case Command::LinkManagerClose:
            linkManager([](QWidget *) {});
            break;
        case Command::LinkManagerAdd:
            linkManager([](QWidget *d) {
                typeInto(d, "linkTextBox", QStringLiteral("pens"));
                typeInto(d, "linkAddressBox", QStringLiteral("http://example.com/pens"));
                // A button the dialog disabled takes no click.
                QTest::mouseClick(child<QPushButton>(d, "addButton"), Qt::LeftButton);
            });
            break;
        case Command::LinkManagerRemove:
            linkManager([](QWidget *d) {
                auto *list = child<QListWidget>(d, "linkList");
                list->setFocus();
                if (list->count() > 0)
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                      list->visualItemRect(list->item(0)).center());
                QTest::mouseClick(child<QPushButton>(d, "removeButton"), Qt::LeftButton);
            });
            break;
        case Command::ToPlainHtml: chooseKind(0, "plain"); break;
        case Command::FromPlainHtml: chooseKind(2, "normsec"); break;
        case Command::ToShopItem: chooseKind(0, "shopitem"); break;
        case Command::RemovePicture:
            ProgramTest::sectionOptions(w(), 0, [](QWidget *d) {
                click(child<QRadioButton>(d, "plain"));
                click(child<QPushButton>(d, "delimg"));
            });
            break;
        case Command::Paste:
            trigger(w(), "mnuPasteSection");
            settle();
            break;
        case Command::ImportShopItems: {
            const QString items = path(QStringLiteral("items-%1.csv").arg(tag()));
            writeFile(items, "\"P1\",\"Green pen\",3.00\r\n");
            m_dialogs.openAnswers = {items};
            trigger(w(), "importmenu");
            settle();
            break;
        }
        case Command::Save:
            w().state().modified = UnsavedChanges;
            trigger(w(), "savemenu");
            settle();
            break;
        }
        QTest::qWait(100); // long enough for a second message to show
        QVERIFY(!QApplication::activeModalWidget());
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

    void unreadableFileIsNeverWrittenOver_data()
    {
        QTest::addColumn<Command>("command");
        QTest::addColumn<Fault>("fault");
        const QList<std::pair<const char *, Command>> commands = {
            {"editor", Command::Editor},
            {"Link Manager, Close", Command::LinkManagerClose},
            {"Link Manager, Add", Command::LinkManagerAdd},
            {"Link Manager, Remove", Command::LinkManagerRemove},
            {"Section Options to plain HTML", Command::ToPlainHtml},
            {"Section Options from plain HTML", Command::FromPlainHtml},
            {"Section Options to shop item", Command::ToShopItem},
            {"Section Options, Remove picture", Command::RemovePicture},
            {"Paste Section", Command::Paste},
            {"Import Shop Items", Command::ImportShopItems},
            {"Save", Command::Save},
        };
        for (const auto &[name, command] : commands)
            for (Fault fault : UnreadableFile::all())
                QTest::addRow("%s, %s", name, UnreadableFile::name(fault)) << command << fault;
    }
    void unreadableFileIsNeverWrittenOver()
    {
        QFETCH(Command, command);
        QFETCH(Fault, fault);
        if (const char *why = UnreadableFile::skipped(fault))
            QSKIP(why);
        const QString project = openShop();
        const WorkFolder &work = w().state().work;
        // The section the command works on is selected first (a click
        // there reads its files too, and would tell on its own).
        if (command == Command::Paste) {
            select(0);
            trigger(w(), "mnuCopySection");
            settle();
            select(1);
        } else {
            select(0);
        }
        QCOMPARE(m_dialogs.messages, QStringList());

        const QString file = work.filePath(fileOf(command));
        const QByteArray held = readFile(file);
        QVERIFY(held != "<missing>");
        UnreadableFile unreadable(fault, file, work.path());
        QVERIFY(unreadable.made());
        const QMap<QString, QByteArray> pointedAt =
            unreadable.isLink() ? folderSnapshot(unreadable.linkTarget()) : QMap<QString, QByteArray>();

        run(command);
        if (QTest::currentTestFailed())
            return;

        // Told once. An images folder the command has no business with is
        // no failure of it: it does its work and tells nothing.
        const bool refused = fault != Fault::LinkedImagesFolder || usesImages(command);
        QVERIFY2(m_dialogs.messages.size() == (refused ? 1 : 0),
                 qPrintable(m_dialogs.messages.join(QLatin1String("\n--\n"))));
        if (unreadable.isLink()) {
            QVERIFY(QFileInfo(unreadable.path()).isSymLink());
            QCOMPARE(folderSnapshot(unreadable.linkTarget()), pointedAt);
        } else if (fault == Fault::FolderInPlace) {
            QVERIFY(QFileInfo(file).isDir());
        }

        // Readable again: a file the command refused holds what it held, and
        // one Save stores it with the page's picture.
        const int told = int(m_dialogs.messages.size());
        QVERIFY(unreadable.restore());
        if (!refused)
            return;
        QCOMPARE(readFile(file), held);
        w().state().modified = UnsavedChanges;
        trigger(w(), "savemenu");
        settle();
        QVERIFY2(m_dialogs.messages.size() == told, qPrintable(m_dialogs.messages.join(QLatin1String("\n--\n"))));
        const QByteArray store = ProgramTest::projectStores(project).value(QStringLiteral("index.html.qmt"));
        QVERIFY(store.contains(held));
        QVERIFY(store.contains(Picture));
    }

    // The Link Manager opened over a section name or alternate text that
    // cannot be read says so once, as it opens, and that box takes no key:
    // nothing typed there is shown and then dropped. The file keeps its
    // bytes, and once it reads again one Save stores them.
    void linkManagerBoxOfAnUnreadFileTakesNothing_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("file");
        QTest::addColumn<Fault>("fault");
        const QList<std::tuple<const char *, const char *, QString>> boxes = {
            {"section name", "sectionNameBox", SectionFiles::anchorFile(0)},
            {"alternate text", "altTextBox", SectionFiles::altTextFile(0)},
        };
        for (const auto &[name, box, file] : boxes)
            for (Fault fault : UnreadableFile::ofTheFile())
                QTest::addRow("%s, %s", name, UnreadableFile::name(fault)) << QString(box) << file << fault;
    }
    void linkManagerBoxOfAnUnreadFileTakesNothing()
    {
        QFETCH(QString, box);
        QFETCH(QString, file);
        QFETCH(Fault, fault);
        if (const char *why = UnreadableFile::skipped(fault))
            QSKIP(why);
        const QString project = openShop();
        const WorkFolder &work = w().state().work;
        select(0);
        QCOMPARE(m_dialogs.messages, QStringList());
        const QString path = work.filePath(file);
        const QByteArray held = readFile(path);
        QVERIFY(!held.isEmpty() && held != "<missing>");
        UnreadableFile unreadable(fault, path);
        QVERIFY(unreadable.made());

        QString shown;
        bool readOnly = false;
        linkManager([&](QWidget *d) {
            QCOMPARE(m_dialogs.messages.size(), 1);
            auto *edit = child<QLineEdit>(d, box.toLatin1().constData());
            QVERIFY(edit->isVisible());
            readOnly = edit->isReadOnly();
            QTest::mouseClick(edit, Qt::LeftButton);
            QTest::keyClicks(edit, QStringLiteral("typed"));
            shown = edit->text();
        });
        QVERIFY2(shown.isEmpty(), qPrintable(shown));
        QVERIFY(readOnly);
        QCOMPARE(m_dialogs.messages.size(), 1);
        QVERIFY2(m_dialogs.messages.first().startsWith(QStringLiteral("The Link Manager could not read the ")),
                 qPrintable(m_dialogs.messages.first()));

        QVERIFY(unreadable.restore());
        QCOMPARE(readFile(path), held);
        QVERIFY(work.unwrittenFiles().isEmpty());
        w().state().modified = UnsavedChanges;
        trigger(w(), "savemenu");
        settle();
        QCOMPARE(m_dialogs.messages.size(), 1);
        const QByteArray store = ProgramTest::projectStores(project).value(QStringLiteral("index.html.qmt"));
        QVERIFY(store.contains(held));
        QVERIFY(!store.contains("typed"));
    }

    // Opening paragraphs and the Link Manager many times leaves no file or
    // folder open behind.
    void opensLeaveNoDescriptorOpen()
    {
        openShop();
        const auto descriptors = [] {
            return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size();
        };
        // Once each first: what the program opens for good (fonts, caches)
        // is open before the count.
        ProgramTest::openParagraph(w(), 0, 1);
        select(0);
        linkManager([](QWidget *) {});
        settle();
        const qsizetype before = descriptors();
        for (int k = 0; k < 40; ++k) {
            QVERIFY(ProgramTest::openParagraph(w(), k % 2, 1));
            ProgramTest::openParagraph(w(), 0, 2 + k % 2);
        }
        select(0);
        for (int k = 0; k < 10; ++k)
            linkManager([](QWidget *) {});
        settle();
        QCOMPARE(descriptors(), before);
        QCOMPARE(m_dialogs.messages, QStringList());
    }
};

QTEST_MAIN(TestReadThenWrite)
#include "test_readthenwrite.moc"
