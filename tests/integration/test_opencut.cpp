// File > Open of a project file cut short, the program put together as its
// main() does, every message a real modal box: wherever the file ends (in a
// page's length, one digit of it left too, just after it, in its name or in
// its bytes), one message says so, and the pages before the cut open as
// they do today (a page cut inside its bytes is listed with the bytes there
// are). A whole file opens without a word.
#include "programfixture.h"

#include <QDir>
#include <QFile>

#include <memory>

using namespace MainWindowTest;

namespace {

const QByteArray IndexStore = pageStore("index.html", {"Welcome to the Quill Shop"}, "Home");
const QByteArray ShopStore = pageStore("shop.html", {"Our range", "Pens and inks"}, "Shop");

} // namespace

class TestOpenCut : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    ProgramTest::RealBoxes m_dialogs;
    std::unique_ptr<MainWindow> m_window;

    MainWindow &w() { return *m_window; }

private Q_SLOTS:
    void initTestCase() { ProgramTest::useHome(m_home, &m_dialogs); }

    void init()
    {
        m_dialogs = ProgramTest::RealBoxes();
        ProgramTest::startProgram(m_window);
    }

    void cleanup() { ProgramTest::closeProgram(m_window); }

    void cleanupTestCase() { UserDialogs::setInstance(nullptr); }

    // Where the file ends, from the start of shop.html's record.
    void aCutProjectIsToldOnceAtOpen_data()
    {
        QTest::addColumn<int>("cut"); // -1: the file whole
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("pages");
        const QString unread = QStringLiteral("The project file ends early: its last page could not be read.");
        const QStringList before{QStringLiteral("index.html")};
        const int digits = int(QByteArray::number(ShopStore.size()).size());
        QTest::newRow("whole") << -1 << QString() << QStringList{"index.html", "shop.html"};
        QTest::newRow("inside a length") << 2 << unread << before;
        QTest::newRow("one digit of a length left") << 1 << unread << before;
        QTest::newRow("just after a length") << digits + 1 << unread << before;
        QTest::newRow("inside a name") << digits + 1 + 4 << unread << before;
        QTest::newRow("inside a body")
            << digits + 1 + 10 + 40 << QStringLiteral("The project file ends early: the page \"shop.html\" is incomplete.")
            << QStringList{"index.html", "shop.html"};
    }

    void aCutProjectIsToldOnceAtOpen()
    {
        QFETCH(int, cut);
        QFETCH(QString, message);
        QFETCH(QStringList, pages);
        const QByteArray whole = projectBytes({IndexStore, ShopStore});
        const qsizetype shopRecord = whole.size() - QByteArray::number(ShopStore.size()).size() - 1 - ShopStore.size();
        const QString project = m_home.filePath(ProgramTest::dataTagAsName() + QStringLiteral(".qmp"));
        writeFile(project, cut < 0 ? whole : whole.left(shopRecord + cut));

        ProgramTest::openProject(w(), m_dialogs, project);
        QCOMPARE(m_dialogs.messages, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(pageNames(w()), pages);
        QCOMPARE(w().windowTitle(), QStringLiteral("Quillmarket - ") + ProgramTest::dataTagAsName());
        // The page before the cut opens as it was saved.
        ProgramTest::choosePage(w(), QStringLiteral("index.html"));
        QCOMPARE(w().state().loadedPageName, QByteArray("index.html"));
        QCOMPARE(m_dialogs.messages.size(), message.isEmpty() ? 0 : 1);
    }
};

QTEST_MAIN(TestOpenCut)
#include "test_opencut.moc"
