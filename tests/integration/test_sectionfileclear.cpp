// The section files of the page left go at each page switch however they
// came into the working folder, in the program put together as its main()
// does and driven as a user drives it: on a FUSE file system (bindfs), where
// a file is made in the folder beneath the mount without this kernel seeing
// it, and where no watch of the working folder can be had at all.
#include "programfixture.h"

#include "../storage/storagetestutil.h"
#include "model/filestesting.h"
#include "support/bindfsmount.h"
#include "support/nowatch.h"
#include "support/uidriver.h"

#include <QDir>
#include <QTemporaryDir>

#include <cerrno>
#include <memory>
#include <optional>

using namespace MainWindowTest;
using namespace UiDriver;

namespace {

const QByteArray IndexStore = pageStore("index.html", {"Welcome to the Quill Shop", "Open every day."}, "Home");
const QByteArray ShopStore = pageStore("shop.html", {"Our range", "Pens and inks"}, "Shop");

} // namespace

class TestSectionFileClear : public QObject
{
    Q_OBJECT
    QTemporaryDir m_top;
    ProgramTest::RealBoxes m_dialogs;
    std::unique_ptr<MainWindow> m_window;
    MainWindow &w() { return *m_window; }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_top.isValid());
        QCoreApplication::setOrganizationName(QStringLiteral("Quillmarket"));
        QCoreApplication::setApplicationName(QStringLiteral("Quillmarket"));
        UserDialogs::setInstance(&m_dialogs);
    }
    void cleanup() { ProgramTest::closeProgram(m_window); }
    void cleanupTestCase() { UserDialogs::setInstance(nullptr); }

    // The user's folders (the working folder among them) on `where`: a
    // bindfs mount, the files made beneath it in its source folder; a local
    // disk with no watch to be had, the files made in the folder itself.
    // Two page switches read the folder and find what they find; then files
    // of section files' names arrive, and at each later switch those of the
    // switch before are gone, the page stores stay.
    void sectionFilesMadeMeanwhileGoAtTheSwitch_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("FUSE, made beneath the mount") << "fuse";
        QTest::newRow("local disk, no watch to be had") << "no watch";
    }
    void sectionFilesMadeMeanwhileGoAtTheSwitch()
    {
        QFETCH(QString, where);
        const bool fuse = where == QLatin1String("fuse");
        const QString tag = ProgramTest::dataTagAsName();
        const QString source = m_top.filePath(tag + QStringLiteral("-source"));
        QString home = source;
        BindfsMount mount;
        if (fuse) {
            home = m_top.filePath(tag + QStringLiteral("-mount"));
            bool missing = false;
            const QString why = mount.mount(source, home, {}, &missing);
            if (missing)
                QSKIP(qPrintable(why));
            QVERIFY2(why.isEmpty(), qPrintable(why));
        } else {
            QVERIFY(QDir().mkpath(home));
        }
        std::optional<NoWatch> noWatch;
        if (!fuse)
            noWatch.emplace();
        qputenv("XDG_DATA_HOME", QFile::encodeName(home));
        m_dialogs = ProgramTest::RealBoxes();
        ProgramTest::startProgram(m_window, QString(), true);
        const QString project = m_top.filePath(tag + QStringLiteral(".qmp"));
        writeFile(project, projectBytes({IndexStore, ShopStore}));
        ProgramTest::openProject(w(), m_dialogs, project);
        ProgramTest::choosePage(w(), QStringLiteral("index.html"));
        settle();
        const WorkFolder &work = w().state().work;
        QVERIFY2(work.path().startsWith(home + QLatin1Char('/')), qPrintable(work.path()));
        // The working folder as another program reaches it: beneath the mount.
        const QString beneath = source + work.path().mid(home.size());
        QVERIFY(QFileInfo(beneath).isDir());
        const auto makeBeneath = [&](const QString &name) {
            QFile f(beneath + QLatin1Char('/') + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.write("made beneath") == 12);
        };
        const auto sectionFilesBeneath = [&] {
            return QDir(beneath).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden | QDir::System);
        };

        const QStringList pages = {QStringLiteral("shop.html"), QStringLiteral("index.html"),
                                   QStringLiteral("shop.html"), QStringLiteral("index.html")};
        for (int i = 0; i < pages.size(); ++i) {
            // What the page shown wrote, and what arrives beside it.
            const QStringList own = sectionFilesBeneath();
            QVERIFY(!own.isEmpty());
            const QString made = QStringLiteral("made%1.tmp").arg(i);
            makeBeneath(made);
            makeBeneath(QStringLiteral("url%1.tmp").arg(40 + i));
            ProgramTest::choosePage(w(), pages[i]);
            settle();
            QCOMPARE(w().state().loadedPageName, pages[i].toUtf8());
            const QStringList now = sectionFilesBeneath();
            QVERIFY2(!now.contains(made), qPrintable(QStringLiteral("%1 survived switch %2").arg(made).arg(i + 1)));
            QVERIFY2(!now.contains(QStringLiteral("url%1.tmp").arg(40 + i)), qPrintable(now.join(QLatin1Char(' '))));
            QVERIFY(QFileInfo::exists(beneath + QStringLiteral("/index.html.qmt")));
            QVERIFY(QFileInfo::exists(beneath + QStringLiteral("/shop.html.qmt")));
        }
        QCOMPARE(m_dialogs.messages, QStringList());
        if (noWatch)
            QVERIFY(NoWatch::tries() >= pages.size());
        ProgramTest::closeProgram(m_window);
    }
};

QTEST_MAIN(TestSectionFileClear)
#include "test_sectionfileclear.moc"
