// Pages are never lost to a step that fails or a name that is odd: the program
// put together as its main() does, driven through its menus, the page list and
// the Page Options dialog.
#include "programfixture.h"

#include "design/designwindow.h"
#include "output/previewcontroller.h"
#include "pageoptions/pagenaming.h"
#include "pageoptions/pageoptionsdialog.h"
#include "support/artefacts.h"
#include "support/filesizelimit.h"
#include "support/uidriver.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>

#include <functional>
#include <memory>
#include <unistd.h>

using namespace MainWindowTest;
using namespace UiDriver;

namespace {

// The fixture's dialogs, and a look at the screen whenever a message comes up.
class WatchedDialogs : public FakeDialogs
{
public:
    std::function<void()> onMessage;

    void message(QWidget *parent, const QString &text, Icon icon, const QString &title) override
    {
        if (onMessage)
            onMessage();
        FakeDialogs::message(parent, text, icon, title);
    }
};

// The Page Options dialog, while it is shown.
QWidget *shownDialog() { return topLevel("inandout"); }

const QByteArray IndexStore = pageStore("index.html", {"Welcome to the Quill Shop", "Open every day."}, "Home");
const QByteArray ShopStore = pageStore("shop.html", {"Our range"}, "Shop");

// A PNG of noise, which does not compress: about 40 KiB.
QByteArray noisePicture()
{
    QImage image(110, 110, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, random.generate() | 0xFF000000u);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The store of a page with one section per text; section `pictureAt` (if
// any) also shows the picture `picture`.
QByteArray pageStoreWithPicture(const QByteArray &name, const QList<QByteArray> &texts, int pictureAt,
                                const QByteArray &picture)
{
    return pageStore(name, texts, {}, QByteArrayLiteral("Arial"), [&](Page &page, const WorkFolder &files) {
        files.createImagesFolder();
        if (pictureAt < 0 || pictureAt >= texts.size())
            return;
        page.slot(pictureAt).bar.caption = "noise.png";
        writeFile(files.imagePath("noise.png"), picture);
    });
}

} // namespace

class TestPageSafety : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    WatchedDialogs m_dialogs;
    std::unique_ptr<MainWindow> m_window;
    ProgramParts m_parts;

    MainWindow &w() { return *m_window; }
    DesignWindow *design() { return w().designWindow(); }
    QString path(const QString &name) const { return m_home.filePath(name); }

    // The program as main() builds it, with an empty command line.
    void startProgram() { ProgramTest::startProgram(m_window, QString(), true, &m_parts); }

    void activate() { UiDriver::activate(&w()); }

    void trigger(const char *menu) { UiDriver::trigger(w(), menu); }

    // Open through the Open command; the page list is then left closed.
    void openProject(const QString &project) { ProgramTest::openProject(w(), m_dialogs, project); }

    void choosePage(const QString &page) { ProgramTest::choosePage(w(), page); }

    // The name box with the text typed over what it held.
    void typeName(QWidget *dialog, const QString &typed)
    {
        auto *name = child<QLineEdit>(dialog, "nameBox");
        QVERIFY(name);
        name->setFocus();
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, typed);
    }

    QByteArray store(const QByteArray &page) { return readFile(w().state().work.pageStorePath(page)); }

private Q_SLOTS:
    void initTestCase() { ProgramTest::useHome(m_home, &m_dialogs); }

    void init()
    {
        m_dialogs = WatchedDialogs();
        startProgram();
    }

    void cleanup()
    {
        PageOptionsDialog::unloadIfOpen(m_window.get());
        ProgramTest::closeProgram(m_window);
    }

    void cleanupTestCase() { UserDialogs::setInstance(nullptr); }

    // A page whose section files or pictures cannot be written whole (here
    // past a file-size limit) is not shown: the user is told once, no page
    // is chosen, and nothing composes its store from the files that are
    // missing. Once there is room again, leaving it, saving the site and an
    // output run keep its store byte for byte, and the page loads whole.
    void unwritablePageIsNotSavedFromItsFiles_data()
    {
        QTest::addColumn<QList<QByteArray>>("texts");
        QTest::addColumn<int>("pictureAt");
        const QByteArray longText(20000, 'a');
        QList<QByteArray> many;
        for (int i = 0; i < 40; ++i)
            many << QByteArray(9000, char('a' + i % 26));
        QList<QByteArray> small;
        for (int i = 0; i < 12; ++i)
            small << "Section " + QByteArray::number(i);
        QTest::newRow("one section") << QList<QByteArray>{longText} << -1;
        QTest::newRow("forty sections") << many << -1;
        QTest::newRow("a picture") << small << 3;
    }
    void unwritablePageIsNotSavedFromItsFiles()
    {
        QFETCH(QList<QByteArray>, texts);
        QFETCH(int, pictureAt);
        const QString file = path(QStringLiteral("full.qmp"));
        writeFile(file, projectBytes({IndexStore, pageStoreWithPicture("large.html", texts, pictureAt, noisePicture())}));
        openProject(file);
        // The page as the program saves it: shown once, then left.
        choosePage(QStringLiteral("large.html"));
        choosePage(QStringLiteral("index.html"));
        const QByteArray big = store("large.html");
        QVERIFY(big.startsWith("large.html"));
        QVERIFY2(m_dialogs.messages.isEmpty(), qPrintable(m_dialogs.messages.join('\n')));

        // The disk fills while the page is chosen: Down from index.html.
        QComboBox *list = w().pageList();
        list->setFocus(Qt::TabFocusReason);
        settle();
        {
            const FileSizeLimit limit(8192);
            QTest::keyClick(list, Qt::Key_Down);
            settle();
        }
        QCOMPARE(m_dialogs.messages.size(), 1);
        QCOMPARE(m_dialogs.messages.first(), MainWindow::pageNotLoadedMessage(QStringLiteral("large.html"),
                                                                              QStringLiteral("File too large")));
        QCOMPARE(list->currentIndex(), -1);
        QVERIFY(w().state().loadedPageName.isEmpty());
        QVERIFY(design()->isCoverVisible());
        QVERIFY(design()->grab().save(artefactPath(QStringLiteral("page-not-loaded.png"))));
        QCOMPARE(QDir(w().state().work.path()).entryList({QStringLiteral("*.tmp")}, QDir::Files), QStringList());
        QCOMPARE(QDir(w().state().work.imagesPath()).entryList(QDir::Files), QStringList());
        QVERIFY(!w().menuAction(QStringLiteral("previewmenu"))->isEnabled());
        QCOMPARE(store("large.html"), big);

        // Room again: the user leaves for index.html and saves the site.
        list->setFocus(Qt::TabFocusReason);
        settle();
        QTest::keyClick(list, Qt::Key_Home);
        settle();
        QCOMPARE(list->currentText(), QStringLiteral("index.html"));
        QCOMPARE(store("large.html"), big);
        trigger("savemenu");
        settle();
        QCOMPARE(m_dialogs.messages.size(), 1);
        QCOMPARE(store("large.html"), big);
        QVERIFY(readFile(file).contains(big));
        QCOMPARE(m_dialogs.messages.size(), 1);

        // No room once more: Output Website visits large.html from its store,
        // cannot write it into the folder chosen and says so; no "created".
        const QString folder = path(QStringLiteral("site-") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
        m_parts.preview->setFolderChooser([folder] { return std::optional<QString>(folder); });
        {
            const FileSizeLimit limit(8192);
            trigger("outputmenu");
            settle();
        }
        // One message for the run, pictures that could not be written included.
        QCOMPARE(m_dialogs.messages.size(), 2);
        const QString failed = m_dialogs.messages.last();
        QVERIFY2(failed.startsWith(QStringLiteral("These pages could not be written completely to the folder ") + folder
                                   + QLatin1Char(':'))
                     && failed.contains(QLatin1String("\r\nlarge.html\r\n")),
                 qPrintable(failed));
        for (const QString &question : m_dialogs.questions)
            QVERIFY2(!question.contains(QLatin1String("has been created")), qPrintable(question));
        QCOMPARE(list->currentText(), QStringLiteral("index.html"));
        QCOMPARE(store("large.html"), big);

        // And large.html now loads whole.
        list->setFocus(Qt::TabFocusReason);
        QTest::keyClick(list, Qt::Key_End);
        settle();
        QCOMPARE(list->currentText(), QStringLiteral("large.html"));
        QCOMPARE(m_dialogs.messages.last(), failed);
        QVERIFY(!design()->isCoverVisible());
        QCOMPARE(w().page().slot(0).paragraph(1).caption, texts.first());
        QCOMPARE(readFile(w().state().work.filePath(QStringLiteral("01.tmp"))), texts.first());
        if (pictureAt >= 0)
            QCOMPARE(readFile(w().state().work.imagePath("noise.png")), noisePicture());
    }

    // A page store that cannot be saved (a read-only working folder; as root,
    // where that stops nothing, a folder standing where the store goes) is
    // told once for each thing the user does: the focus coming back to the
    // page list from the program's own message box asks for no save again.
    // Save As to another folder still saves the site and tells, once, that
    // the working folder's store could not be written; Exit then ends it.
    void failedSaveIsToldOncePerAttempt()
    {
        const QString file = path(QStringLiteral("locked.qmp"));
        writeFile(file, projectBytes({IndexStore, ShopStore}));
        openProject(file);
        choosePage(QStringLiteral("index.html"));
        w().page().settings.pageTitle = "Home, edited"; // the store must be written
        const QString work = w().state().work.path();
        const QString indexStore = w().state().work.pageStorePath("index.html");
        const bool root = geteuid() == 0;
        if (root) {
            QVERIFY(QFile::remove(indexStore));
            QVERIFY(QDir().mkdir(indexStore));
        } else {
            QVERIFY(QFile::setPermissions(work, QFile::ReadOwner | QFile::ExeOwner));
        }
        const auto unlock = qScopeGuard([work] {
            QFile::setPermissions(work, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });

        ProgramTest::RealBoxes boxes;
        UserDialogs::setInstance(&boxes);
        const auto restore = qScopeGuard([this] { UserDialogs::setInstance(&m_dialogs); });
        const QString failure = QStringLiteral("The page index.html could not be saved");
        auto settled = [&](int count) {
            QTest::qWait(600); // long enough for a loop of boxes to show
            QVERIFY(!QApplication::activeModalWidget());
            QCOMPARE(boxes.messages.size(), count);
            QVERIFY2(boxes.messages.last().startsWith(failure), qPrintable(boxes.messages.last()));
            QCOMPARE(w().pageList()->currentText(), QStringLiteral("index.html"));
        };

        // 1. The page list takes the focus: its save fails, once.
        QComboBox *list = w().pageList();
        w().viewButton()->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w().viewButton()));
        list->setFocus(Qt::MouseFocusReason);
        settled(1);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(list));
        // 2. Another page chosen with the keys: the page left cannot be saved,
        // once more. (The key comes from the event loop, as typed keys do.)
        QTimer::singleShot(0, list, [list] { QTest::keyClick(list, Qt::Key_Down); });
        settled(2);
        // 3. Save As to another folder: the page shown, composed in memory,
        // goes into the project with the other pages; the store is told once.
        boxes.saveAnswers = {path(QStringLiteral("elsewhere.qmp"))};
        QTimer::singleShot(0, &w(), [this] { trigger("menusaveas"); });
        settled(3);
        QVERIFY2(boxes.messages.last().endsWith(QLatin1String("The site was saved with the page as the screen shows it.")),
                 qPrintable(boxes.messages.last()));
        QVERIFY(readFile(path(QStringLiteral("elsewhere.qmp"))).contains("Home, edited"));
        QCOMPARE(w().state().modified, qint16(NotModified));
        // 4. Exit has nothing left to ask about and ends the program.
        QVERIFY(w().menuAction(QStringLiteral("exitmenu"))->isEnabled());
        trigger("exitmenu");
        settle();
        QCOMPARE(boxes.questions, QStringList());
        QCOMPARE(boxes.messages.size(), 3);
        QVERIFY(!w().isVisible());
    }

    // A page whose name begins with "." made elsewhere is listed, shown and
    // saved again with the rest of the site.
    void hiddenPageIsListedAndSaved()
    {
        const QByteArray hidden = pageStore(".x.html", {"Kept out of sight"}, "X");
        // Stores in the order the packer lists them, so the saved file can match.
        const QByteArray project = projectBytes({hidden, IndexStore});
        const QString file = path(QStringLiteral("dotted.qmp"));
        writeFile(file, project);
        openProject(file);
        QCOMPARE(pageNames(w()), (QStringList{".x.html", "index.html"}));

        trigger("savemenu");
        QVERIFY(m_dialogs.saveRequests.isEmpty());
        QVERIFY2(m_dialogs.messages.isEmpty(), qPrintable(m_dialogs.messages.join('\n')));
        QCOMPARE(readFile(file), project);

        // Shown, edited and saved under another project name, it comes back.
        choosePage(QStringLiteral(".x.html"));
        QCOMPARE(w().page().slot(0).paragraph(1).caption, QByteArray("Kept out of sight"));
        // Its own name is no new name: OK in rename mode keeps it.
        trigger("pageopsmenu");
        QWidget *dialog = shownDialog();
        QVERIFY(dialog);
        QTest::keyClick(child<QLineEdit>(dialog, "nameBox"), Qt::Key_End);
        QCOMPARE(PageOptionsDialog::loaded()->mode(), PageOptionsDialog::Mode::Rename);
        click(child<QPushButton>(dialog, "closeButton"));
        settle();
        activate();
        QVERIFY(!shownDialog());
        QVERIFY2(m_dialogs.messages.isEmpty(), qPrintable(m_dialogs.messages.join('\n')));
        QCOMPARE(pageNames(w()), (QStringList{".x.html", "index.html"}));
        QCOMPARE(w().pageList()->currentText(), QStringLiteral(".x.html"));

        w().page().settings.pageTitle = "X, edited";
        const QString copy = path(QStringLiteral("copy.qmp"));
        m_dialogs.saveAnswers = {copy};
        trigger("menusaveas");
        QCOMPARE(w().state().savePath, copy);
        QCOMPARE(w().state().modified, qint16(NotModified));
        const QByteArray edited = store(".x.html");
        QVERIFY(edited.contains("X, edited"));
        openProject(copy);
        QCOMPARE(pageNames(w()), (QStringList{".x.html", "index.html"}));
        QCOMPARE(store(".x.html"), edited);
        QCOMPARE(store("index.html"), IndexStore);
    }

    // A new name that would hide the page's store is refused as the other
    // unusable names are, for a new page and for a rename.
    void leadingDotIsRefused()
    {
        const QString file = path(QStringLiteral("two.qmp"));
        writeFile(file, projectBytes({IndexStore, ShopStore}));
        openProject(file);
        choosePage(QStringLiteral("index.html"));

        trigger("newpagemenu");
        QWidget *dialog = shownDialog();
        QVERIFY(dialog);
        typeName(dialog, QStringLiteral(".about"));
        click(child<QPushButton>(dialog, "okButton"));
        settle();
        QCOMPARE(m_dialogs.messages.size(), 1);
        QVERIFY2(m_dialogs.messages.first().startsWith(QLatin1String("The name .about.html cannot be used for a page.")),
                 qPrintable(m_dialogs.messages.first()));
        QCOMPARE(pageNames(w()), (QStringList{"index.html", "shop.html"}));
        QVERIFY(!QFile::exists(w().state().work.pageStorePath(".about.html")));
        QCOMPARE(shownDialog(), dialog);
        click(child<QPushButton>(dialog, "cancelButton"));
        settle();
        activate();

        trigger("pageopsmenu");
        dialog = shownDialog();
        QVERIFY(dialog);
        typeName(dialog, QStringLiteral(".index"));
        m_dialogs.messages.clear();
        click(child<QPushButton>(dialog, "closeButton"));
        settle();
        QCOMPARE(m_dialogs.messages.size(), 1);
        QVERIFY(m_dialogs.messages.first().startsWith(QLatin1String("The name .index.html cannot be used for a page.")));
        QCOMPARE(pageNames(w()), (QStringList{"index.html", "shop.html"}));
        QVERIFY(QFile::exists(w().state().work.pageStorePath("index.html")));
        QVERIFY(!QFile::exists(w().state().work.pageStorePath(".index.html")));
    }

    // A new page whose store cannot be written leaves the page shown, and what
    // a later save writes of it, exactly as they were.
    void failedNewPageKeepsThePageShown()
    {
        const QString file = path(QStringLiteral("one.qmp"));
        writeFile(file, projectBytes({IndexStore}));
        openProject(file);
        choosePage(QStringLiteral("index.html"));
        QCOMPARE(w().page().settings.pageTitle, QByteArray("Home"));

        trigger("newpagemenu"); // saves the page shown first
        const QByteArray stored = store("index.html");
        const Page shown = w().page();
        QWidget *dialog = shownDialog();
        QVERIFY(dialog);
        // Longer than a file name may be.
        typeName(dialog, QString(300, QLatin1Char('p')));
        click(child<QPushButton>(dialog, "okButton"));
        settle();
        QCOMPARE(m_dialogs.messages, QStringList{QStringLiteral("The new page cannot be created: File name too long")});
        QCOMPARE(pageNames(w()), QStringList{"index.html"});
        QCOMPARE(w().pageList()->currentText(), QStringLiteral("index.html"));
        QVERIFY(w().page() == shown);
        QCOMPARE(store("index.html"), stored);
        click(child<QPushButton>(dialog, "cancelButton"));
        settle();
        activate();

        // Saving now writes the page as it was, title and sections included.
        trigger("savemenu");
        QCOMPARE(store("index.html"), stored);
        QVERIFY(stored.contains("Home"));
        QVERIFY(readFile(file).contains(stored));
        QVERIFY(w().page().slot(1).boxVisible);
        QCOMPARE(w().page().slot(1).paragraph(1).caption, QByteArray("Open every day."));
    }

    // Enter in rename mode is the rename's Cancel; so is Esc. The key that
    // brings rename mode up does not press it.
    void enterCancelsARename_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("enter") << int(Qt::Key_Return);
        QTest::newRow("keypad enter") << int(Qt::Key_Enter);
        QTest::newRow("escape") << int(Qt::Key_Escape);
    }
    void enterCancelsARename()
    {
        QFETCH(int, key);
        const QString file = path(QStringLiteral("two.qmp"));
        writeFile(file, projectBytes({IndexStore, ShopStore}));
        openProject(file);
        choosePage(QStringLiteral("shop.html"));

        trigger("pageopsmenu");
        QWidget *dialog = shownDialog();
        QVERIFY(dialog);
        // As the first key in the name box it only turns the dialog into rename mode.
        QTest::keyClick(child<QLineEdit>(dialog, "nameBox"), Qt::Key(key));
        QCOMPARE(shownDialog(), dialog);
        QCOMPARE(PageOptionsDialog::loaded()->mode(), PageOptionsDialog::Mode::Rename);
        typeName(dialog, QStringLiteral("Renamed"));
        QTest::keyClick(child<QLineEdit>(dialog, "nameBox"), Qt::Key(key));
        settle();
        QVERIFY(!shownDialog());
        QVERIFY(!PageOptionsDialog::loaded());
        QCOMPARE(pageNames(w()), (QStringList{"index.html", "shop.html"}));
        QCOMPARE(w().pageList()->currentText(), QStringLiteral("shop.html"));
        QVERIFY(QFile::exists(w().state().work.pageStorePath("shop.html")));
        QVERIFY(!QFile::exists(w().state().work.pageStorePath("Renamed.html")));
        QCOMPARE(w().state().timerRequest, qint16(NoRequest));
    }

    // The dialog steps aside while the duplicate-name message is up, then
    // comes back in the mode it was in.
    void duplicateMessageHidesTheDialog_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("mode");
        QTest::newRow("new page") << "newpagemenu" << "SHOP" << "SHOP.html" << "okButton"
                                  << int(PageOptionsDialog::Mode::NewPage);
        QTest::newRow("rename") << "pageopsmenu" << "Shop.HTML" << "Shop.HTML" << "closeButton"
                                << int(PageOptionsDialog::Mode::Rename);
    }
    void duplicateMessageHidesTheDialog()
    {
        QFETCH(QString, command);
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(QString, button);
        QFETCH(int, mode);
        const QString file = path(QStringLiteral("two.qmp"));
        writeFile(file, projectBytes({IndexStore, ShopStore}));
        openProject(file);
        choosePage(QStringLiteral("index.html"));

        trigger(command.toLatin1().constData());
        QWidget *dialog = shownDialog();
        QVERIFY(dialog);
        typeName(dialog, typed);
        QList<bool> shownDuringMessage;
        m_dialogs.onMessage = [&] { shownDuringMessage << (shownDialog() != nullptr); };
        click(child<QPushButton>(dialog, button.toLatin1().constData()));
        settle();
        QCOMPARE(m_dialogs.messages, QStringList{PageNaming::duplicateMessage(name.toLatin1())});
        QCOMPARE(shownDuringMessage, QList<bool>{false});
        QCOMPARE(shownDialog(), dialog);
        QCOMPARE(int(PageOptionsDialog::loaded()->mode()), mode);
        QCOMPARE(pageNames(w()), (QStringList{"index.html", "shop.html"}));
    }

    // Delete This Page, from the menu or from the dialog: the cover's height
    // for the design window, and the focus in it.
    void deleteCoversAndFocusesTheDesignWindow_data()
    {
        QTest::addColumn<bool>("fromDialog");
        QTest::newRow("menu") << false;
        QTest::newRow("dialog") << true;
    }
    void deleteCoversAndFocusesTheDesignWindow()
    {
        QFETCH(bool, fromDialog);
        const QString file = path(QStringLiteral("two.qmp"));
        writeFile(file, projectBytes({IndexStore, ShopStore}));
        openProject(file);
        choosePage(QStringLiteral("index.html"));
        const int screenHeight = w().screen()->geometry().height();
        QVERIFY(design()->height() != screenHeight);
        QVERIFY(QApplication::focusWidget() != design());

        m_dialogs.answers = {UserDialogs::Yes};
        if (fromDialog) {
            trigger("pageopsmenu");
            QWidget *dialog = shownDialog();
            QVERIFY(dialog);
            click(child<QPushButton>(dialog, "deleteButton"));
        } else {
            trigger("deletepagemenu");
        }
        settle();
        QVERIFY(!shownDialog());
        QCOMPARE(m_dialogs.questions, QStringList{"Are you sure you want to delete this page?"});
        QCOMPARE(pageNames(w()), QStringList{"shop.html"});
        QVERIFY(design()->isCoverVisible());
        QCOMPARE(design()->height(), screenHeight);
        QCOMPARE(w().focusWidget(), static_cast<QWidget *>(design()));
        activate();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(design()));
    }
};

QTEST_MAIN(TestPageSafety)
#include "test_pagesafety.moc"
