/*
 * Tests the link manager's file handling: the static LinkFiles helpers that split and join link
 * records, and LinkManagerModel, which reads a section's link, anchor, image-link and alt-text
 * files into its public fields and rewrites them on add, remove, edit and write calls. Each test
 * gets a fresh working folder from init(), builds link files with rec(), runs the model and
 * compares the bytes on disk with its entries() list and fields. Failure tests wrap one call in
 * FileSizeLimit or UnreadableFile and then check that the file, the list and the typed fields are
 * as they were before the call.
 */
#include "model/files.h"
#include "model/sectionfiles.h"
#include "model/workfolder.h"
#include "sectionoptions/linkfiles.h"
#include "sectionoptions/linkmanagermodel.h"
#include "support/filesizelimit.h"
#include "support/unreadablefile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Builds one link record as the link file stores it: the text, a 0x01 byte, the address, then a
// 0x02 byte; rec("Home", "index.html") gives "Home\x01index.html\x02".
QByteArray rec(const QByteArray &text, const QByteArray &address)
{
    return text + '\x01' + address + '\x02';
}
// An address carrying a target between 0x04 bytes, the form add() writes when the target box is
// filled; splitTarget with quote 0x04 gives address "page.html" and target "_blank".
const QByteArray BlankTarget = QByteArray("page.html\x04 target=\x04_blank");
} // namespace

class TestLinkFiles : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void listEntries();
    void withoutRecord_data();
    void withoutRecord();
    void splitTarget_data();
    void splitTarget();
    void addWithTarget();
    void addNeedsTextAndAddress();
    void addKeepsAddressTarget();
    void removeSelected();
    void removeThatCannotBeWrittenIsReported();
    void removeWithoutSelectionAndSectionNameLost();
    void editTakesLinkBack_data();
    void editTakesLinkBack();
    void editSavesLinkBeingTyped();
    void linkFileUnreadableAfterLoadKeepsItsLinks_data();
    void linkFileUnreadableAfterLoadKeepsItsLinks();
    void imageLinkAndAltText();
    void loadWithoutFiles();

private:
    // A file that cannot be opened reads as "<missing>", so an absent file never compares equal to
    // an empty one.
    QByteArray file(const QString &path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Held by pointer so that init() can replace it before each test, which deletes the previous
    // test's folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    WorkFolder m_work;
};

// QtTest runs this before every test function, so each test starts from an empty working folder.
void TestLinkFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_work = WorkFolder(m_dir->path(), QStringLiteral("site.1000"));
    QVERIFY(m_work.create());
}

void TestLinkFiles::listEntries()
{
    // Two whole records and then an unterminated "Half" record; only the complete records become
    // entries.
    const QByteArray bytes = rec("Shop", BlankTarget) + rec("Home", "index.html") + "Half\x01no end";
    const QList<QByteArray> entries = LinkFiles::listEntries(bytes);
    QCOMPARE(entries.size(), 2);
    // An entry shows the text, a fixed separator of spaces around ">>>>", and the stored address
    // with its 0x04 target bytes untouched.
    QCOMPARE(entries[0], QByteArray("Shop      >>>>      ") + BlankTarget);
    QCOMPARE(entries[1], QByteArray("Home      >>>>      index.html"));
    // Each entry splits back into its record.
    for (int i = 0; i < 2; ++i) {
        // splitEntry turns the displayed form back into text and address; it returns an empty
        // optional for anything that is not an entry, such as the empty array checked below.
        const auto e = LinkFiles::splitEntry(entries[i]);
        QVERIFY(e);
        QCOMPARE(rec(e->text, e->address), i == 0 ? rec("Shop", BlankTarget) : rec("Home", "index.html"));
    }
    QVERIFY(!LinkFiles::splitEntry(QByteArray()));
}

void TestLinkFiles::withoutRecord_data()
{
    const QByteArray a = rec("Shop", "shop.html");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    // Removal matches whole records only, so "Shop" at the end of "Our Shop" is not taken out.
    QTest::newRow("suffix of another record") << rec("Our Shop", "shop.html") + a << rec("Our Shop", "shop.html");
    // Each occurrence goes, not just the first.
    QTest::newRow("three in a row") << a + a + a << a;
    QTest::newRow("two apart") << a + rec("x", "y") + a << rec("x", "y");
    // Bytes after the last complete record are kept as they are.
    QTest::newRow("trailing bytes stay") << a + QByteArray("tail\x01") << QByteArray("tail\x01");
}

void TestLinkFiles::withoutRecord()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QCOMPARE(LinkFiles::withoutRecord(before, rec("Shop", "shop.html")), after);
    // An empty record removes nothing.
    QCOMPARE(LinkFiles::withoutRecord(before, QByteArray()), before);
}

void TestLinkFiles::splitTarget_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<char>("quote");
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QByteArray>("target");
    // Image links use double quotes, as address" target="target; with no target part the whole
    // text is the address.
    QTest::newRow("image") << QByteArray("a.html\" target=\"_self") << '"' << QByteArray("a.html") << QByteArray("_self");
    QTest::newRow("image, none") << QByteArray("a.html") << '"' << QByteArray("a.html") << QByteArray();
    QTest::newRow("link") << BlankTarget << '\x04' << QByteArray("page.html") << QByteArray("_blank");
    // A quote inside the address does not end it; the split comes only at the quote that opens the
    // target part.
    QTest::newRow("quote in address") << QByteArray("a\"b\" target=\"x") << '"' << QByteArray("a\"b") << QByteArray("x");
}

void TestLinkFiles::splitTarget()
{
    QFETCH(QByteArray, text);
    QFETCH(char, quote);
    QFETCH(QByteArray, address);
    QFETCH(QByteArray, target);
    const LinkFiles::Target t = LinkFiles::splitTarget(text, quote);
    QCOMPARE(t.address, address);
    QCOMPARE(t.target, target);
    // For the double-quote form, imageLink joins the parts back into exactly the text that was
    // split.
    if (quote == '"')
        QCOMPARE(LinkFiles::imageLink(t.address, t.target), text);
}

void TestLinkFiles::addWithTarget()
{
    // Slot 3 gives the link file url3.tmp in the working folder, as checked below.
    LinkManagerModel m(m_work, 3);
    m.load();
    m.linkText = "Shop";
    m.linkAddress = "page.html";
    m.linkTarget = "_blank";
    m.sectionName = "top";
    // add() returns its failures; an empty list means everything was written.
    QVERIFY(m.add().isEmpty());
    // The separately typed target is folded into the stored address in the 0x04 form.
    QCOMPARE(file(m.linkFilePath()), rec("Shop", BlankTarget));
    QCOMPARE(m.entries(), QList<QByteArray>{QByteArray("Shop      >>>>      ") + BlankTarget});
    // add() also writes the section name to the anchor file.
    QCOMPARE(file(m.anchorFilePath()), QByteArray("top"));
    // After a successful add the three link fields are emptied for the next link.
    QVERIFY(m.linkText.isEmpty() && m.linkAddress.isEmpty() && m.linkTarget.isEmpty());
    QCOMPARE(m.linkFilePath(), m_work.filePath("url3.tmp"));

    // A second link is appended after the first.
    m.linkText = "Home";
    m.linkAddress = "index.html";
    m.add();
    QCOMPARE(file(m.linkFilePath()), rec("Shop", BlankTarget) + rec("Home", "index.html"));
}

void TestLinkFiles::addNeedsTextAndAddress()
{
    LinkManagerModel m(m_work, 0);
    m.load();
    m.linkText = "Shop";
    m.sectionName = "name";
    // With no address no record is written, and the typed text is kept, but the anchor file is
    // still written.
    m.add();
    QVERIFY(!QFile::exists(m.linkFilePath()));
    QCOMPARE(m.linkText, QByteArray("Shop"));
    QCOMPARE(file(m.anchorFilePath()), QByteArray("name"));
    m.linkText.clear();
    m.linkAddress = "x.html";
    // With no text the same happens, the address staying in its field.
    m.add();
    QVERIFY(!QFile::exists(m.linkFilePath()));
    QCOMPARE(m.linkAddress, QByteArray("x.html"));
    QVERIFY(m.entries().isEmpty());
}

void TestLinkFiles::addKeepsAddressTarget()
{
    // No load() is needed before adding.
    LinkManagerModel m(m_work, 0);
    m.linkText = "A";
    m.linkAddress = "x.html target=_top";
    // The address already names a target, so the _blank in the target box is not added to this
    // record.
    m.linkTarget = "_blank";
    m.add();
    m.linkText = "B";
    m.linkAddress = "y.html";
    m.add(); // empty target box: no target part
    QCOMPARE(file(m.linkFilePath()), rec("A", "x.html target=_top") + rec("B", "y.html"));
}

void TestLinkFiles::removeSelected()
{
    LinkManagerModel m(m_work, 1);
    // The file holds a record whose text ends with the text of the one to remove.
    Files::writeAtomic(m.linkFilePath(), rec("Our Shop", "shop.html") + rec("Shop", "shop.html"));
    m.load();
    // remove() takes the entry in its displayed form; only the record that matches it whole goes.
    m.remove("Shop      >>>>      shop.html");
    QCOMPARE(file(m.linkFilePath()), rec("Our Shop", "shop.html"));
    QCOMPARE(m.entries(), QList<QByteArray>{"Our Shop      >>>>      shop.html"});
}

// A link file that cannot be rewritten (the disk is full) keeps the link,
// and Remove says why.
void TestLinkFiles::removeThatCannotBeWrittenIsReported()
{
    LinkManagerModel m(m_work, 1);
    const QByteArray bytes = rec("Our Shop", "shop.html") + rec("Shop", "shop.html");
    QVERIFY(Files::writeAtomic(m.linkFilePath(), bytes));
    m.load();
    // Hidden files are listed too, so a temporary file left by a failed rewrite would show up in
    // the final comparison.
    const QStringList files = QDir(m_work.path()).entryList(QDir::Files | QDir::Hidden);
    LinkManagerModel::Failures errors;
    {
        // The limit applies only inside this block; 8 bytes is less than the 19-byte record "Our
        // Shop\x01shop.html\x02" the rewrite must write, so the write fails.
        FileSizeLimit limit(8);
        errors = m.remove("Shop      >>>>      shop.html");
    }
    QCOMPARE(errors.size(), 1);
    // The failure names the file relative to the working folder.
    QCOMPARE(errors[0].file, QStringLiteral("url1.tmp"));
    QVERIFY(!errors[0].why.isEmpty() && !errors[0].kept);
    QCOMPARE(file(m.linkFilePath()), bytes);
    QCOMPARE(m.entries().size(), 2);
    QCOMPARE(QDir(m_work.path()).entryList(QDir::Files | QDir::Hidden), files); // nothing left behind
}

void TestLinkFiles::removeWithoutSelectionAndSectionNameLost()
{
    LinkManagerModel m(m_work, 1);
    const QByteArray bytes = rec("A", "a.html") + "tail";
    Files::writeAtomic(m.linkFilePath(), bytes);
    Files::writeAtomic(m.anchorFilePath(), "stored");
    m.load();
    m.sectionName = "typed";
    // With nothing selected no record is removed, and the trailing "tail" bytes also stay.
    m.remove(QByteArray());
    QCOMPARE(file(m.linkFilePath()), bytes);
    QCOMPARE(m.entries().size(), 1);
    // remove() reads the section name back from the anchor file, so the name typed since loading
    // is lost.
    QCOMPARE(m.sectionName, QByteArray("stored"));
}

// Edit takes the link chosen into the fields and out of the file, and Add
// writes it back at the end. The entry is handed over as the list holds it:
// Edit makes the list anew from the file while it still needs the entry.
void TestLinkFiles::editTakesLinkBack_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("others"); // the file once the link has left it
    QTest::newRow("first, with a target") << 0 << QByteArray("Shop") << QByteArray("page.html")
                                          << QByteArray("_blank") << rec("Home", "index.html") + rec("Pens", "pens.html");
    QTest::newRow("last") << 2 << QByteArray("Pens") << QByteArray("pens.html") << QByteArray()
                          << rec("Shop", BlankTarget) + rec("Home", "index.html");
}

void TestLinkFiles::editTakesLinkBack()
{
    QFETCH(int, index);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, address);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, others);
    LinkManagerModel m(m_work, 2);
    // The record Edit takes out of the file, which Add then appends at the end.
    const QByteArray taken = index == 0 ? rec("Shop", BlankTarget) : rec("Pens", "pens.html");
    Files::writeAtomic(m.linkFilePath(), rec("Shop", BlankTarget) + rec("Home", "index.html") + rec("Pens", "pens.html"));
    m.load();
    QVERIFY(m.edit(m.entries().at(index)).isEmpty());
    QCOMPARE(m.linkText, text);
    QCOMPARE(m.linkAddress, address);
    // Edit splits the 0x04 target out of the stored address into linkTarget; the last row has
    // none.
    QCOMPARE(m.linkTarget, target);
    QCOMPARE(file(m.linkFilePath()), others);
    QCOMPARE(m.entries().size(), 2);
    // Add writes it back, at the end.
    m.add();
    QCOMPARE(file(m.linkFilePath()), others + taken);
}

void TestLinkFiles::editSavesLinkBeingTyped()
{
    LinkManagerModel m(m_work, 2);
    Files::writeAtomic(m.linkFilePath(), rec("Home", "index.html"));
    m.load();
    m.linkText = "New";
    m.linkAddress = "new.html";
    // Fields already holding a link when Edit is chosen are first added to the file.
    m.edit(m.entries().first());
    // The file holds only the typed link: Home has gone into the fields for editing.
    QCOMPARE(file(m.linkFilePath()), rec("New", "new.html"));
    QCOMPARE(m.linkText, QByteArray("Home"));
}

// The link file stops being readable after the Link Manager has read it:
// Add, Remove and Edit each fail, naming the file, and the file keeps its
// links, the list shows them and the link fields hold what they held.
void TestLinkFiles::linkFileUnreadableAfterLoadKeepsItsLinks_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<UnreadableFile::Fault>("fault");
    // Every command is run against every fault that UnreadableFile lists for a single file.
    for (const char *command : {"add", "remove", "edit", "edit, a link typed"})
        for (const UnreadableFile::Fault fault : UnreadableFile::ofTheFile())
            QTest::addRow("%s, %s", command, UnreadableFile::name(fault)) << QString(command) << fault;
}

void TestLinkFiles::linkFileUnreadableAfterLoadKeepsItsLinks()
{
    QFETCH(QString, command);
    QFETCH(UnreadableFile::Fault, fault);
    if (const char *why = UnreadableFile::skipped(fault))
        QSKIP(why);
    LinkManagerModel m(m_work, 1);
    const QByteArray bytes = rec("Home", "index.html") + rec("Shop", "shop.html");
    QVERIFY(Files::writeAtomic(m.linkFilePath(), bytes));
    QVERIFY(m.load().isEmpty());
    const QList<QByteArray> entries = m.entries();
    // Add and the second Edit row need typed text and address so that the command has a link to
    // write.
    if (command == "add" || command == "edit, a link typed") {
        m.linkText = "Pens";
        m.linkAddress = "pens.html";
    }
    const QByteArray typedText = m.linkText, typedAddress = m.linkAddress;

    LinkManagerModel::Failures failures;
    {
        // The link file is unreadable only while this block runs; restore() undoes the fault
        // before the checks below read the file.
        UnreadableFile unreadable(fault, m.linkFilePath());
        QVERIFY(unreadable.made());
        failures = command == "add"      ? m.add()
                   : command == "remove" ? m.remove(entries.last())
                                         : m.edit(entries.last());
        QVERIFY(unreadable.restore());
    }
    QCOMPARE(failures.size(), 1);
    QCOMPARE(failures[0].file, QStringLiteral("url1.tmp"));
    // The failure text ends with the reason the fault gives.
    QVERIFY2(failures[0].why.endsWith(UnreadableFile::reason(fault)), qPrintable(failures[0].why));
    QVERIFY(!failures[0].kept);
    QCOMPARE(file(m.linkFilePath()), bytes);
    QCOMPARE(m.entries(), entries);
    QCOMPARE(m.linkText, typedText);
    QCOMPARE(m.linkAddress, typedAddress);
    QVERIFY(m.linkTarget.isEmpty());
}

// The image link file uses the double-quote form, which load() splits into imageAddress and
// imageTarget without rewriting either file.
void TestLinkFiles::imageLinkAndAltText()
{
    LinkManagerModel m(m_work, 4);
    Files::writeAtomic(m.imageLinkFilePath(), "a.html\" target=\"_self");
    Files::writeAtomic(m.altTextFilePath(), "A picture");
    m.load();
    QCOMPARE(m.imageAddress, QByteArray("a.html"));
    QCOMPARE(m.imageTarget, QByteArray("_self"));
    QCOMPARE(m.altText, QByteArray("A picture"));
    QCOMPARE(file(m.imageLinkFilePath()), QByteArray("a.html\" target=\"_self"));
    QCOMPARE(file(m.altTextFilePath()), QByteArray("A picture"));

    m.imageAddress = "pic.html";
    m.imageTarget = "_top";
    m.writeImageLink();
    QCOMPARE(file(m.imageLinkFilePath()), QByteArray("pic.html\" target=\"_top"));
    // With the target cleared only the address is written.
    m.imageTarget.clear();
    m.writeImageLink();
    QCOMPARE(file(m.imageLinkFilePath()), QByteArray("pic.html"));
    m.altText = "";
    // Empty alt text is written as an empty file, not deleted.
    m.writeAltText();
    QCOMPARE(file(m.altTextFilePath()), QByteArray());
}

void TestLinkFiles::loadWithoutFiles()
{
    LinkManagerModel m(m_work, 5);
    m.load();
    QVERIFY(m.entries().isEmpty());
    QVERIFY(m.sectionName.isEmpty() && m.imageAddress.isEmpty() && m.altText.isEmpty());
    // load() leaves an empty image link file behind, while the alt-text and link files stay
    // absent.
    QCOMPARE(file(m.imageLinkFilePath()), QByteArray());
    QVERIFY(!QFile::exists(m.altTextFilePath()));
    QVERIFY(!QFile::exists(m.linkFilePath()));
    m.add(); // closing writes the section name
    QCOMPARE(file(m.anchorFilePath()), QByteArray());
}

QTEST_GUILESS_MAIN(TestLinkFiles)
#include "test_linkfiles.moc"
