// A design section made a shop item in its Section Options keeps the texts it
// had, typed or read from the project file. Its three fields then hold only
// what the shop-item editor lets through, in the design window and in the
// paragraph files, and the page written from it adds the item to the cart in a
// real browser: no blank in the amount field's name, no description that ends
// the call's strings.
#include "programfixture.h"

#include "design/designwindow.h"
#include "model/constants.h"
#include "model/sectionfiles.h"
#include "output/previewcontroller.h"
#include "support/webpage.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

using namespace MainWindowTest;
using namespace UiDriver;

class TestMadeShopItem : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    FakeDialogs m_dialogs;
    std::unique_ptr<MainWindow> m_window;

    MainWindow &w() { return *m_window; }
    DesignWindow *design() { return w().designWindow(); }
    QByteArray sectionFile(int slot, int paragraph)
    {
        return readFile(w().state().work.filePath(SectionFiles::paragraphFile(slot, paragraph)));
    }

private Q_SLOTS:
    void initTestCase() { ProgramTest::useHome(m_home, &m_dialogs); }

    void cleanupTestCase()
    {
        ProgramTest::closeProgram(m_window);
        UserDialogs::setInstance(nullptr);
    }

    void designSectionMadeShopItem()
    {
        // A design section with three paragraphs, as a project file may hold
        // it; paragraph 1 is then typed over in its editor.
        const QString project = m_home.filePath(QStringLiteral("mugs.qmp"));
        writeFile(project,
                  projectBytes({pageStore("shop.html", {"Mug"}, "Shop", "Arial", [](Page &page, const WorkFolder &files) {
                      const QList<QByteArray> texts = {"Mug", "Mug&#39;);window.hit=1;//\r\nin blue", "$4.50 each"};
                      for (int p = 1; p <= 3; ++p) {
                          Paragraph &para = page.slot(0).paragraph(p);
                          para.visible = true;
                          para.caption = texts[p - 1];
                          QFile f(files.filePath(SectionFiles::paragraphFile(0, p)));
                          QVERIFY(f.open(QIODevice::WriteOnly));
                          f.write(texts[p - 1]);
                      }
                  })}));
        ProgramTest::startProgram(m_window, project);
        ProgramTest::choosePage(w(), QStringLiteral("shop.html"));
        QCOMPARE(w().state().loadedPageName, QByteArray("shop.html"));
        QPlainTextEdit *editor = ProgramTest::openParagraph(w(), 0, 1);
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Blue mug"));
        settle();
        QCOMPARE(w().page().slot(0).paragraph(1).caption, QByteArray("Blue mug")); // a design section keeps blanks

        ProgramTest::sectionOptions(w(), 0, [](QWidget *d) {
            click(child<QRadioButton>(d, "shopitem"));
            click(child<QPushButton>(d, "okbut"));
        });
        const SectionSlot &s = w().page().slot(0);
        QCOMPARE(s.button.caption, QByteArray(Marks::ShopItemCaption));
        const QByteArray code = "Bluemug", description = "Mug&39)window.hit=1//\r\nin blue", price = "4.50";
        QCOMPARE(s.paragraph(1).caption, code);
        QCOMPARE(s.paragraph(2).caption, description);
        QCOMPARE(s.paragraph(3).caption, price);
        QCOMPARE(sectionFile(0, 1), code);
        QCOMPARE(sectionFile(0, 2), description);
        QCOMPARE(sectionFile(0, 3), price);
        QVERIFY2(m_dialogs.messages.isEmpty(), qPrintable(m_dialogs.messages.join('\n')));

        // Output Website, then the page in a browser.
        QTemporaryDir site;
        PreviewController *preview = PreviewController::of(&w());
        QVERIFY(preview);
        preview->setFolderChooser([&] { return std::optional<QString>(site.path()); });
        preview->setConfirmation([](const QString &) { return true; }); // the folder is there already: write into it
        trigger(w(), "outputmenu");
        QVERIFY2(m_dialogs.messages.isEmpty(), qPrintable(m_dialogs.messages.join('\n')));
        const QByteArray html = readFile(site.filePath(QStringLiteral("shop.html")));
        QVERIFY2(html.contains("<INPUT TYPE=\"button\" NAME=\"CodeaddBluemug\" VALUE=\"Add To Cart\" "
                               "onclick=\"addToCart('Item Bluemug: Mug&39)window.hit=1// in blue','4.50', "
                               "document.qmorder.CodeamountBluemug.value)\">"),
                 html.constData());

        QWebEngineProfile profile;
        WebPage::RecordingPage page(&profile);
        page.settings()->setAttribute(QWebEngineSettings::LocalStorageEnabled, true);
        QVERIFY(WebPage::load(page, QUrl::fromLocalFile(site.filePath(QStringLiteral("shop.html")))));
        QCOMPARE(WebPage::runScript(page, QStringLiteral("document.qmorder.CodeamountBluemug.value")).toString(), QStringLiteral("1"));
        WebPage::runScript(page, QStringLiteral("document.querySelector('input[name=CodeaddBluemug]').click();"));
        QVERIFY2(page.alerts.isEmpty(), qPrintable(page.alerts.join('\n')));
        QCOMPARE(WebPage::runScript(page, QStringLiteral("typeof window.hit")).toString(), QStringLiteral("undefined"));
        const QJsonArray lines =
            QJsonDocument::fromJson(WebPage::runScript(page, QStringLiteral("JSON.stringify(qmLoad().lines)")).toString().toUtf8())
                .array();
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].toObject().value("item").toString(), QStringLiteral("Item Bluemug: Mug&39)window.hit=1// in blue"));
        QCOMPARE(lines[0].toObject().value("price").toString(), QStringLiteral("4.50"));
        QCOMPARE(lines[0].toObject().value("qty").toInt(), 1);
        ProgramTest::closeProgram(m_window);
    }
};

QTEST_MAIN(TestMadeShopItem)
#include "test_madeshopitem.moc"
