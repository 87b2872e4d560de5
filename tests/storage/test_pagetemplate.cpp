/*
 * Tests the page-template layer: saving a page as a template, checking a template header in memory
 * and on disk, copying a template over the new-page source, and writing a template from a page
 * store. A template is the page's store with its first field (the page name and its BEL) replaced
 * by a 38-byte header, so it loads back as a page. Each failure case checks that the file already
 * at the destination keeps its bytes.
 */
#include "storagetestutil.h"

#include "storage/pagestoreloader.h"
#include "storage/pagetemplate.h"

using namespace StorageTest;

class TestPageTemplate : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void templateReplacesTheFirstField()
    {
        Site site;
        Page page;
        page.settings.pageTitle = "Shop";
        page.slot(1).boxVisible = true;
        site.state.loadedPageName = "index.html";
        const QString path = site.root.path() + "/t.qtp";
        QVERIFY(SavePageAsTemplate(page, site.state, "index.html", path));
        const QByteArray store = readFile(site.file("index.html.qmt"));
        const QByteArray tpl = readFile(path);
        // The store begins "index.html" and a BEL, 11 bytes; the header with its BEL is 38 bytes,
        // so the template is 38 - 11 = 27 bytes longer, and from offset 38 it matches the store
        // from offset 11.
        QCOMPARE(tpl.size(), store.size() + 27);
        QVERIFY(tpl.startsWith("Ember-Fen Quill Market V1.24 Template\a"));
        QCOMPARE(tpl.mid(38), store.mid(11));
        QVERIFY(tpl.endsWith("False\a")); // the last record's shop-item flag
        // A saved template records its path and leaves no page waiting to be saved.
        QCOMPARE(site.state.templatePath, path);
        QVERIFY(site.state.pageToSave.isEmpty());
        QVERIFY(IsTemplateHeader(tpl));

        // A page made from it loads like any other page.
        Page loaded;
        // An empty string from LoadPageFromBytes means success, so a template's bytes load as a
        // store's would.
        QVERIFY(LoadPageFromBytes(loaded, site.state, tpl).isEmpty());
        QCOMPARE(loaded.settings.pageTitle, QByteArray("Shop"));
        QVERIFY(loaded.slot(1).boxVisible);
    }

    void headerCheck_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("as written") << QByteArray("Ember-Fen Quill Market V1.24 Template\a") << true;
        QTest::newRow("other case") << QByteArray("EMBER-FEN quill MARKET v1.24 TEMPLATE\a rest") << true;
        // The three bytes after "V1." (the 27th to 29th) are not compared and case is ignored, but
        // the BEL must still be the 38th byte.
        QTest::newRow("27 to 29 not looked at") << QByteArray("Ember-Fen Quill Market V1.9xyTemplate\a") << true;
        QTest::newRow("no BEL") << QByteArray("Ember-Fen Quill Market V1.24 Template ") << false;
        QTest::newRow("37 bytes") << QByteArray("Ember-Fen Quill Market V1.24 Template") << false;
        QTest::newRow("project file") << QByteArray("Ember-Fen Quill Market V1.24\a4\ap\aaa\aaaaaaa") << false;
        QTest::newRow("version 2") << QByteArray("Ember-Fen Quill Market V2.24 Template\a") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void headerCheck()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, accepted);
        QCOMPARE(IsTemplateHeader(bytes), accepted);
        QTemporaryDir dir;
        writeFile(dir.path() + "/t.qtp", bytes);
        QString error;
        // The file check gives the same verdict as the header check on the file's bytes.
        QCOMPARE(CheckTemplateFile(dir.path() + "/t.qtp", &error), accepted);
        if (!accepted)
            QCOMPARE(error, QString("Not A Valid Quill Market Template File"));
        QVERIFY(!CheckTemplateFile(dir.path() + "/none.qtp", &error));
    }

    void refusedTemplateKeepsTheNewPageSource()
    {
        QTemporaryDir dir;
        const QString source = NewPageSourcePath(dir.path());
        writeFile(source, "blank page");
        writeFile(dir.path() + "/bad.qtp", "Ember-Fen Quill Market V1.24\a");
        QString error;
        // A project signature alone is not a template header, so the copy is refused and the
        // source is left as it was.
        QVERIFY(!UseTemplateAsNewPageSource(dir.path() + "/bad.qtp", source, &error));
        QCOMPARE(error, QString("Not A Valid Quill Market Template File"));
        QCOMPARE(readFile(source), QByteArray("blank page"));
        const QByteArray good = "Ember-Fen Quill Market V1.24 Template\aTitle\a";
        writeFile(dir.path() + "/good.qtp", good);
        QVERIFY(UseTemplateAsNewPageSource(dir.path() + "/good.qtp", source, &error));
        QCOMPARE(readFile(source), good);
    }

    void failedTemplateWritesLeaveTheOldFile()
    {
        Site site;
        const QString path = site.root.path() + "/t.qtp";
        writeFile(path, "old template");
        // A damaged store (no BEL at all) gives no template.
        writeFile(site.file("bad.qmt"), "no terminator");
        QString error;
        // A store with no BEL has no first field to replace, and a missing store has nothing to
        // copy; neither may touch the old template.
        QVERIFY(!WritePageTemplate(site.file("bad.qmt"), path, &error));
        QVERIFY(!WritePageTemplate(site.file("none.qmt"), path, &error));
        QCOMPARE(readFile(path), QByteArray("old template"));
        // A write that fails part-way.
        writeFile(site.file("big.qmt"), "big\a" + QByteArray(100000, 'x'));
        {
            // The limit object lives only inside these braces, so the read after them runs without
            // it.
            FileSizeLimit limit(20000);
            QVERIFY(!WritePageTemplate(site.file("big.qmt"), path, &error));
        }
        QCOMPARE(readFile(path), QByteArray("old template"));
        // An empty page name makes saving a template fail.
        QVERIFY(!SavePageAsTemplate(Page(), site.state, QByteArray(), path, &error));
    }
};

QTEST_GUILESS_MAIN(TestPageTemplate)
#include "test_pagetemplate.moc"
