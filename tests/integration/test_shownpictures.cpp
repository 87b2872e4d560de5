// The pictures of the page shown stay drawn while the site is kept: the program
// put together as its main() does, driven through its menus. Every Save gives
// the working folder another name, and the design window draws the pictures
// from the working folder as it is named now.
#include "programfixture.h"

#include "design/designwindow.h"
#include "model/files.h"
#include "support/artefacts.h"
#include "support/uidriver.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <memory>

using namespace MainWindowTest;
using namespace UiDriver;

namespace {

// A picture of four coloured quarters, easy to find in a screenshot.
QImage quarters()
{
    QImage image(48, 36, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, 24, 18, QColor(200, 30, 30));
    p.fillRect(24, 0, 24, 18, QColor(30, 160, 30));
    p.fillRect(0, 18, 24, 18, QColor(30, 30, 200));
    p.fillRect(24, 18, 24, 18, QColor(230, 200, 20));
    return image;
}

// The page "bakery.html": a design section with a picture of its own in slot
// 0 and the cart display (its picture taken from the work root, as the
// section options dialog does) in slot 1.
QByteArray bakeryStore(const QString &workRoot)
{
    QTemporaryDir scratch;
    const WorkFolder files(scratch.path(), QStringLiteral("w.1000"));
    files.create();
    files.createImagesFolder();
    quarters().save(files.imagePath("loaves.png"), "PNG");
    QFile::copy(workRoot + QLatin1Char('/') + QString::fromLatin1(Marks::CartImageName),
                files.imagePath(Marks::CartImageName));

    Page page = BlankPageStore::page();
    SectionSlot &design = page.slot(0);
    design.boxVisible = true;
    design.bar.caption = "loaves.png";
    design.image.visible = true;
    design.paragraph(1).visible = true;
    design.paragraph(1).left = 48 * 15 + 200;
    design.paragraph(1).width = 9240 - 48 * 15 - 320;
    design.paragraph(1).caption = "Fresh bread every morning";
    Files::writeAtomic(files.filePath(SectionFiles::paragraphFile(0, 1)), design.paragraph(1).caption);

    SectionSlot &cart = page.slot(1);
    cart.boxVisible = true;
    cart.boxTop = 1610;
    cart.bar.caption = Marks::CartImageName;
    cart.image.visible = true;
    cart.paragraph(1).visible = false;
    return ComposePageStore(page, "bakery.html", files);
}

} // namespace

class TestShownPictures : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    FakeDialogs m_dialogs;
    std::unique_ptr<MainWindow> m_window;

    MainWindow &w() { return *m_window; }
    DesignWindow *design() { return w().designWindow(); }
    QString path(const QString &name) const { return m_home.filePath(name); }
    QImage shot() { return design()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    void openProject(const QString &project)
    {
        ProgramTest::openProject(w(), m_dialogs, project);
        ProgramTest::choosePage(w(), QStringLiteral("bakery.html"));
        settle();
    }

private Q_SLOTS:
    void initTestCase()
    {
        ProgramTest::useHome(m_home, &m_dialogs);
        ProgramTest::startProgram(m_window);
    }

    void cleanupTestCase()
    {
        m_window->state().modified = NotModified;
        m_window.reset();
        UserDialogs::setInstance(nullptr);
    }

    // The section's picture and the cart display's stay where they are
    // after a Save, a Save As, a Save As that fails and an Open of the copy.
    void picturesStayDrawnThroughSaveAndOpen()
    {
        const QString project = path(QStringLiteral("bakery.qmp"));
        writeFile(project, projectBytes({bakeryStore(w().state().work.workRoot())}));
        openProject(project);
        QCOMPARE(w().pageList()->currentText(), QStringLiteral("bakery.html"));

        // Both pictures are drawn to begin with, at their own size.
        const QImage shown = shot();
        QVERIFY(shown.save(artefactPath(QStringLiteral("before_save.png"))));
        const QImage photo = quarters();
        const QRect photoAt = design()->imageRect(0);
        QCOMPARE(photoAt.size(), photo.size());
        QCOMPARE(shown.copy(photoAt.adjusted(0, 12, 0, 0)), photo.copy(0, 12, photo.width(), photo.height() - 12));
        const QImage cart = QImage(w().state().work.workRoot() + QLatin1Char('/')
                                   + QString::fromLatin1(Marks::CartImageName))
                                .convertToFormat(QImage::Format_RGB32);
        const QRect cartAt = design()->imageRect(1);
        QVERIFY(!cart.isNull());
        QCOMPARE(cartAt.size(), cart.size());
        QCOMPARE(shown.copy(cartAt.adjusted(0, 12, 0, 0)), cart.copy(0, 12, cart.width(), cart.height() - 12));

        // The sections' part of the window (its height follows the page's
        // stored height, which a save may set anew).
        const QRect sections(0, 0, shown.width(), design()->boxRect(1).bottom() + 20);
        const auto sameAsBefore = [&](const QString &step) {
            const QImage now = shot();
            QVERIFY(now.save(artefactPath(step + QStringLiteral(".png"))));
            QVERIFY2(now.copy(sections) == shown.copy(sections), qPrintable(step));
        };

        const QString folderBefore = w().state().work.path();
        trigger(w(), "savemenu");
        settle();
        QVERIFY2(m_dialogs.messages.isEmpty(), qPrintable(m_dialogs.messages.join('\n')));
        QVERIFY(w().state().work.path() != folderBefore); // the working folder took a new name
        sameAsBefore(QStringLiteral("after_save"));

        const QString copy = path(QStringLiteral("bakery copy.qmp"));
        m_dialogs.saveAnswers = {copy};
        trigger(w(), "menusaveas");
        settle();
        QVERIFY2(m_dialogs.messages.isEmpty(), qPrintable(m_dialogs.messages.join('\n')));
        QCOMPARE(w().state().savePath, copy);
        sameAsBefore(QStringLiteral("after_save_as"));

        // The project file cannot be made: the save fails with a message.
        m_dialogs.saveAnswers = {path(QStringLiteral("no such folder/bakery.qmp"))};
        trigger(w(), "menusaveas");
        settle();
        QCOMPARE(m_dialogs.messages.size(), 1);
        sameAsBefore(QStringLiteral("after_failed_save"));

        m_dialogs.messages.clear();
        openProject(copy);
        QVERIFY2(m_dialogs.messages.isEmpty(), qPrintable(m_dialogs.messages.join('\n')));
        sameAsBefore(QStringLiteral("after_open"));
    }
};

QTEST_MAIN(TestShownPictures)
#include "test_shownpictures.moc"
