/*
 * Tests page creation against a fake site: name checks for new pages, closing and renaming, making
 * a page store from the new-page source, failures that must leave the page list and shown page
 * alone, renames blocked by an entry in the way, and resetting the new-page source from a blank
 * store or a template. Each test gets a fresh temporary root from init, with a work folder, three
 * listed pages that each have a store, and a source file. FakeSite serves as both interfaces
 * PageCreation takes and logs each request as a string, so tests can compare the order of calls.
 * StoreMadeBeforeRename swaps the file layer's rename hook so that an entry appears after every
 * name check but before the rename.
 */
#include "../storage/storagetestutil.h"

#include "pageoptions/pagecreation.h"
#include "model/files.h"
#include "model/filestesting.h"
#include "model/workfolder.h"
#include "model/page.h"
#include "pageoptions/pagemaking.h"
#include "site/sitepages.h"
#include "storage/pagetemplate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Verdict = PageCreation::Verdict;

// While alive, a store named `path` is made just before the file layer's
// rename, after every look at the name (none when `path` is empty).
class StoreMadeBeforeRename
{
public:
    // The current hook is saved even when no path is given, so the destructor's restore is
    // harmless in that case.
    explicit StoreMadeBeforeRename(const QString &path) : m_real(Files::Testing::renameExclusive)
    {
        if (path.isEmpty())
            return;
        // The replacement is a lambda without captures, so the path and the real call are kept in
        // function-local statics it can reach.
        target() = QFile::encodeName(path);
        real() = m_real;
        // Runs in place of each rename while the object lives: it creates the file first, then
        // forwards to the saved hook with the same four arguments.
        Files::Testing::renameExclusive = [](int fromFolder, const char *from, int toFolder, const char *to) {
            QFile made(QFile::decodeName(target()));
            // NewOnly refuses to open an existing entry, so a store already in place is never
            // overwritten by this text.
            if (made.open(QIODevice::NewOnly))
                made.write("made meanwhile");
            made.close();
            return real()(fromFolder, from, toFolder, to);
        };
    }
    StoreMadeBeforeRename(const StoreMadeBeforeRename &) = delete;
    StoreMadeBeforeRename &operator=(const StoreMadeBeforeRename &) = delete;
    // Only the hook is put back; the statics keep their last values, but nothing reads them until
    // the next instance sets them again.
    ~StoreMadeBeforeRename() { Files::Testing::renameExclusive = m_real; }

private:
    // One copy is shared by every instance, so only one instance should be alive at a time.
    static QByteArray &target()
    {
        static QByteArray path;
        return path;
    }
    static Files::Testing::RenameCall &real()
    {
        static Files::Testing::RenameCall call = nullptr;
        return call;
    }
    Files::Testing::RenameCall m_real;
};

// A page list, a page shown and a working folder; records what page creation
// asks of the site, in order.
class FakeSite final : public SitePages, public PageMaking
{
public:
    // The page list PageCreation reads through pageName and pageCount; addPage and removePage
    // change it.
    QList<QByteArray> names;
    // Index into names of the page shown; -1 means none is shown, which the tests use to skip the
    // save step.
    int shown = -1;
    WorkFolder work;
    // What saveShownPage returns, letting a test make the save of the shown page fail.
    bool saveWorks = true;
    // One entry per request, such as "save", "clear", "add X", "remove X" or "show X", in the
    // order made.
    QStringList calls;

    int pageCount() const override { return int(names.size()); }
    QByteArray pageName(int index) const override { return names.value(index); }
    int shownPageIndex() const override { return shown; }
    const Page &page() const override { return shownPage; }
    const WorkFolder &workFolder() const override { return work; }
    bool saveShownPage(QString *error) override
    {
        calls << QStringLiteral("save");
        // The error stays empty even on failure, so a test that expects an empty message also
        // shows that PageCreation added no text of its own.
        error->clear(); // a failure has been told
        return saveWorks;
    }
    void clearDesignForNewPage() override { calls << QStringLiteral("clear"); }
    void addPage(const QByteArray &name) override
    {
        calls << QStringLiteral("add ") + QString::fromLatin1(name);
        names << name;
    }
    void removePage(const QByteArray &name) override
    {
        calls << QStringLiteral("remove ") + QString::fromLatin1(name);
        names.removeAll(name);
    }
    bool showPage(int index, QString *error) override
    {
        calls << QStringLiteral("show ") + QString::fromLatin1(names.value(index));
        shown = index;
        error->clear();
        // A negative index still shows up in calls and sets shown, but it counts as a failure.
        return index >= 0;
    }

private:
    Page shownPage;
};

using StorageTest::readFile;
using StorageTest::writeFile;

// Picks which check nameChecks calls: checkNewName for NewPage, otherwise checkShownPageName with
// its flag true only for Rename.
enum class Use { NewPage, Close, Rename };

} // namespace

// Needed so that QTest columns and QFETCH can hold these types.
Q_DECLARE_METATYPE(Use)
Q_DECLARE_METATYPE(PageCreation::Verdict)

class TestPageCreation : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_root;
    FakeSite m_site;

    QString sourcePath() const { return NewPageSourcePath(m_root->path()); }
    QString storePath(const QByteArray &name) const { return m_site.work.pageStorePath(name); }

private Q_SLOTS:
    // Each test starts from an empty temporary root, so files from earlier tests never carry over.
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        m_site = FakeSite();
        m_site.work = WorkFolder(m_root->path(), QStringLiteral("site.1234"));
        QVERIFY(m_site.work.create());
        // ".x.html" is a listed page whose store name begins with a dot, used for the hidden-name
        // rows.
        m_site.names = {"index.html", "Shop.html", ".x.html"};
        writeFile(sourcePath(), "new page source");
        // Each store holds "store of " plus its name, so renames can tell which store ended up
        // under which name.
        for (const QByteArray &name : m_site.names)
            writeFile(storePath(name), "store of " + name);
    }

    // Shown index 1 is Shop.html and 2 is .x.html. Example: "about" gets ".html" and is Usable,
    // while "about.htm" becomes "about.htm.html" because only ".html" in any case counts as the
    // suffix.
    void nameChecks_data()
    {
        QTest::addColumn<Use>("use");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<Verdict>("verdict");
        // The list holds index.html, Shop.html and .x.html.
        QTest::newRow("new: suffix added") << Use::NewPage << 1 << QByteArray("about") << QByteArray("about.html")
                                           << Verdict::Usable;
        QTest::newRow("new: suffix in capitals kept") << Use::NewPage << 1 << QByteArray("About.HTML")
                                                      << QByteArray("About.HTML") << Verdict::Usable;
        QTest::newRow("new: .htm is no suffix") << Use::NewPage << 1 << QByteArray("about.htm")
                                                << QByteArray("about.htm.html") << Verdict::Usable;
        QTest::newRow("new: the page shown, other case") << Use::NewPage << 1 << QByteArray("SHOP")
                                                         << QByteArray("SHOP.html") << Verdict::Duplicate;
        QTest::newRow("new: slash") << Use::NewPage << 1 << QByteArray("a/b") << QByteArray("a/b.html")
                                    << Verdict::Unsafe;
        QTest::newRow("new: hidden store") << Use::NewPage << 1 << QByteArray(".about") << QByteArray(".about.html")
                                           << Verdict::Unsafe;
        // ".x" names a listed page and is also hidden; Duplicate wins, so the duplicate test runs
        // before the safety test.
        QTest::newRow("new: duplicate before unsafe") << Use::NewPage << 1 << QByteArray(".x")
                                                      << QByteArray(".x.html") << Verdict::Duplicate;
        QTest::newRow("close: own entry skipped") << Use::Close << 1 << QByteArray("SHOP.HTML")
                                                  << QByteArray("SHOP.HTML") << Verdict::Usable;
        QTest::newRow("close: another page") << Use::Close << 1 << QByteArray("INDEX") << QByteArray("INDEX.html")
                                             << Verdict::Duplicate;
        // When closing without a rename, the name is not tested for safety, so "a/b.html" passes.
        QTest::newRow("close: no rename, name not used") << Use::Close << 1 << QByteArray("a/b")
                                                         << QByteArray("a/b.html") << Verdict::Usable;
        QTest::newRow("rename: another page") << Use::Rename << 1 << QByteArray("index.HTML")
                                              << QByteArray("index.HTML") << Verdict::Duplicate;
        QTest::newRow("rename: unsafe") << Use::Rename << 1 << QByteArray("a\\b") << QByteArray("a\\b.html")
                                        << Verdict::Unsafe;
        QTest::newRow("rename: own name in capitals") << Use::Rename << 1 << QByteArray("SHOP")
                                                      << QByteArray("SHOP.html") << Verdict::Usable;
        QTest::newRow("rename: own hidden name kept") << Use::Rename << 2 << QByteArray(".x")
                                                      << QByteArray(".x.html") << Verdict::Usable;
        // A name differing from the page's own hidden name only in case is not treated as its own
        // name, so it is judged Unsafe.
        QTest::newRow("rename: own hidden name, other case") << Use::Rename << 2 << QByteArray(".X")
                                                             << QByteArray(".X.html") << Verdict::Unsafe;
    }
    void nameChecks()
    {
        QFETCH(Use, use);
        QFETCH(int, shown);
        QFETCH(QByteArray, typed);
        m_site.shown = shown;
        const PageCreation pages(m_site, m_site);
        const PageCreation::NameCheck check =
            use == Use::NewPage ? pages.checkNewName(typed) : pages.checkShownPageName(typed, use == Use::Rename);
        QTEST(check.name, "name");
        QTEST(check.verdict, "verdict");
    }

    void createWritesTheStoreThenShowsThePage_data()
    {
        QTest::addColumn<int>("shown");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("a page shown") << 1
                                      << QStringList{"save", "clear", "add new.html", "show new.html"};
        // With no page shown there is nothing to save, so the sequence starts at "clear".
        QTest::newRow("no page shown") << -1 << QStringList{"clear", "add new.html", "show new.html"};
    }
    void createWritesTheStoreThenShowsThePage()
    {
        QFETCH(int, shown);
        m_site.shown = shown;
        // A store whose name is only the store suffix belongs to no page; create must remove it.
        const QString nameless = m_site.work.filePath(QStringLiteral(".qmt"));
        writeFile(nameless, "stray");
        PageCreation pages(m_site, m_site);
        // Preset so the check after create shows success clears the message rather than leaving
        // it.
        QString error = QStringLiteral("stale");
        QVERIFY(pages.create("new.html", &error));
        QVERIFY(error.isEmpty());
        QTEST(m_site.calls, "calls");
        QCOMPARE(readFile(storePath("new.html")), QByteArray("new page source"));
        QVERIFY(!QFile::exists(nameless));
        // The shown index must point at the new page's entry in the updated list.
        QCOMPARE(m_site.names.value(m_site.shown), QByteArray("new.html"));
    }

    // A page that cannot be made leaves the page shown and the page list alone.
    void createFailures_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("sourceThere");
        QTest::addColumn<bool>("saveWorks");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("error");
        // Removing the source makes create fail before any site call, so calls stays empty.
        QTest::newRow("no source") << QByteArray("new.html") << false << true << QStringList()
                                   << QStringLiteral("The new page cannot be created: ");
        // A failed save stops creation straight after "save"; the fake's empty error passes
        // through unchanged.
        QTest::newRow("page shown not saved") << QByteArray("new.html") << true << false << QStringList{"save"}
                                              << QString();
        // A name of 300 characters plus suffixes is longer than the usual 255-byte file name
        // limit, so writing the store fails after the save.
        QTest::newRow("store not written") << QByteArray(300, 'p') + ".html" << true << true << QStringList{"save"}
                                           << QStringLiteral("The new page cannot be created: ");
    }
    void createFailures()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, sourceThere);
        QFETCH(QString, error);
        QFETCH(bool, saveWorks);
        if (!sourceThere)
            QVERIFY(QFile::remove(sourcePath()));
        m_site.saveWorks = saveWorks;
        m_site.shown = 1;
        const QList<QByteArray> before = m_site.names;
        PageCreation pages(m_site, m_site);
        QString message;
        QVERIFY(!pages.create(name, &message));
        QTEST(m_site.calls, "calls");
        // When a prefix is expected, the message must also carry a reason after it, not just the
        // prefix.
        QVERIFY2(error.isEmpty() ? message.isEmpty() : message.startsWith(error) && message.size() > error.size(),
                 qPrintable(message));
        QVERIFY(!QFile::exists(storePath(name)));
        QCOMPARE(m_site.names, before);
        QCOMPARE(m_site.shown, 1);
    }

    void renames_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("saveWorks");
        // Each inTheWay kind except the empty one is expected to make the rename fail with the
        // same message.
        QTest::addColumn<QString>("inTheWay"); // what has the new store's name: "", "store", "link", "made meanwhile"
        QTest::addColumn<bool>("renamed");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("error");
        // The new name is added before the old one is removed, and the page is shown under its new
        // name last.
        const QStringList moved{"save", "add Store.html", "remove Shop.html", "show Store.html"};
        const QString inTheWay =
            QStringLiteral("The page cannot be renamed: a page store named Store.html.qmt is in the way.");
        QTest::newRow("new name") << QByteArray("Store.html") << true << "" << true << moved << QString();
        QTest::newRow("own name: saved only") << QByteArray("Shop.html") << true << "" << false
                                              << QStringList{"save"} << QString();
        // A change of letter case only is a real rename: the store is moved and the list entry
        // replaced.
        QTest::newRow("letter case only")
            << QByteArray("SHOP.html") << true << "" << true
            << QStringList{"save", "add SHOP.html", "remove Shop.html", "show SHOP.html"} << QString();
        QTest::newRow("a store in the way")
            << QByteArray("Store.html") << true << "store" << false << QStringList{"save"} << inTheWay;
        // A link is an entry of that name whatever it points to (here nothing).
        QTest::newRow("a link to nothing in the way")
            << QByteArray("Store.html") << true << "link" << false << QStringList{"save"} << inTheWay;
        QTest::newRow("a store made just before the rename")
            << QByteArray("Store.html") << true << "made meanwhile" << false << QStringList{"save"} << inTheWay;
        // A failed save leaves the name alone and adds no message.
        QTest::newRow("not saved: name kept") << QByteArray("Store.html") << false << "" << false
                                              << QStringList{"save"} << QString();
    }
    void renames()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, saveWorks);
        QFETCH(QString, inTheWay);
        QFETCH(bool, renamed);
        m_site.shown = 1;
        m_site.saveWorks = saveWorks;
        const QString target = storePath(name);
        if (inTheWay == QLatin1String("store"))
            writeFile(target, "not listed");
        if (inTheWay == QLatin1String("link"))
            QVERIFY(QFile::link(m_root->filePath(QStringLiteral("nowhere")), target));
        PageCreation pages(m_site, m_site);
        QString error = QStringLiteral("stale");
        bool done = false;
        {
            // Scoped so the rename hook is put back before any check runs; an empty path leaves
            // the hook alone.
            const StoreMadeBeforeRename made(inTheWay == QLatin1String("made meanwhile") ? target : QString());
            done = pages.renameShownPage(name, &error);
        }
        // Success needs both a working save and nothing at the target name.
        QCOMPARE(done, saveWorks && inTheWay.isEmpty());
        QTEST(error, "error");
        QTEST(m_site.calls, "calls");
        // The old store's contents must be found under the name that won, which proves the store
        // was moved rather than rewritten.
        QCOMPARE(readFile(storePath(renamed ? name : QByteArray("Shop.html"))), QByteArray("store of Shop.html"));
        if (renamed)
            QVERIFY(!QFile::exists(storePath("Shop.html")));
        if (inTheWay == QLatin1String("store"))
            QCOMPARE(readFile(target), QByteArray("not listed"));
        if (inTheWay == QLatin1String("made meanwhile"))
            QCOMPARE(readFile(target), QByteArray("made meanwhile"));
        if (inTheWay == QLatin1String("link"))
            QVERIFY(QFileInfo(target).isSymLink());
    }

    // Checks resetNewPageSource and useTemplate on the source file that create later copies.
    void newPageSource()
    {
        PageCreation pages(m_site, m_site);
        // Each load starts from the installed blank store; without one, from nothing.
        writeFile(BlankPageStorePath(m_root->path()), "blank");
        pages.resetNewPageSource();
        QCOMPARE(readFile(sourcePath()), QByteArray("blank"));
        QVERIFY(QFile::remove(BlankPageStorePath(m_root->path())));
        // With the blank store gone, the reset removes the source instead of leaving the earlier
        // copy.
        pages.resetNewPageSource();
        QVERIFY(!QFile::exists(sourcePath()));

        // A template replaces it; a file that is no template is named as such,
        // and so is one that is no regular file (a folder here); one that
        // cannot be read goes unmentioned. None changes the source.
        const QByteArray good = QByteArray("Ember-Fen Quill Market V1.24 Template\x07") + "rest";
        const QString goodPath = m_root->filePath(QStringLiteral("good.qtp"));
        const QString badPath = m_root->filePath(QStringLiteral("bad.qtp"));
        writeFile(goodPath, good);
        // A copy of the good header cut short, which must be refused as not a template.
        writeFile(badPath, "Ember-Fen Quill Market V1.24 Templat");
        QString message = QStringLiteral("stale");
        QVERIFY(pages.useTemplate(goodPath, &message));
        QCOMPARE(readFile(sourcePath()), good);
        QVERIFY(!pages.useTemplate(badPath, &message));
        QCOMPARE(message, TemplateMessages::NotValid);
        // A missing file fails with an empty message.
        QVERIFY(!pages.useTemplate(m_root->filePath(QStringLiteral("none.qtp")), &message));
        QVERIFY(message.isEmpty());
        const QString folderPath = m_root->filePath(QStringLiteral("folder.qtp"));
        QVERIFY(QDir().mkpath(folderPath));
        QVERIFY(!pages.useTemplate(folderPath, &message));
        QCOMPARE(message, folderPath + QStringLiteral(" could not be opened: it is not a regular file"));
        QCOMPARE(readFile(sourcePath()), good);

        // The blank page cannot be written (the disk is full): that is said,
        // and the template does not stay in its place; a new page is then
        // refused with a message instead of being made from the template.
        writeFile(BlankPageStorePath(m_root->path()), QByteArray(200, 'b'));
        QString why;
        bool reset = true;
        {
            // Writes are capped at 16 bytes while this lives, so copying the 200-byte blank store
            // fails partway.
            FileSizeLimit full(16);
            reset = pages.resetNewPageSource(&why);
        }
        QVERIFY(!reset);
        QVERIFY(!why.isEmpty());
        // After the failed reset, no source is left, not the template or a partial copy, so the
        // create below has nothing to copy and fails.
        QVERIFY(!QFile::exists(sourcePath()));
        QString error;
        QVERIFY(!pages.create("new.html", &error));
        QVERIFY2(error.startsWith(QStringLiteral("The new page cannot be created: ")), qPrintable(error));
        QVERIFY(!QFile::exists(storePath("new.html")));
    }
};

QTEST_GUILESS_MAIN(TestPageCreation)
#include "test_pagecreation.moc"
