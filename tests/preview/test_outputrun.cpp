#include "../output/outputfixture.h"

#include "model/filestesting.h"
#include "support/folderreads.h"
#include "model/programstate.h"
#include "output/outputrun.h"
#include "site/sitepages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace {

// A program around the run: three pages in a list, a log of what was done,
// and answers and failures to order. Their page stores are in the working
// folder (see runOutput).
class FakeHost : public OutputRunHost, public SitePages
{
public:
    explicit FakeHost(ProgramState &state) : m_state(state) {}

    // Set up by the tests.
    std::optional<QString> folder;
    bool confirmAnswer = true;
    bool previewAnswer = true;
    QList<QByteArray> pages{"alpha.html", "beta.html", "gamma.html"};
    QList<QByteArray> backgrounds{"", "", ""};
    int selected = 1;
    int failWriting = -1;  // page index whose writing fails
    QHash<int, QStringList> failingPictures; // pictures (in the images folder) a page cannot write
    QHash<int, QStringList> linksLeftOut; // link records a page has no room for, as named
    int failLoading = -1;  // page index whose page switch fails
    bool failSaving = false;
    QList<int> badCodePages; // pages the writer notes for duplicate codes

    // What happened.
    QStringList log;
    QStringList messages;
    QStringList details; // the closing message's details, one for each closing message
    QStringList questions;
    QList<int> written;
    QList<double> percents;
    QList<qint16> timerWhileWriting;
    int shown = -1;
    int progressDepth = 0;
    bool busyCursor = false;
    bool pageListEnabled = true;
    std::optional<bool> finished;
    qint16 timerAtFinish = -1;
    QString folderAtFinish;

    std::optional<QString> chooseFolder() override { log << "choose"; return folder; }
    void message(const QString &text, bool) override { messages << text; }
    void closingMessage(const QString &text, const QString &detailText) override
    {
        messages << text;
        details << detailText;
    }
    bool confirm(const QString &text) override { questions << text; return confirmAnswer; }
    bool askYesNo(const QString &text) override { questions << text; return previewAnswer; }
    void hideEditor() override { log << "hideEditor"; }
    void closePageOptions() override { log << "closePageOptions"; }
    int pageCount() const override { return int(pages.size()); }
    int shownPageIndex() const override { return selected; }
    QByteArray pageName(int index) const override { return pages.value(index); }
    const Page &page() const override { return m_page; }
    const WorkFolder &workFolder() const override { return m_state.work; }
    bool showPage(int index, QString *error) override
    {
        log << QStringLiteral("select %1").arg(index);
        if (index == failLoading) {
            *error = QStringLiteral("cannot load");
            return false;
        }
        selected = shown = index;
        return true;
    }
    void restorePageList() override { pageListEnabled = true; }
    bool saveShownPage(QString *error) override
    {
        log << "save";
        if (failSaving) {
            *error = QStringLiteral("The page store cannot be written.");
            return false;
        }
        return true;
    }
    bool writeShownPage(QString *writtenFile, QString *error, QStringList *unwrittenPictures,
                        QStringList *leftOutLinks) override
    {
        log << QStringLiteral("write %1").arg(shown);
        timerWhileWriting << m_state.timerRequest;
        pageListEnabled = false; // as the view button does
        if (shown == failWriting) {
            *error = QStringLiteral("Disk full");
            return false;
        }
        QFile f(m_state.outputFolder + QLatin1Char('/') + QString::fromLatin1(pages[shown]));
        if (!f.open(QIODevice::WriteOnly))
            return false;
        *writtenFile = f.fileName();
        f.write(pages[shown]);
        // The page is written, some of its pictures not.
        for (const QString &picture : failingPictures.value(shown)) {
            const QString path = m_state.outputFolder + QStringLiteral("/images/") + picture;
            *unwrittenPictures << path;
            if (error->isEmpty())
                *error = QStringLiteral("Cannot write %1: No space left on device").arg(path);
        }
        *leftOutLinks += linksLeftOut.value(shown);
        if (!leftOutLinks->isEmpty() && error->isEmpty())
            *error = LeftOutLinksReason(LinkGrowthBound);
        if (!unwrittenPictures->isEmpty() || !leftOutLinks->isEmpty())
            return false;
        if (badCodePages.contains(shown)) {
            m_state.duplicateCodesFound = 1;
            m_state.duplicateCodePages += "\r\n" + pages[shown];
        }
        written << shown;
        return true;
    }
    QByteArray shownBackgroundImage() const override { return backgrounds.value(shown); }
    void beginProgress() override { ++progressDepth; log << "begin"; }
    void setStatus(const QString &text) override { log << text; }
    void setPercent(double percent) override { percents << percent; }
    void endProgress() override { --progressDepth; log << "end"; }
    void setBusyCursor(bool busy) override { busyCursor = busy; }
    void finish(bool preview) override
    {
        finished = preview;
        timerAtFinish = m_state.timerRequest;
        folderAtFinish = m_state.outputFolder;
    }

private:
    ProgramState &m_state;
    Page m_page;
};

} // namespace

class TestOutputRun : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_tmp;
    ProgramState m_state;

    QString outFolder() const { return m_tmp.path() + QStringLiteral("/site"); }

    // The page stores of the host's pages, as the run finds them in the
    // working folder.
    FakeHost &withStores(FakeHost &host)
    {
        for (const QByteArray &name : std::as_const(host.pages)) {
            QFile store(m_state.work.pageStorePath(name));
            if (!store.exists() && store.open(QIODevice::WriteOnly))
                store.write("store of " + name);
        }
        return host;
    }
    OutputRun::Outcome runOutput(FakeHost &host, bool singlePage)
    {
        return OutputRun(m_state, withStores(host), host).run(singlePage);
    }

    // The program is back as it was: no progress, normal pointer, page list
    // usable, no run going on.
    void checkRestored(const FakeHost &host)
    {
        QCOMPARE(host.progressDepth, 0);
        QVERIFY(!host.busyCursor);
        QVERIFY(host.pageListEnabled);
        QCOMPARE(m_state.timerRequest, qint16(NoRequest));
        QCOMPARE(m_state.outputSingleFlag, qint16(0));
        QCOMPARE(m_state.busyState, qint16(Idle));
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_tmp.isValid());
        QDir(outFolder()).removeRecursively();
        m_state = ProgramState();
        m_state.work = WorkFolder(m_tmp.path() + QStringLiteral("/bin"), QStringLiteral("untitled.1234"));
        QVERIFY(QDir().mkpath(m_state.work.imagesPath()));
    }

    void wholeSiteWritesEveryPageAndAsks()
    {
        FakeHost host(m_state);
        host.folder = outFolder();
        QCOMPARE(runOutput(host, false), OutputRun::Outcome::Created);

        QCOMPARE(host.written, (QList<int>{0, 1, 2}));
        for (const QByteArray &page : host.pages)
            QVERIFY(QFile::exists(outFolder() + QLatin1Char('/') + QString::fromLatin1(page)));
        QVERIFY(QFileInfo(outFolder() + QStringLiteral("/images")).isDir());
        // Saved before the first page; each page loaded, named, written; the
        // page shown before the run is shown again at the end.
        QCOMPARE(host.log, (QStringList{"hideEditor", "choose", "closePageOptions", "begin", "save",
                                        "select 0", "Writing alpha.html ....", "write 0",
                                        "select 1", "Writing beta.html ....", "write 1",
                                        "select 2", "Writing gamma.html ....", "write 2",
                                        "select 1", "end"}));
        QCOMPARE(host.shown, 1);
        QCOMPARE(host.timerWhileWriting, (QList<qint16>{OutputRunning, OutputRunning, OutputRunning}));
        QCOMPARE(host.percents.size(), 4);
        QCOMPARE(host.percents.first(), 1.0);
        QCOMPARE(host.percents.last(), 100.0);
        QCOMPARE(host.questions,
                 QStringList{"Your Quillmarket Website has been created. Do you want to preview it now?"});
        QVERIFY(host.messages.isEmpty());
        // The final preview runs with the chosen folder and OutputDone.
        QCOMPARE(host.finished, std::optional<bool>(true));
        QCOMPARE(host.timerAtFinish, qint16(OutputDone));
        QCOMPARE(host.folderAtFinish, outFolder());
        QCOMPARE(m_state.outputFolder, outFolder());
        checkRestored(host);
    }

    void singlePageWritesOnlyTheSelectedOne()
    {
        FakeHost host(m_state);
        host.folder = outFolder();
        host.selected = 1;
        host.previewAnswer = false;
        QCOMPARE(runOutput(host, true), OutputRun::Outcome::Created);
        QCOMPARE(host.written, QList<int>{1});
        QCOMPARE(host.percents.last(), double(100.0f / 3.0f * 2.0f)); // not 100%
        QCOMPARE(host.questions,
                 QStringList{"Your Quillmarket page has been created. Do you want to preview it now?"});
        QCOMPARE(host.finished, std::optional<bool>(false));
        checkRestored(host);
    }

    void cancelledDialogDoesNothing()
    {
        FakeHost host(m_state);
        host.folder.reset();
        QCOMPARE(runOutput(host, false), OutputRun::Outcome::Cancelled);
        QCOMPARE(host.log, (QStringList{"hideEditor", "choose"}));
        QVERIFY(host.questions.isEmpty());
        QVERIFY(!host.finished);
        checkRestored(host);
    }

    // An existing folder is written into only after OK; Cancel writes nothing.
    void existingFolderAsksFirst_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("ok") << true;
        QTest::newRow("cancel") << false;
    }
    void existingFolderAsksFirst()
    {
        QFETCH(bool, ok);
        QVERIFY(QDir().mkpath(outFolder()));
        FakeHost host(m_state);
        host.folder = outFolder();
        host.confirmAnswer = ok;
        const OutputRun::Outcome outcome = runOutput(host, false);
        QCOMPARE(host.questions.value(0),
                 QStringLiteral("The folder ") + outFolder()
                     + QStringLiteral(" already exists.\r\n\r\nAny files with the same name will be overwritten."));
        QCOMPARE(outcome, ok ? OutputRun::Outcome::Created : OutputRun::Outcome::Cancelled);
        QCOMPARE(host.written.size(), ok ? 3 : 0);
        QCOMPARE(host.log.contains("save"), ok);
        checkRestored(host);
    }

    // Folders that cannot be used end the run with a message naming them,
    // before anything is saved or written and without the preview question.
    void unusableFolderIsRefused_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing parent") << "%T/none/site" << "Cannot create the directory %T/none/site";
        QTest::newRow("working folder") << "%T/bin/untitled.1234"
                                        << "The folder %T/bin/untitled.1234 is the working folder";
        QTest::newRow("inside working folder") << "%T/bin/untitled.1234/images"
                                               << "The folder %T/bin/untitled.1234/images is the working folder";
        QTest::newRow("cannot be written") << "/proc" << "The folder /proc cannot be written to.";
    }
    void unusableFolderIsRefused()
    {
        QFETCH(QString, folder);
        QFETCH(QString, message);
        const auto fill = [this](QString s) { return s.replace(QStringLiteral("%T"), m_tmp.path()); };
        FakeHost host(m_state);
        host.folder = fill(folder);
        QVERIFY(QFile::exists(m_state.work.imagesPath()));
        QCOMPARE(runOutput(host, false), OutputRun::Outcome::Refused);
        QCOMPARE(host.messages.size(), 1);
        QVERIFY2(host.messages[0].startsWith(fill(message)), qPrintable(host.messages[0]));
        QVERIFY(host.questions.isEmpty());
        QVERIFY(!host.log.contains("save"));
        QVERIFY(host.written.isEmpty());
        QVERIFY(!host.finished);
        checkRestored(host);
    }

    // A page that cannot be written, or loaded, or whose page store cannot be
    // read (it is then not shown at all: a missing store would show an empty
    // page), is named, and the site is not said to be created; the other pages
    // are still written.
    void failedPageIsReported_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::newRow("writing") << "writing";
        QTest::newRow("loading") << "loading";
        QTest::newRow("store missing") << "store";
    }
    void failedPageIsReported()
    {
        QFETCH(QString, failing);
        FakeHost host(m_state);
        host.folder = outFolder();
        if (failing == QLatin1String("writing"))
            host.failWriting = 2;
        else if (failing == QLatin1String("loading"))
            host.failLoading = 2;
        OutputRun run(m_state, withStores(host), host);
        const QString store = m_state.work.pageStorePath("gamma.html");
        if (failing == QLatin1String("store"))
            QVERIFY(QFile::remove(store));
        const QString reason = failing == QLatin1String("writing") ? QStringLiteral("Disk full")
            : failing == QLatin1String("loading")                   ? QStringLiteral("cannot load")
                                                                     : QStringLiteral("Cannot read the page gamma.html from ") + store;
        QCOMPARE(run.run(false), OutputRun::Outcome::Incomplete);
        QCOMPARE(run.failedPages(), QStringList{"gamma.html"});
        QCOMPARE(host.written, (QList<int>{0, 1}));
        QCOMPARE(host.log.contains(QStringLiteral("select 2")), failing != QLatin1String("store"));
        QVERIFY(host.questions.isEmpty());
        QCOMPARE(host.messages.size(), 1);
        QCOMPARE(host.messages[0], QStringLiteral("These pages could not be written completely to the folder ")
                     + outFolder() + QStringLiteral(":\r\n\r\ngamma.html\r\n\r\n") + reason);
        QVERIFY(!host.messages[0].contains(QLatin1String("has been created")));
        QCOMPARE(host.shown, 1);
        checkRestored(host);
        QFile restored(store);
        QVERIFY(restored.exists() || restored.open(QIODevice::WriteOnly));
    }

    // Pictures that could not be written are told once, in the run's closing
    // message: every page they failed, then every picture once (one page's
    // and another's of the same name), then the first reason.
    void unwrittenPicturesAreToldOnce()
    {
        FakeHost host(m_state);
        host.folder = outFolder();
        host.failingPictures[0] = QStringList{"a.jpg", "shared.jpg", "b.jpg"};
        host.failingPictures[2] = QStringList{"shared.jpg", "c.gif"};
        OutputRun run(m_state, withStores(host), host);
        QCOMPARE(run.run(false), OutputRun::Outcome::Incomplete);
        QCOMPARE(run.failedPages(), (QStringList{"alpha.html", "gamma.html"}));
        QVERIFY(host.questions.isEmpty());
        QCOMPARE(host.messages,
                 QStringList{QStringLiteral("These pages could not be written completely to the folder ") + outFolder()
                             + QStringLiteral(":\r\n\r\nalpha.html\r\ngamma.html\r\n\r\n"
                                              "These pictures could not be written:\r\n\r\n"
                                              "images/a.jpg\r\nimages/shared.jpg\r\nimages/b.jpg\r\nimages/c.gif\r\n\r\n"
                                              "Cannot write ") + outFolder()
                             + QStringLiteral("/images/a.jpg: No space left on device")});
        checkRestored(host);
    }

    // Link records a page had no room for leave it incomplete: they are
    // named once, in the closing message, after the pictures.
    void linksLeftOutAreToldInTheClosingMessage()
    {
        FakeHost host(m_state);
        host.folder = outFolder();
        host.failingPictures[0] = QStringList{"a.jpg"};
        host.linksLeftOut[2] = QStringList{"gamma.html, section 1, link \"sale\"", "gamma.html, section 4, link \"tea\""};
        OutputRun run(m_state, withStores(host), host);
        QCOMPARE(run.run(false), OutputRun::Outcome::Incomplete);
        QCOMPARE(run.failedPages(), (QStringList{"alpha.html", "gamma.html"}));
        QVERIFY(host.questions.isEmpty());
        QCOMPARE(host.messages,
                 QStringList{QStringLiteral("These pages could not be written completely to the folder ") + outFolder()
                             + QStringLiteral(":\r\n\r\nalpha.html\r\ngamma.html\r\n\r\n"
                                              "These pictures could not be written:\r\n\r\nimages/a.jpg\r\n\r\n"
                                              "These links were left out:\r\n\r\n"
                                              "gamma.html, section 1, link \"sale\"\r\ngamma.html, section 4, link \"tea\"\r\n\r\n"
                                              "Cannot write ") + outFolder()
                             + QStringLiteral("/images/a.jpg: No space left on device")});
        checkRestored(host);

        // Links alone: the reason is the links'.
        FakeHost links(m_state);
        links.folder = outFolder();
        links.linksLeftOut[1] = QStringList{"beta.html, section 2, link \"sale\""};
        QCOMPARE(runOutput(links, false), OutputRun::Outcome::Incomplete);
        QCOMPARE(links.messages.size(), 1);
        QVERIFY2(links.messages[0].endsWith(QStringLiteral("These links were left out:\r\n\r\n"
                                                           "beta.html, section 2, link \"sale\"\r\n\r\n")
                                            + LeftOutLinksReason(LinkGrowthBound)),
                 qPrintable(links.messages[0]));
    }

    // A page switch that ends the run's state (as a dialog's unload once did)
    // sends the pages elsewhere: the run must not call that a created site.
    void pagesWrittenElsewhereAreNotASuccess()
    {
        struct ResettingHost : FakeHost {
            using FakeHost::FakeHost;
            ProgramState *state = nullptr;
            bool showPage(int index, QString *error) override
            {
                state->timerRequest = NoRequest;
                state->outputFolder = state->work.path(); // what the view button then writes into
                return FakeHost::showPage(index, error);
            }
        } host(m_state);
        host.state = &m_state;
        host.folder = outFolder();
        OutputRun run(m_state, withStores(host), host);
        QCOMPARE(run.run(false), OutputRun::Outcome::Incomplete);
        QCOMPARE(run.failedPages(), (QStringList{"alpha.html", "beta.html", "gamma.html"}));
        QVERIFY(host.questions.isEmpty());
        QVERIFY(!host.finished);
        QCOMPARE(host.messages.size(), 1);
        QVERIFY2(host.messages[0].startsWith(QStringLiteral("These pages could not be written completely to the folder ")
                                             + outFolder()),
                 qPrintable(host.messages[0]));
        QVERIFY(host.messages[0].contains(m_state.work.path() + QStringLiteral("/alpha.html")));
        checkRestored(host);
    }

    // The page shown before the run cannot be loaded again at its end (its
    // files could not be written): that is told, and with no page shown
    // there is nothing to preview, so the run does not call the site created.
    void pageShownBeforeThatCannotComeBackIsTold()
    {
        struct ReloadFailingHost : FakeHost {
            using FakeHost::FakeHost;
            int visits = 0;
            bool showPage(int index, QString *error) override
            {
                if (index == 1 && ++visits == 2) {
                    *error = QStringLiteral("The page beta.html could not be loaded: File too large");
                    return false;
                }
                return FakeHost::showPage(index, error);
            }
        } host(m_state);
        host.folder = outFolder();
        host.selected = 1;
        OutputRun run(m_state, withStores(host), host);
        QCOMPARE(run.run(false), OutputRun::Outcome::Incomplete);
        QVERIFY(run.failedPages().isEmpty());
        QCOMPARE(host.written, (QList<int>{0, 1, 2}));
        QCOMPARE(host.messages, QStringList{"The page beta.html could not be loaded: File too large"});
        QVERIFY(host.questions.isEmpty());
        QVERIFY(!host.finished);
        checkRestored(host);
    }

    void failedSaveEndsTheRun()
    {
        FakeHost host(m_state);
        host.folder = outFolder();
        host.failSaving = true;
        QCOMPARE(runOutput(host, false), OutputRun::Outcome::Refused);
        QCOMPARE(host.messages, QStringList{"The page store cannot be written."});
        QVERIFY(host.written.isEmpty());
        QVERIFY(host.questions.isEmpty());
        checkRestored(host);
    }

    void duplicateCodesAreListedOnceAtTheEnd()
    {
        FakeHost host(m_state);
        host.folder = outFolder();
        host.badCodePages = {0, 2};
        QCOMPARE(runOutput(host, false), OutputRun::Outcome::Created);
        QCOMPARE(host.messages,
                 QStringList{"WARNING: These pages have shopping items with duplicate or blank item codes.\r\n"
                             "\r\nalpha.html\r\ngamma.html\r\n\r\n"
                             "Please correct this as it will cause problems when operating the shopping cart."});
        QCOMPARE(m_state.duplicateCodesFound, qint16(0));
        QVERIFY(m_state.duplicateCodePages.isEmpty());
        QCOMPARE(host.questions.size(), 1); // the preview question still follows
    }

    void backgroundPicturesAreCopied()
    {
        const auto put = [this](const QByteArray &name, const QByteArray &bytes) {
            QFile f(m_state.work.imagePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        // The page switch of the real program loads each page's own pictures:
        // here page 2 brings a different paper.gif, which must win.
        put("paper.gif", "first");
        struct SwitchingHost : FakeHost {
            using FakeHost::FakeHost;
            std::function<void(int)> onSelect;
            bool showPage(int index, QString *error) override
            {
                if (onSelect)
                    onSelect(index);
                return FakeHost::showPage(index, error);
            }
        } switching(m_state);
        switching.folder = outFolder();
        switching.backgrounds = {"paper.gif", "", "paper.gif"};
        switching.onSelect = [&](int index) { put("paper.gif", index == 2 ? "second" : "first"); };
        switching.selected = 0;
        switching.previewAnswer = false;
        QCOMPARE(runOutput(switching, false), OutputRun::Outcome::Created);
        QFile copy(outFolder() + QStringLiteral("/images/paper.gif"));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("second"));
    }

    // A long list of what could not be written is cut in the message, which
    // must fit on the screen, and given whole in its details; the background
    // pictures are named with the section pictures, also on a page whose
    // section pictures failed.
    void longFailureListsAreCutWithTheWholeListInTheDetails()
    {
        FakeHost host(m_state);
        host.folder = outFolder();
        host.pages.clear();
        host.backgrounds.clear();
        QStringList pages, pictures;
        for (int i = 0; i < 20; ++i) {
            const QString n = QString::number(i).rightJustified(2, QLatin1Char('0'));
            host.pages << ("page" + n + ".html").toLatin1();
            host.backgrounds << ("back" + n + ".gif").toLatin1(); // not in the working folder
            host.failingPictures[i] = QStringList{"pic" + n + ".jpg"};
            pages << "page" + n + ".html";
            pictures << "images/pic" + n + ".jpg" << "images/back" + n + ".gif";
        }
        host.selected = 0;
        OutputRun run(m_state, withStores(host), host);
        QCOMPARE(run.run(false), OutputRun::Outcome::Incomplete);
        QCOMPARE(run.failedPages(), pages);
        QCOMPARE(host.messages.size(), 1);
        const QString crLf = QStringLiteral("\r\n");
        QCOMPARE(host.messages[0], QStringLiteral("These pages could not be written completely to the folder ") + outFolder()
                     + QStringLiteral(":") + crLf + crLf + pages.mid(0, 8).join(crLf) + crLf + QStringLiteral("and 12 more")
                     + crLf + crLf + QStringLiteral("These pictures could not be written:") + crLf + crLf
                     + pictures.mid(0, 8).join(crLf) + crLf + QStringLiteral("and 32 more") + crLf + crLf
                     + QStringLiteral("Cannot write ") + outFolder() + QStringLiteral("/images/pic00.jpg: No space left on device"));
        QCOMPARE(host.details, QStringList{QStringLiteral("These pages could not be written completely to the folder ")
                                           + outFolder() + QStringLiteral(":\n\n") + pages.join(QLatin1Char('\n'))
                                           + QStringLiteral("\n\nThese pictures could not be written:\n\n")
                                           + pictures.join(QLatin1Char('\n'))});
        checkRestored(host);

        // A list that fits is given whole, without details.
        FakeHost few(m_state);
        few.folder = outFolder();
        few.failingPictures[1] = QStringList{"one.jpg"};
        QCOMPARE(runOutput(few, false), OutputRun::Outcome::Incomplete);
        QCOMPARE(few.details, QStringList{QString()});
        QVERIFY(!few.messages.value(0).contains(QLatin1String("more")));
    }

    // The status line and the bar tell the pages in turn as the run takes
    // them, before each page its name and after it the bar, however far the
    // writers behind have got: here they finish a page only once two more
    // are started, and the rest at the end.
    void statusAndBarTellThePagesInTurn()
    {
        struct LaggingHost : FakeHost {
            using FakeHost::FakeHost;
            QStringList shown; // what the status line and the bar show, in order
            std::deque<WrittenPage> pending;
            void startWritingShownPage(ProgramState &state, const QString &folder) override
            {
                OutputRunHost::startWritingShownPage(state, folder);
                pending.push_back(*OutputRunHost::takeWrittenPage(true));
            }
            std::optional<WrittenPage> takeWrittenPage(bool wait) override
            {
                if (pending.empty() || (!wait && pending.size() < 3))
                    return std::nullopt;
                const WrittenPage page = pending.front();
                pending.pop_front();
                return page;
            }
            void setStatus(const QString &text) override { shown << text; }
            void setPercent(double percent) override { shown << QString::number(qRound(percent)) + QLatin1Char('%'); }
        } host(m_state);
        host.folder = outFolder();
        host.pages = {"p1.html", "p2.html", "p3.html", "p4.html", "p5.html"};
        host.previewAnswer = false;
        QCOMPARE(runOutput(host, false), OutputRun::Outcome::Created);
        QCOMPARE(host.shown, (QStringList{"1%", "Writing p1.html ....", "20%", "Writing p2.html ....", "40%",
                                          "Writing p3.html ....", "60%", "Writing p4.html ....", "80%",
                                          "Writing p5.html ....", "100%"}));
    }

    // Output of a site of hundreds of pictures, pages and pictures written
    // by the page writer as the program's run does: each folder the run
    // writes into is read once for what killed writers left there, not once
    // for each file.
    void eachFolderIsReadOnceForLeftovers()
    {
        const FolderReads reads;

        struct WriterHost : FakeHost {
            using FakeHost::FakeHost;
            QString into;
            std::vector<std::unique_ptr<SiteFixture>> sites;
            bool writeShownPage(QString *writtenFile, QString *error, QStringList *unwrittenPictures,
                                QStringList *leftOutLinks) override
            {
                SiteFixture &site = *sites[size_t(shown)];
                site.state.outputFolder = into;
                site.state.timerRequest = OutputRunning;
                PageWriteResult result;
                const bool ok = WritePageHtml(site.page, site.state, {}, &result);
                *writtenFile = result.filePath;
                *error = result.error;
                for (const UnwrittenFile &file : result.unwritten)
                    *unwrittenPictures << file.path;
                *leftOutLinks = LeftOutLinkNames(site.state.loadedPageName, result.leftOutLinks);
                return ok && result.unwritten.isEmpty();
            }
        } host(m_state);
        host.folder = host.into = outFolder();
        for (int page = 0; page < 3; ++page) {
            auto site = std::make_unique<SiteFixture>();
            site->state.loadedPageName = host.pages[page];
            for (int i = 0; i < 100; ++i) {
                site->full(i);
                site->designSection(i, "Section " + QByteArray::number(i));
                const QByteArray picture = "p" + QByteArray::number(page) + "s" + QByteArray::number(i) + ".gif";
                site->page.slot(i).bar.caption = picture;
                site->page.slot(i).image.left = 75;
                site->writeImage(picture, "GIF89a\x10\0\x10\0");
            }
            site->page.slot(100).boxVisible = false;
            if (page == 1)
                site->cartDisplay(99);
            host.sites.push_back(std::move(site));
        }
        host.backgrounds = {"back.gif", "", "back.gif"};
        SiteFixture::writeTo(m_state.work.imagePath("back.gif"), "GIF89a back");
        QCOMPARE(runOutput(host, false), OutputRun::Outcome::Created);
        // Three pages of 100 pictures, one with the cart pictures in place of
        // one, and a background picture.
        QCOMPARE(QDir(outFolder() + QStringLiteral("/images")).entryList(QDir::Files).size(), 302);
        const QString folder = QFileInfo(outFolder()).canonicalFilePath();
        QCOMPARE(reads.of(folder), 1);
        QCOMPARE(reads.of(folder + QStringLiteral("/images")), 1);
        QCOMPARE(reads.folders(), 2);
    }

    void missingBackgroundPictureIsReported()
    {
        FakeHost host(m_state);
        host.folder = outFolder();
        host.backgrounds = {"", "gone.gif", ""};
        OutputRun run(m_state, withStores(host), host);
        QCOMPARE(run.run(false), OutputRun::Outcome::Incomplete);
        QCOMPARE(run.failedPages(), QStringList{"beta.html"});
        QVERIFY(host.messages.value(0).contains(QLatin1String("gone.gif")));
        checkRestored(host);
    }
};

QTEST_GUILESS_MAIN(TestOutputRun)
#include "test_outputrun.moc"
