// Every read of a file named by a path (a file the user picked in a dialog or
// named on qmtool's command line) given something that is no regular file: a
// pipe, a device, a folder, a socket. Each is refused at once, with one message naming
// the path and saying it is not a regular file; nothing waits for a writer of
// the pipe, nothing is read from the device, and qmtool ends with a failure.
// The designer is the window as main() builds it, driven as a user drives it.
#include "programfixture.h"

#include "../shopitems/projectfixture.h"
#include "support/pipeletgo.h"
#include "support/irregularfiles.h"
#include "support/uidriver.h"

#include <QProcess>
#include <QPushButton>

#include <memory>
#include <sys/stat.h>

using namespace MainWindowTest;
using namespace UiDriver;

namespace {

struct ToolRun
{
    int exitCode = -1;
    QByteArray output; // stdout and stderr
};

ToolRun qmtool(const QStringList &args, const QString &runtimeFolder)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // A runtime folder of its own: Qt says nothing of a missing one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
    p.setProcessEnvironment(environment);
    p.start(QStringLiteral(QM_BIN_DIR "/qmtool"), args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return {-1, "did not end"};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAll()};
}

} // namespace

class TestPathReads : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QTemporaryDir m_files;
    QTemporaryDir m_runtime; // qmtool's XDG_RUNTIME_DIR
    ProgramTest::RealBoxes m_dialogs;
    std::unique_ptr<MainWindow> m_window;
    QString m_project; // one page with a shop item

    MainWindow &w() { return *m_window; }

    // The thing of that kind the read is given: a pipe, a folder or a
    // socket made under the test's files, or the device /dev/null itself.
    QString made(const QString &kind, const QString &name)
    {
        const QString path = m_files.filePath(ProgramTest::dataTagAsName() + QLatin1Char('-') + name);
        if (kind == QLatin1String("pipe"))
            return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? path : QString();
        if (kind == QLatin1String("folder"))
            return QDir().mkpath(path) ? path : QString();
        if (kind == QLatin1String("socket"))
            return IrregularFiles::makeSocket(path) ? path : QString();
        return QStringLiteral("/dev/null");
    }

    // The designer's command `reader` given `path`: Import Shop Items from
    // the menu, or Create From Template from Page Options in new-page mode;
    // the file dialog answers with `path`.
    void runInDesigner(const QString &reader, const QString &path)
    {
        ProgramTest::startProgram(m_window, m_project);
        ProgramTest::choosePage(w(), QStringLiteral("index.html"));
        m_dialogs.messages.clear();
        m_dialogs.openAnswers = {path};
        if (reader == QLatin1String("Import Shop Items")) {
            trigger(w(), "importmenu");
            settle();
        } else {
            trigger(w(), "newpagemenu");
            QWidget *options = topLevel("inandout");
            QVERIFY(options);
            click(child<QPushButton>(options, "templateButton"));
            settle();
            click(child<QPushButton>(options, "cancelButton"));
            QTRY_VERIFY_WITH_TIMEOUT(!topLevel("inandout"), 5000);
        }
        QTest::qWait(100); // long enough for a second box to show
    }

private Q_SLOTS:
    void initTestCase()
    {
        ProgramTest::useHome(m_home, &m_dialogs);
        QVERIFY(m_files.isValid());
        QVERIFY(QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        m_project = writeProject(m_files.filePath(QStringLiteral("shop")),
                                 {{"index.html", shopPage({{"A1", "Red hat", "5.00"}})}});
        QVERIFY(!m_project.isEmpty());
    }
    void cleanup() { ProgramTest::closeProgram(m_window); }
    void cleanupTestCase() { UserDialogs::setInstance(nullptr); }

    void readsByPathTakeOnlyRegularFiles_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("kind");
        for (const char *reader : {"Import Shop Items", "Create From Template", "qmtool page-roundtrip",
                                   "qmtool check-template", "qmtool import-items", "qmtool unpack", "qmtool output",
                                   "qmtool template"})
            for (const char *kind : {"pipe", "device", "folder", "socket"})
                QTest::addRow("%s, %s", reader, kind) << reader << kind;
    }
    void readsByPathTakeOnlyRegularFiles()
    {
        QFETCH(QString, reader);
        QFETCH(QString, kind);
        const QString path = made(kind, QStringLiteral("in"));
        QVERIFY(!path.isEmpty());
        const QString out = m_files.filePath(ProgramTest::dataTagAsName() + QStringLiteral("-out"));
        const QByteArray projectBefore = readFile(m_project);

        QStringList messages;
        ToolRun run;
        bool released = false;
        {
            const PipeLetGo letGo(path);
            if (!reader.startsWith(QLatin1String("qmtool "))) {
                runInDesigner(reader, path);
                messages = m_dialogs.messages;
            } else {
                const QString command = reader.mid(7);
                QStringList args{command};
                if (command == QLatin1String("import-items"))
                    args << m_project << path << out;
                else if (command == QLatin1String("check-template"))
                    args << path;
                else
                    args << path << out;
                run = qmtool(args, m_runtime.path());
                messages = QString::fromLocal8Bit(run.output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            }
            released = letGo.released();
        }
        QVERIFY2(!released, "the read waited on the pipe");
        QVERIFY2(messages.size() == 1, qPrintable(messages.join(QLatin1String(" | "))));
        QVERIFY2(messages[0].contains(path) && messages[0].contains(QLatin1String("it is not a regular file")),
                 qPrintable(messages[0]));
        if (reader.startsWith(QLatin1String("qmtool ")))
            QCOMPARE(run.exitCode, 1);
        // Nothing is written in failure.
        if (!reader.endsWith(QLatin1String("unpack")) && !reader.endsWith(QLatin1String("output")))
            QVERIFY(!QFileInfo::exists(out));
        QCOMPARE(readFile(m_project), projectBefore);
    }
};

QTEST_MAIN(TestPathReads)
#include "test_pathreads.moc"
