/*
 * Exercises the page store round trip. SavePageStore and ComposePageStore turn a Page and its
 * section and picture files into BEL-terminated fields, PageStoreReader walks those fields back as
 * numbered header and record fields, and LoadPage rebuilds a Page, its working files and its
 * warnings from them. Tests either save a page built in a Site and inspect the bytes through
 * readAllFields and field, or write a hand-made store from header and record and load it. A store
 * holds 16 header fields numbered -16 to -1, then one record of 59 fields numbered 1 to 59 per
 * section up to the first hidden slot. Several tests chain save, load and save again to check that
 * the bytes settle.
 */
#include "storagetestutil.h"

#include "model/numbers.h"
#include "model/sectionfiles.h"
#include "storage/pagestoreloader.h"
#include "storage/pagestorereader.h"
#include "storage/pagestorewriter.h"
#include "support/unreadablefile.h"

#include <QLocale>
#include <QScopeGuard>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace StorageTest;

namespace {

// The BEL that terminates each field, appended by record() after every value.
const QByteArray Bel(1, char(7));

// One field as the reader reports it, with its text copied out so it outlives the reader.
struct StoredField
{
    // Header fields run from -16 to -1 and record fields from 1 to 59, as readerRules and
    // savedFieldsFollowTheFormat check.
    int index;
    // Zero-based record number; field() ignores it for header fields.
    int record;
    QByteArray text;
};

// Walks the whole store with a PageStoreReader and keeps every field next() yields, in order; a
// trailing field without a terminator is not among them (see readerRules).
QList<StoredField> readAllFields(const QByteArray &store)
{
    QList<StoredField> out;
    PageStoreReader reader(store);
    PageStoreReader::Field f;
    while (reader.next(f))
        out << StoredField{f.index, f.record, f.text()};
    return out;
}

QByteArray field(const QByteArray &store, int record, int index)
{
    for (const auto &f : readAllFields(store))
        if (f.index == index && (index < 0 || f.record == record))
            return f.text;
    return "<none>";
}

// Saves through SavePageStore under `name` and returns the store file's bytes. Both names are set
// because the file name comes from pageToSave and the first stored field from loadedPageName. A
// failed save is only logged, and the result is then whatever the file held before, or <missing>.
QByteArray saveToBytes(const Page &page, Site &site, const QByteArray &name = "index.html")
{
    site.state.pageToSave = name;
    site.state.loadedPageName = name;
    QString error;
    if (!SavePageStore(page, site.state, &error))
        qWarning() << error;
    return readFile(site.state.work.pageStorePath(name));
}

// A header for hand-made stores, with the given background colour text.
QByteArray header(const QByteArray &color = "16777215")
{
    // Index -15 is the title, -11 the quantity-box setting, -10 to -8 the background picture
    // length, name and bytes, -7 the background colour, -6 and -5 the two link colours, -4 the
    // currency and -3 the page width, as the tests below read them.
    return fields({"p.html", "T", "", "", "", "0", "0", "", "", color, "255", "0", "$", "595", "", ""});
}

// One section record: the defaults of a fresh slot, with fields replaced.
QByteArray record(const QMap<int, QByteArray> &changes = {})
{
    // The 13 box fields: 1 the alt text, 3 the top, 4 the left, 5 the width, 6 the height, 7 the
    // colour, 9 to 11 the picture length, name and bytes, 12 the image left and 13 the link text.
    QList<QByteArray> f = {"", "", "0", "0", "9240", "1560", "16777215", "", "0", "", "", "75", ""};
    // Paragraph n starts at field 14 * n: its visible flag, then at offsets 4 the text length, 5
    // and 6 back and fore colour, 7 font, 8 size, 9 to 11 bold, italic and underline, 12 alignment
    // and 13 the text (fields 18 to 27 for paragraph 1).
    const QList<QByteArray> para = {"True", "390", "75", "9045", "0", "16777215", "0", "Arial", "9",
                                    "False", "False", "False", "0", ""};
    // Three paragraphs of 14 fields bring the count to 13 + 42 = 55.
    for (int n = 0; n < 3; ++n)
        f += para;
    // Four closing fields make 59; field 59 is the shop-item flag, which only the exact text True
    // sets (see shopItemPreset).
    f += {"1530", "75", "False", "False"};
    // Keys are 1-based field numbers and must lie in 1 to 59, so {7, x} replaces the box colour.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        f[it.key() - 1] = it.value();
    QByteArray out;
    for (const QByteArray &x : f)
        out += x + Bel;
    return out;
}

} // namespace

// Each private slot is one test; a slot with a _data twin runs once per row added there.
class TestPageStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Saving a page whose slot 0 is hidden writes no record, so the store is just the 16 header
    // fields; each of them is set to a known value so that the whole byte string can be compared.
    void headerOnlyStoreIsExact()
    {
        Site site;
        Page page;
        // A hidden slot 0 ends the records before the first one (see
        // storedSectionsEndAtFirstHiddenSlot).
        page.slot(0).boxVisible = false;
        page.settings.pageTitle = "T";
        page.settings.showQtyBox = 0;
        page.settings.backgroundColor = 16777215;
        page.settings.linkColor = 255;
        page.settings.visitedLinkColor = 0;
        page.settings.currency = "$ : US Dollar : USD";
        page.settings.pageWidth = "595";
        // The first field is index.html from saveToBytes, and empty header fields still get their
        // BEL.
        QCOMPARE(saveToBytes(page, site),
                 QByteArray("index.html\aT\a\a\a\a0\a0\a\a\a16777215\a255\a0\a$ : US Dollar : USD\a595\a\a\a"));
    }

    // Saves richPage and checks single fields, by record and index, against what the page and its
    // files hold.
    void savedFieldsFollowTheFormat()
    {
        Site site;
        Page page = richPage(site);
        const QByteArray store = saveToBytes(page, site);
        const QList<StoredField> all = readAllFields(store);
        // 16 header fields plus four records of 59: richPage shows slots 0 to 3 and leaves slot 4
        // hidden.
        QCOMPARE(all.size(), 16 + 4 * 59);

        QCOMPARE(field(store, 0, -11), QByteArray("1"));
        // Background picture: its length in -10 and the raw PNG bytes in -8.
        QCOMPARE(field(store, 0, -10), QByteArray::number(pictureBytes(8, 8).size()));
        QCOMPARE(field(store, 0, -8), pictureBytes(8, 8));
        // The negative system colour of the visited-link setting is stored as signed decimal text.
        QCOMPARE(field(store, 0, -5), QByteArray("-2147483643"));
        // Section 1: files, picture, links, paragraphs.
        QCOMPARE(field(store, 0, 1), QByteArray("A cup"));
        // Box height 2345.5 is written with the system decimal separator, not a fixed dot.
        QCOMPARE(field(store, 0, 6), QByteArray("2345") + Numbers::systemDecimalSeparator().toLatin1() + "5");
        // 15654348 is 0x00EEDDCC: spreadBackgroundColor gave the box the page background colour.
        QCOMPARE(field(store, 0, 7), QByteArray("15654348"));
        // Only the picture's length lands in field 9; its name and bytes follow in 10 and 11.
        QCOMPARE(field(store, 0, 9), QByteArray::number(pictureBytes(20, 10).size()));
        // The link text is copied byte for byte from url0.tmp, control bytes included.
        QCOMPARE(field(store, 0, 13), QByteArray("world\x01http://example.com\x02", 25));
        QCOMPARE(field(store, 0, 22), QByteArray("13") + Numbers::systemDecimalSeparator().toLatin1() + "5");
        QCOMPARE(field(store, 0, 23), QByteArray("True"));
        // Field 26 is the alignment; AlignCentre is stored as 2.
        QCOMPARE(field(store, 0, 26), QByteArray("2"));
        // Field 27 holds the visible paragraph's text from 01.tmp, with its CR LF intact.
        QCOMPARE(field(store, 0, 27), QByteArray("Hello\r\nworld"));
        // A hidden paragraph whose file exists: its length, no text.
        QCOMPARE(field(store, 0, 28), QByteArray("False"));
        // 17 is the length of "kept while hidden" in 02.tmp, while the text field 41 of that
        // paragraph stays empty.
        QCOMPARE(field(store, 0, 32), QByteArray("17"));
        QCOMPARE(field(store, 0, 41), QByteArray());
        // A hidden paragraph without a file: "0".
        QCOMPARE(field(store, 0, 46), QByteArray("0"));
        QCOMPARE(field(store, 0, 58), QByteArray("True"));
        // Field 59, the shop-item flag, is False for the design section.
        QCOMPARE(field(store, 0, 59), QByteArray("False"));
        // Section 2 is the shop item; its missing link files give empty fields.
        QCOMPARE(field(store, 1, 59), QByteArray("True"));
        // alt1.tmp and url1.tmp were never written, so the alt and link fields are empty; with no
        // picture its length is 0 and its name empty.
        QCOMPARE(field(store, 1, 1), QByteArray());
        QCOMPARE(field(store, 1, 13), QByteArray());
        QCOMPARE(field(store, 1, 9), QByteArray("0"));
        QCOMPARE(field(store, 1, 10), QByteArray());
        // Slot 3 is the right half: its left is Geometry::HalfBoxWidth, stored as 4620.
        QCOMPARE(field(store, 3, 4), QByteArray("4620"));
        // The underline set on the half's first paragraph.
        QCOMPARE(field(store, 3, 25), QByteArray("True"));
    }

    // Rows give how many leading slots are shown, which one is then hidden, and how many records
    // the store should hold. Records stop at the first hidden slot, so hiding slot 3 of ten leaves
    // three and hiding slot 0 leaves none.
    void storedSectionsEndAtFirstHiddenSlot_data()
    {
        QTest::addColumn<int>("visible");  // slots 0..visible-1 shown
        QTest::addColumn<int>("hideSlot"); // then this one hidden (-1: none)
        QTest::addColumn<int>("records");
        QTest::newRow("slot 3 hidden") << 10 << 3 << 3;
        QTest::newRow("slot 0 hidden") << 5 << 0 << 0;
        // With every slot shown, no hidden slot ends the run; this row expects the store to stop
        // at 100 records.
        QTest::newRow("all 102 shown") << 102 << -1 << 100;
    }
    // Counts the fields of the saved store directly and checks that they are exactly the complete
    // records, with nothing cut.
    void storedSectionsEndAtFirstHiddenSlot()
    {
        QFETCH(int, visible);
        QFETCH(int, hideSlot);
        QFETCH(int, records);
        Site site;
        Page page;
        for (int i = 0; i < visible; ++i)
            page.slot(i).boxVisible = true;
        // -1 leaves the run of shown slots unbroken.
        if (hideSlot >= 0)
            page.slot(hideSlot).boxVisible = false;
        const QByteArray store = saveToBytes(page, site);
        PageStoreReader reader(store);
        PageStoreReader::Field f;
        int count = 0;
        while (reader.next(f))
            ++count;
        QCOMPARE(reader.completeRecords(), records);
        QCOMPARE(count, 16 + 59 * records);
        // The store must end on a terminator, with no partial field.
        QVERIFY(!reader.endedInsideField());
    }

    // With pageToSave empty the save reports success yet touches nothing: the old store keeps its
    // bytes and no other file appears.
    void nothingIsWrittenWithoutPageToSave()
    {
        Site site;
        Page page;
        writeFile(site.file("index.html.qmt"), "old");
        site.state.pageToSave.clear();
        site.state.loadedPageName = "index.html";
        QVERIFY(SavePageStore(page, site.state));
        QCOMPARE(QDir(site.state.work.path()).entryList(QDir::Files), QStringList{"index.html.qmt"});
        QCOMPARE(readFile(site.file("index.html.qmt")), QByteArray("old"));
    }

    // The store file takes its name from pageToSave, while its first field holds loadedPageName.
    void pageNameComesFromLoadedPageName()
    {
        Site site;
        Page page;
        site.state.pageToSave = "file.html";
        site.state.loadedPageName = "shown.html";
        QVERIFY(SavePageStore(page, site.state));
        QVERIFY(readFile(site.file("file.html.qmt")).startsWith("shown.html\a"));
    }

    // A store that already holds what a save would write is left alone (the
    // same file, not a rewrite); any difference, even one of the same length,
    // is written.
    void saveLeavesAStoreThatHoldsItsBytes()
    {
        Site site;
        saveToBytes(richPage(site), site);
        const QString path = site.file("index.html.qmt");
        // Reads the inode of the store, or 0 if stat fails; an unchanged inode means the file was
        // left in place rather than replaced.
        const auto inode = [&] {
            struct stat info;
            return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : ino_t(0);
        };
        PageLoadHooks hooks;
        // layOutShopItem supplies on load the fixed shop-item geometry that the saved store holds.
        hooks.layoutSection = layOutShopItem;
        Page loaded;
        // One round trip first: the hidden paragraph without a file stores "0"
        // as its length from then on.
        LoadPage(loaded, site.state, "index.html", hooks);
        const QByteArray first = saveToBytes(loaded, site);
        const ino_t before = inode();
        LoadPage(loaded, site.state, "index.html", hooks);
        // A second load and save yields identical bytes and the same inode.
        QCOMPARE(saveToBytes(loaded, site), first);
        QCOMPARE(inode(), before);

        QByteArray changed = first;
        // Xrder has the length of Order, so only a byte compare, not the size, can show the store
        // is stale.
        changed[changed.indexOf("Order")] = 'X'; // the mail subject, same length
        writeFile(path, changed);
        // The save writes the page's bytes back over the altered store.
        QCOMPARE(saveToBytes(loaded, site), first);
        // A real change to the page shows up in the next save.
        loaded.settings.mailSubject = "Orders";
        QVERIFY(saveToBytes(loaded, site).contains("\aOrders\a"));
    }

    // A save writes the very bytes ComposePageStore gives, long pictures and
    // texts included, and a store that differs from them in one byte of a
    // long block, at its first or last byte too, is written again.
    void saveOfLongBlocksMatchesTheComposedStore()
    {
        Site site;
        Page page = richPage(site);
        QByteArray picture(150000, '\0');
        for (qsizetype i = 0; i < picture.size(); ++i)
            picture[i] = char((i * 7919) >> 4);
        picture[0] = FieldTerminator; // a block does not begin with a BEL
        writeFile(site.state.work.imagePath("pic one.png"), picture);
        QByteArray text;
        // Builds more than 9000 bytes of numbered words with a CR LF after every ninth word, so
        // the block holds line breaks.
        for (int i = 0; text.size() < 9000; ++i)
            text += "word " + QByteArray::number(i) + (i % 9 == 8 ? "\r\n" : " ");
        writeFile(site.file("01.tmp"), text);
        // Paragraph 3 is made visible with a 4096-byte text, so slot 0 gets a second long text
        // block.
        writeFile(site.file("03.tmp"), text.left(4096));
        page.slot(0).paragraph(3).visible = true;
        page.slot(0).paragraph(3).caption = text.left(4096);

        // ComposePageStore builds the bytes without writing them; the saved file must equal them.
        const QByteArray composed = ComposePageStore(page, "index.html", site.state.work);
        // The picture's leading BEL is not stored, so only its remaining bytes appear.
        QVERIFY(composed.contains(picture.mid(1)));
        QVERIFY(composed.contains(text));
        QCOMPARE(saveToBytes(page, site), composed);

        const QString path = site.file("index.html.qmt");
        const qsizetype pictureAt = composed.indexOf(picture.mid(1));
        const qsizetype textAt = composed.indexOf(text);
        // The flipped positions are the first and last bytes of the picture block and of the text
        // block, the terminator just before the picture block, and the store's last byte; each
        // flip must lead to a rewrite.
        for (const qsizetype at : {pictureAt, pictureAt + picture.size() - 2, textAt, textAt + text.size() - 1,
                                   pictureAt - 1, composed.size() - 1}) {
            QByteArray changed = composed;
            // XOR 0x20 changes one bit and keeps the length.
            changed[at] = char(changed[at] ^ 0x20);
            writeFile(path, changed);
            QCOMPARE(saveToBytes(page, site), composed);
        }
        // A store one byte too long, or one byte too short, is also written again.
        writeFile(path, composed + "x");
        QCOMPARE(saveToBytes(page, site), composed);
        writeFile(path, composed.chopped(1));
        QCOMPARE(saveToBytes(page, site), composed);

        // The same with the files in memory, as an output run keeps them.
        WorkFiles memory;
        Page inMemory;
        // Points the save at the in-memory files.
        site.state.filesInMemory = &memory;
        PageLoadHooks hooks;
        hooks.inMemory = &memory;
        // Loading with hooks.inMemory fills memory with the page's files.
        LoadPage(inMemory, site.state, "index.html", hooks);
        QVERIFY(memory.images.contains(QStringLiteral("pic one.png")));
        // Composes from memory, with an empty WorkFolder.
        const QByteArray fromMemory = ComposePageStore(inMemory, "index.html", WorkFolder(), &memory);
        // The store on disk differs from the composed bytes only in its middle byte.
        writeFile(path, fromMemory.left(fromMemory.size() / 2) + 'x' + fromMemory.mid(fromMemory.size() / 2 + 1));
        QCOMPARE(saveToBytes(inMemory, site), fromMemory);
        // Clears the pointer so state no longer refers to the local WorkFiles.
        site.state.filesInMemory = nullptr;
    }

    // A page name that climbs out of the work folder is refused with an error and no file outside
    // it; a write past the file size limit fails and keeps the old store.
    void unsafeOrUnwritableStoreIsRefused()
    {
        Site site;
        Page page;
        site.state.pageToSave = "../escape.html";
        QString error;
        QVERIFY(!SavePageStore(page, site.state, &error));
        QVERIFY(!error.isEmpty());
        // The name would resolve to the work root, one level above the work folder.
        QVERIFY(!QFile::exists(site.root.path() + "/escape.html.qmt"));

        // A write that fails part-way keeps the old store whole.
        site.state.pageToSave = "index.html";
        site.state.loadedPageName = "index.html";
        const QByteArray old = QByteArray("old store") + Bel;
        writeFile(site.file("index.html.qmt"), old);
        // A 20000-byte title makes the store larger than the 4096-byte limit below.
        page.settings.pageTitle = QByteArray(20000, 'x');
        {
            // The limit holds only within this block, so the checks after it run without it.
            FileSizeLimit limit(4096);
            QVERIFY(!SavePageStore(page, site.state, &error));
        }
        // The error names the page.
        QVERIFY(error.contains("index.html"));
        QCOMPARE(readFile(site.file("index.html.qmt")), old);
        // No second file is left beside the store after the failed write.
        QCOMPARE(QDir(site.state.work.path()).entryList(QDir::Files), QStringList{"index.html.qmt"});
    }

    // A file of the page that is there and cannot be read is no missing
    // file: the save fails, naming the page and the file, the store keeps
    // its old bytes and nothing is composed for a caller to write instead.
    // A missing file is stored empty, with no message.
    void unreadableFileKeepsTheStore_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("missing"); // else unreadable by `fault`
        QTest::addColumn<UnreadableFile::Fault>("fault");
        QTest::addColumn<QByteArray>("stored"); // what a saved store would hold of the file
        // Each file with the bytes a working save stores of it: a paragraph text, the picture, the
        // alt text and the link text.
        const QList<std::pair<const char *, QByteArray>> files = {
            {"01.tmp", "Hello\r\nworld"},
            {"images/pic one.png", pictureBytes(20, 10)},
            {"alt0.tmp", "A cup"},
            {"url0.tmp", QByteArray("world\x01http://example.com\x02", 25)},
        };
        for (const auto &[file, stored] : files) {
            // One row for every fault UnreadableFile offers for a file.
            for (UnreadableFile::Fault fault : UnreadableFile::ofTheFile())
                QTest::addRow("%s, %s", file, UnreadableFile::name(fault))
                    << QString::fromLatin1(file) << false << fault << stored;
        }
        const auto none = UnreadableFile::Fault::FolderInPlace;
        // These two rows delete the file instead; the fault column is not used for them.
        QTest::addRow("01.tmp, missing") << "01.tmp" << true << none << QByteArray("Hello\r\nworld");
        QTest::addRow("picture, missing") << "images/pic one.png" << true << none << pictureBytes(20, 10);
    }
    void unreadableFileKeepsTheStore()
    {
        QFETCH(QString, file);
        QFETCH(bool, missing);
        QFETCH(UnreadableFile::Fault, fault);
        QFETCH(QByteArray, stored);
        // Faults that UnreadableFile::skipped gives a reason for are skipped, but only in the
        // unreadable rows.
        if (const char *why = UnreadableFile::skipped(fault); why && !missing)
            QSKIP(why);
        Site site;
        Page page = richPage(site);
        // A first save gives the store to compare against after the failing one.
        const QByteArray old = saveToBytes(page, site);
        QVERIFY(old.contains(stored));
        page.settings.pageTitle = "Edited since"; // a save that worked would show it

        const QString path = site.file(file);
        std::optional<UnreadableFile> unreadable;
        if (missing) {
            QVERIFY(QFile::remove(path));
        } else {
            // The UnreadableFile stays alive until reset, after the save.
            unreadable.emplace(fault, path);
            QVERIFY(unreadable->made());
        }
        site.state.pageToSave = site.state.loadedPageName = "index.html";
        QString error;
        QByteArray composed;
        // The fourth argument receives the composed bytes; it must stay empty when the save fails.
        const bool saved = SavePageStore(page, site.state, &error, &composed);
        // Ends the fault before the store is read back.
        unreadable.reset();
        const QByteArray now = readFile(site.state.work.pageStorePath("index.html"));

        // A missing file is no error: the save goes through, and the file's old bytes are gone
        // from the store.
        if (missing) {
            QVERIFY2(saved, qPrintable(error));
            QVERIFY(now.contains("Edited since"));
            QVERIFY(!now.contains(stored));
            return;
        }
        QVERIFY(!saved);
        QCOMPARE(now, old);
        QVERIFY(composed.isEmpty());
        // The message starts with the page name and the file's native path.
        QVERIFY2(error.startsWith(QLatin1String("The page index.html could not be saved: ") + QDir::toNativeSeparators(path)
                                  + QLatin1String(" could not be read: ")),
                 qPrintable(error));
        // It also carries the fault's reason after "could not be read: ".
        QVERIFY2(error.contains(QLatin1String("could not be read: ") + UnreadableFile::reason(fault)), qPrintable(error));
    }

    // BELs are dropped from plain fields and from the start of blocks: "Ti\atle" is stored as
    // Title, and "\a\aText" as Text.
    void belNeverEntersPlainFieldsOrStartsABlock()
    {
        Site site;
        Page page;
        page.settings.pageTitle = "Ti\atle";
        page.slot(0).paragraph(1).fontName = "Ar\aial";
        writeFile(site.file("alt0.tmp"), "al\at");
        writeFile(site.file("01.tmp"), "\a\aText");
        const QByteArray store = saveToBytes(page, site);
        // Still exactly one record: no stray BEL added a field.
        QCOMPARE(readAllFields(store).size(), 16 + 59);
        QCOMPARE(field(store, 0, -15), QByteArray("Title"));
        QCOMPARE(field(store, 0, 1), QByteArray("alt"));
        QCOMPARE(field(store, 0, 21), QByteArray("Arial"));
        // The length counts the text as stored, Text, not the six bytes of the file.
        QCOMPARE(field(store, 0, 18), QByteArray("4"));
        QCOMPARE(field(store, 0, 27), QByteArray("Text"));
    }

    // Sizes 0 and 1 hold no BEL; the larger ones have BELs at index 1 and at the end, and those
    // over 600 in the middle too.
    void blocksRoundTrip_data()
    {
        QTest::addColumn<int>("size");
        for (int size : {0, 1, 1023, 1024, 1025, 2048})
            QTest::newRow(qPrintable(QString::number(size))) << size;
    }
    // The same block serves as background, picture and paragraph text; the fields set after each
    // block must load intact, which shows the block lengths are followed exactly.
    void blocksRoundTrip()
    {
        QFETCH(int, size);
        const QByteArray block = blockWithBells(size);
        Site site;
        Page page;
        page.settings.backgroundImage = "bg.gif";
        page.settings.currency = "after background";
        page.slot(0).bar.caption = "pic.gif";
        page.slot(0).image.left = 1234;
        page.slot(0).paragraph(1).visible = true;
        page.slot(0).paragraph(2).visible = true;
        page.slot(0).paragraph(2).fontName = "after text";
        page.slot(1).boxVisible = true;
        page.slot(1).boxTop = 4321;
        writeFile(site.state.work.imagePath("bg.gif"), block);
        writeFile(site.state.work.imagePath("pic.gif"), block);
        writeFile(site.file("01.tmp"), block);
        // Slot 1's text follows slot 0's blocks, so a misread length would spill into it.
        writeFile(site.file("11.tmp"), "next section");
        const QByteArray store = saveToBytes(page, site);
        // Field 18 is the text length of paragraph 1.
        QCOMPARE(field(store, 0, 18), QByteArray::number(size));

        Page loaded;
        LoadPage(loaded, site.state, "index.html");
        QCOMPARE(readFile(site.state.work.imagePath("bg.gif")), block);
        QCOMPARE(readFile(site.state.work.imagePath("pic.gif")), block);
        // An empty text leaves no 01.tmp after the load.
        QCOMPARE(readFile(site.file("01.tmp")), size ? block : QByteArray("<missing>"));
        QCOMPARE(loaded.slot(0).paragraph(1).caption, block);
        QCOMPARE(loaded.settings.currency, QByteArray("after background"));
        QCOMPARE(loaded.slot(0).image.left, 1234.f);
        QCOMPARE(loaded.slot(0).paragraph(2).fontName, QByteArray("after text"));
        QCOMPARE(loaded.slot(1).boxTop, 4321.f);
        QCOMPARE(loaded.slot(1).paragraph(1).caption, QByteArray("next section"));
        // Slot 2 was never shown, so only two records load.
        QVERIFY(!loaded.slot(2).boxVisible);
    }

    // Each row gives raw store bytes, the texts next() yields, and whether the bytes end inside a
    // field.
    void readerRules_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<QByteArray>>("texts");
        QTest::addColumn<bool>("cutShort");
        // Six header fields, -16 to -11, so the next field is -10, the background length that
        // governs the block at -8.
        const QByteArray h = fields({"n", "t", "d", "m", "s", "0"});
        // The block starts with its terminator, so it is empty whatever the length says.
        QTest::newRow("empty block despite length") << (h + fields({"5133", "bg.gif", "", "1"}))
            << QList<QByteArray>{"n", "t", "d", "m", "s", "0", "5133", "bg.gif", "", "1"} << false;
        // With length 4 the block takes all four bytes, both BELs included.
        QTest::newRow("block holds BELs") << (h + fields({"4", "x", "a\a\ab", "1"}))
            << QList<QByteArray>{"n", "t", "d", "m", "s", "0", "4", "x", "a\a\ab", "1"} << false;
        // The block has no terminator before the bytes run out, so reading stops after x and
        // reports the store cut short.
        QTest::newRow("length too large is clamped") << (h + "99999\a" + "x\a" + "abc")
            << QList<QByteArray>{"n", "t", "d", "m", "s", "0", "99999", "x"} << true;
        // Length 2 ends inside abc, so the block runs on until a terminator follows; its text
        // comes out as abc plus one BEL, and 1 is the next field.
        QTest::newRow("length too small runs again") << (h + fields({"2", "x", "abc\a", "1"}))
            << QList<QByteArray>{"n", "t", "d", "m", "s", "0", "2", "x", "abc\a", "1"} << false;
        // A length that is not a number counts as 0: the block reads ab up to its BEL, the extra
        // BEL yields an empty field, then 1 follows.
        QTest::newRow("length not a number keeps 0") << (h + fields({"abc", "x", "ab", "\a1"}))
            << QList<QByteArray>{"n", "t", "d", "m", "s", "0", "abc", "x", "ab", "", "1"} << false;
        // t has no terminator, so only n is yielded.
        QTest::newRow("field without terminator") << QByteArray("n\at")
            << QList<QByteArray>{"n"} << true;
        // Empty input yields nothing and is not cut short.
        QTest::newRow("nothing") << QByteArray() << QList<QByteArray>{} << false;
    }
    void readerRules()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<QByteArray>, texts);
        QFETCH(bool, cutShort);
        PageStoreReader reader(bytes);
        PageStoreReader::Field f;
        QList<QByteArray> got;
        // Each row starts at the header, so indices must count up from -16 without gaps.
        int expectedIndex = -16;
        while (reader.next(f)) {
            QCOMPARE(f.index, expectedIndex++);
            got << f.text();
        }
        QCOMPARE(got, texts);
        QCOMPARE(reader.endedInsideField(), cutShort);
    }

    // Record numbers count from 0 and each record restarts at field 1; completeRecords counts both
    // records.
    void readerNumbersRecordsAndClipboardRecords()
    {
        const QByteArray twoRecords = header() + record() + record({{3, "777"}});
        PageStoreReader reader(twoRecords);
        PageStoreReader::Field f;
        QList<QPair<int, int>> seen;
        while (reader.next(f))
            if (f.index == 1 || f.index == 59 || f.index == 3)
                seen << qMakePair(f.record, f.index);
        QCOMPARE(seen, (QList<QPair<int, int>>{{0, 1}, {0, 3}, {0, 59}, {1, 1}, {1, 3}, {1, 59}}));
        QCOMPARE(reader.completeRecords(), 2);

        // Headerless records (the section clipboard) count from field 1.
        PageStoreReader clip(record({{9, "3"}, {10, "a.gif"}, {11, "x\ay"}}), PageStoreReader::Start::Records);
        QList<QByteArray> texts;
        while (clip.next(f)) {
            QCOMPARE(f.record, 0);
            texts << f.text();
        }
        // Still 59 fields: the BEL inside the block did not split it.
        QCOMPARE(texts.size(), 59);
        // texts[10] is field 11: the length 3 from field 9 keeps the BEL between x and y.
        QCOMPARE(texts[10], QByteArray("x\ay"));
    }

    // A comma and a dot decimal both load without warnings: 7,5 in field 22 and 12.5 in field 3.
    void commaTextReadsUnderAnyLocale()
    {
        Site site;
        writeFile(site.file("p.html.qmt"), header() + record({{22, "7,5"}, {3, "12.5"}}));
        Page page;
        const QStringList warnings = LoadPage(page, site.state, "p.html");
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
        QCOMPARE(page.slot(0).paragraph(1).fontSize, 7.5f);
        QCOMPARE(page.slot(0).boxTop, 12.5f);
    }

    // Run again by CTest under a comma locale (QM_EXPECT_DECIMAL=",") and under
    // an Arabic one, whose separator U+066B is written as "." (QM_EXPECT_DECIMAL=".").
    void singlesUseTheSystemSeparator()
    {
        // When set, the variable names the separator this run expects, checked before anything is
        // saved.
        const QByteArray expected = qgetenv("QM_EXPECT_DECIMAL");
        if (!expected.isEmpty())
            QCOMPARE(QString(Numbers::systemDecimalSeparator()), QString::fromLatin1(expected));
        // Under an Arabic LC_ALL the locale must really report U+066B, so the run does test a
        // separator that is written differently.
        if (qgetenv("LC_ALL").startsWith("ar_"))
            QCOMPARE(QLocale::system().decimalPoint(), QStringLiteral("\u066B"));
        // The separator as it appears in the file, used to build the expected texts.
        const QByteArray sep = QString(Numbers::systemDecimalSeparator()).toLatin1();
        Site site;
        Page page;
        page.slot(0).paragraph(1).fontSize = 7.5f;
        page.slot(0).boxTop = -15;
        page.slot(0).boxHeight = 1234.5f;
        const QByteArray store = saveToBytes(page, site);
        QCOMPARE(field(store, 0, 22), QByteArray("7") + sep + "5");
        QCOMPARE(field(store, 0, 6), QByteArray("1234") + sep + "5");
        // Whole numbers carry no separator.
        QCOMPARE(field(store, 0, 3), QByteArray("-15"));
        Page loaded;
        // Loading under the same locale gives the values back without warnings.
        const QStringList warnings = LoadPage(loaded, site.state, "index.html");
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
        QCOMPARE(loaded.slot(0).paragraph(1).fontSize, 7.5f);
        QCOMPARE(loaded.slot(0).boxHeight, 1234.5f);
    }

    // Save, load, save: the second store equals the first except for the hidden paragraph's
    // length, and a further round changes nothing.
    void loadRoundTripKeepsTheStore()
    {
        Site site;
        const QByteArray first = saveToBytes(richPage(site), site);
        PageLoadHooks hooks;
        hooks.layoutSection = layOutShopItem;
        Page loaded;
        site.state.loadedPageName = "index.html";
        const QStringList warnings = LoadPage(loaded, site.state, "index.html", hooks);
        // Only the stock picture of the shop item is missing in this work root.
        QCOMPARE(warnings.size(), 1);
        QVERIFY(warnings[0].endsWith("section 2. (59)"));
        // currentSection ends at the number of records loaded, four.
        QCOMPARE(site.state.currentSection, qint16(4));
        // The load clears pageToSave.
        QVERIFY(site.state.pageToSave.isEmpty());
        // The hidden paragraph's text was not stored, so the load wrote no file
        // for it: its length is "0" now. Every other field is as it was.
        QCOMPARE(field(first, 0, 32), QByteArray("17"));
        QList<QByteArray> expected;
        for (const StoredField &f : readAllFields(first))
            expected << (f.record == 0 && f.index == 32 ? QByteArray("0") : f.text);
        QList<QByteArray> again;
        for (const StoredField &f : readAllFields(saveToBytes(loaded, site)))
            again << f.text;
        QCOMPARE(again, expected);
        // A second round changes nothing more.
        const QByteArray second = saveToBytes(loaded, site);
        LoadPage(loaded, site.state, "index.html", hooks);
        QCOMPARE(saveToBytes(loaded, site), second);
    }

    // Loading writes a .tmp file only for fields with content and leaves no other: 99.tmp and
    // stale.gif are gone, and 02.tmp does not come back.
    void loadWritesSectionFilesOnlyForContent()
    {
        Site site;
        Page page = richPage(site);
        saveToBytes(page, site);
        writeFile(site.file("99.tmp"), "stale");
        writeFile(site.state.work.imagePath("stale.gif"), "stale");
        Page loaded;
        LoadPage(loaded, site.state, "index.html");
        QStringList files = QDir(site.state.work.path()).entryList({"*.tmp"}, QDir::Files);
        files.sort();
        // Paragraph files are named by slot then paragraph (21.tmp is slot 2, paragraph 1); the
        // four files ending in 0 are slot 0's own.
        QCOMPARE(files, (QStringList{"01.tmp", "11.tmp", "12.tmp", "13.tmp", "21.tmp", "31.tmp",
                                     "alt0.tmp", "img0.tmp", "sid0.tmp", "url0.tmp"}));
        QStringList images = QDir(site.state.work.imagesPath()).entryList(QDir::Files);
        images.sort();
        QCOMPARE(images, (QStringList{"bg.png", "pic one.png"}));
        QCOMPARE(readFile(site.file("url0.tmp")), QByteArray("world\x01http://example.com\x02", 25));
        // The hidden paragraph's text was not stored: no caption, no file.
        QVERIFY(loaded.slot(0).paragraph(2).caption.isEmpty());
        QCOMPARE(loaded.slot(0).paragraph(1).caption, QByteArray("Hello\r\nworld"));
        // The image width is the picture's 20 pixels times 15.
        QCOMPARE(loaded.slot(0).image.width, 20.f * 15);
        // The page settings survive the round trip whole.
        QCOMPARE(loaded.settings, page.settings);
    }

    // The load writes over the files of the page left that bear the names it
    // writes: each must end up holding the new bytes exactly, whether the old
    // file was longer or shorter, and nothing else may stay.
    void loadWritesOverTheFilesOfThePageLeft()
    {
        Site site;
        saveToBytes(richPage(site), site);
        Page loaded;
        LoadPage(loaded, site.state, "index.html");
        const QDir work(site.state.work.path());
        const QDir images(site.state.work.imagesPath());
        QMap<QString, QByteArray> expected;
        for (const QString &name : work.entryList({"*.tmp"}, QDir::Files))
            expected.insert(name, readFile(work.filePath(name)));
        for (const QString &name : images.entryList(QDir::Files))
            expected.insert("images/" + name, readFile(images.filePath(name)));
        // More than six files, so each of the three kinds of old content below hits several names.
        QVERIFY(expected.size() > 6);

        // The page left: every one of those names longer or shorter than now,
        // one empty, and files the load does not write.
        int n = 0;
        // n cycles through 0, 1 and 2: a name gets its bytes plus 9000 x, just its first byte, or
        // nothing.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it, ++n) {
            const QByteArray old = n % 3 == 0 ? it.value() + QByteArray(9000, 'x')
                : n % 3 == 1                  ? it.value().left(1)
                                              : QByteArray();
            writeFile(work.filePath(it.key()), old);
        }
        // Files under names the load does not write, which must be gone afterwards.
        writeFile(work.filePath("53.tmp"), "left behind");
        writeFile(images.filePath("left.gif"), "left behind");

        LoadPage(loaded, site.state, "index.html");
        QMap<QString, QByteArray> found;
        for (const QString &name : work.entryList({"*.tmp"}, QDir::Files))
            found.insert(name, readFile(work.filePath(name)));
        for (const QString &name : images.entryList(QDir::Files))
            found.insert("images/" + name, readFile(images.filePath(name)));
        // Every file holds the first load's bytes, and the left-behind ones are gone.
        QCOMPARE(found, expected);
    }

    // A load into memory holds what a load into the folder writes, warns as
    // it warns, leaves the folder alone, and composes the same store back.
    void loadIntoMemoryMatchesTheFolder()
    {
        Site site;
        saveToBytes(richPage(site), site);
        PageLoadHooks hooks;
        hooks.layoutSection = layOutShopItem;
        Page onDisk;
        const QStringList diskWarnings = LoadPage(onDisk, site.state, "index.html", hooks);
        const QDir work(site.state.work.path());
        const QDir images(site.state.work.imagesPath());
        WorkFiles expected;
        for (const QString &name : work.entryList({"*.tmp"}, QDir::Files))
            expected.files.insert(name, readFile(work.filePath(name)));
        for (const QString &name : images.entryList(QDir::Files))
            expected.images.insert(name, readFile(images.filePath(name)));

        // A folder file that the memory load must not touch.
        writeFile(site.file("99.tmp"), "left alone");
        WorkFiles memory;
        // A file already in memory that the load must remove, since memory must end equal to the
        // folder's files.
        memory.files.insert("77.tmp", "of the page left");
        hooks.inMemory = &memory;
        Page inMemory;
        // The memory load gives the same warnings as the folder load.
        QCOMPARE(LoadPage(inMemory, site.state, "index.html", hooks), diskWarnings);
        QCOMPARE(memory.files, expected.files);
        QCOMPARE(memory.images, expected.images);
        QCOMPARE(readFile(site.file("99.tmp")), QByteArray("left alone"));
        // The store composed from memory equals the one composed from the folder.
        QCOMPARE(ComposePageStore(inMemory, "index.html", WorkFolder(), &memory),
                 ComposePageStore(onDisk, "index.html", site.state.work));
    }

    // The header's background colour reaches every slot and paragraph except what record 1 sets
    // itself, and the fore colours of the other slots are reset to 0.
    void backgroundColourReachesEverySlot()
    {
        Site site;
        writeFile(site.file("p.html.qmt"), header("12345") + record({{7, "999"}, {19, "888"}, {20, "777"}}));
        Page page;
        // A value left from before the load, which the load must clear to 0.
        page.slot(50).paragraph(2).foreColor = 42;
        LoadPage(page, site.state, "p.html");
        QCOMPARE(page.settings.backgroundColor, 12345);
        QCOMPARE(page.slot(0).boxColor, 999);
        QCOMPARE(page.slot(0).paragraph(1).backColor, 888);
        QCOMPARE(page.slot(0).paragraph(1).foreColor, 777);
        // Paragraph 2 of slot 0 keeps the record's own default of 16777215.
        QCOMPARE(page.slot(0).paragraph(2).backColor, 16777215);
        // Slots past the one record take the header colour 12345.
        for (int i = 1; i < Slots::Count; ++i) {
            QCOMPARE(page.slot(i).boxColor, 12345);
            for (const Paragraph &p : page.slot(i).paragraphs) {
                QCOMPARE(p.backColor, 12345);
                QCOMPARE(p.foreColor, 0);
            }
        }
    }

    // A store with only a header loads without warning into a fresh page that differs only in the
    // spread background colour and the settings.
    void headerOnlyStoreKeepsFreshSlotZero()
    {
        Site site;
        writeFile(site.file("p.html.qmt"), header("255"));
        Page page;
        QVERIFY(LoadPage(page, site.state, "p.html").isEmpty());
        Page fresh;
        fresh.spreadBackgroundColor(255);
        // Settings are copied over, so the comparison covers the slots and the window.
        fresh.settings = page.settings;
        QCOMPARE(page, fresh);
        QCOMPARE(page.windowHeight, Geometry::InitialWindowHeight);
        // No records, so currentSection stays 0.
        QCOMPARE(site.state.currentSection, qint16(0));
    }

    // Each row pairs one store with the single warning it should give; the number in brackets is
    // the field index, negative for header fields, and sections count from 1.
    void loadWarnings_data()
    {
        QTest::addColumn<QByteArray>("store");
        QTest::addColumn<QStringList>("warnings");
        QTest::newRow("colour not a number")
            << (header() + record({{7, "blue"}}))
            << QStringList{"Type mismatch - There seems to be a problem in section 1. (7)"};
        // A header field is reported in section 1 with its negative index.
        QTest::newRow("header colour not a number")
            << header("white")
            << QStringList{"Type mismatch - There seems to be a problem in section 1. (-7)"};
        QTest::newRow("flag not a flag in section 2")
            << (header() + record() + record({{58, "maybe"}}))
            << QStringList{"Type mismatch - There seems to be a problem in section 2. (58)"};
        // A number too large for its field is told as that, not as text.
        QTest::newRow("colour too large")
            << (header() + record({{7, "4294967295"}}))
            << QStringList{"Overflow - There seems to be a problem in section 1. (7)"};
        QTest::newRow("header colour too large")
            << header("-2147483649")
            << QStringList{"Overflow - There seems to be a problem in section 1. (-7)"};
        // A value larger than the alignment field can hold gives Overflow rather than a type
        // mismatch.
        QTest::newRow("alignment too large for an integer")
            << (header() + record({{26, "40000"}}))
            << QStringList{"Overflow - There seems to be a problem in section 1. (26)"};
        // 4 followed by 39 zeros then ,5 is above 4e39, beyond the range of a single-precision
        // float.
        QTest::newRow("font size too large for a single")
            << (header() + record({{22, "4" + QByteArray(39, '0') + ",5"}}))
            << QStringList{"Overflow - There seems to be a problem in section 1. (22)"};
        // Two separators make the text no number at all.
        QTest::newRow("colour with two separators")
            << (header() + record({{7, "1.2.3"}}))
            << QStringList{"Type mismatch - There seems to be a problem in section 1. (7)"};
        // 7 is a number but not an accepted alignment.
        QTest::newRow("alignment out of range")
            << (header() + record({{26, "7"}}))
            << QStringList{"Invalid property value - There seems to be a problem in section 1. (26)"};
        // Five bytes GIF89 under a length of 5 are no readable picture.
        QTest::newRow("damaged picture")
            << (header() + record({{9, "5"}, {10, "broken.gif"}, {11, "GIF89"}}))
            << QStringList{"There seems to be a problem with the image in section 1. Please re-save & re-import the image."};
        // A picture name with no length and no bytes.
        QTest::newRow("picture named but not stored")
            << (header() + record({{10, "gone.gif"}}))
            << QStringList{"There seems to be a problem with the image in section 1. Please re-save & re-import the image."};
        // Names that climb up, name a drive or a subfolder, or carry a control byte are each
        // refused with the image warning.
        for (const char *bad : {"..\\x.gif", "../x.gif", "C:x.gif", "a/b.gif", "..", "x\x01.gif"}) {
            QTest::newRow(qPrintable(QStringLiteral("image name %1").arg(QString::fromLatin1(bad).toHtmlEscaped())))
                << (header() + record({{9, "3"}, {10, bad}, {11, "abc"}}))
                << QStringList{"There seems to be a problem with the image in section 1. Please re-save & re-import the image."};
        }
        // A header whose background picture name climbs out of the folder.
        QByteArray unsafeBackground = fields({"p", "", "", "", "", "0", "3", "../bg.gif", "abc", "0", "0", "0", "", "", "", ""});
        QTest::newRow("background name leaves the folder")
            << unsafeBackground
            << QStringList{"There seems to be a problem with the background image on this page. Please re-save & re-import the image."};
    }
    // Besides the warnings, checks that no refused name created a file in the work folder, the
    // root or an images subfolder.
    void loadWarnings()
    {
        QFETCH(QByteArray, store);
        QFETCH(QStringList, warnings);
        Site site;
        writeFile(site.file("p.html.qmt"), store);
        Page page;
        QCOMPARE(LoadPage(page, site.state, "p.html"), warnings);
        // Nothing was written outside the images folder.
        QVERIFY(!QFile::exists(site.state.work.path() + "/x.gif"));
        QVERIFY(!QFile::exists(site.root.path() + "/x.gif"));
        QVERIFY(!QFile::exists(site.root.path() + "/bg.gif"));
        QVERIFY(!QFile::exists(site.state.work.imagesPath() + "/a"));
    }

    // A picture that cannot be read is still written under its name, and the box keeps its other
    // fields, such as the image left of 300.
    void damagedPictureStaysWithItsName()
    {
        Site site;
        writeFile(site.file("p.html.qmt"), header() + record({{9, "5"}, {10, "broken.gif"}, {11, "GIF89"}, {12, "300"}}));
        Page page;
        LoadPage(page, site.state, "p.html");
        QCOMPARE(page.slot(0).bar.caption, QByteArray("broken.gif"));
        QCOMPARE(readFile(site.state.work.imagePath("broken.gif")), QByteArray("GIF89"));
        QCOMPARE(page.slot(0).image.left, 300.f);
    }

    // PNG bytes under a .gif name load cleanly and size the image at 15 units per pixel: 20 by 10
    // gives 300 by 150.
    void pictureIsKnownByItsContent()
    {
        Site site;
        const QByteArray png = pictureBytes(20, 10);
        writeFile(site.file("p.html.qmt"), header() + record({{9, QByteArray::number(png.size())}, {10, "photo.gif"}, {11, png}}));
        Page page;
        QVERIFY(LoadPage(page, site.state, "p.html").isEmpty());
        QCOMPARE(page.slot(0).image.width, 20.f * 15);
        QCOMPARE(page.slot(0).image.height, 10.f * 15);
        QCOMPARE(page.slot(0).image.pictureFile(site.state.work), site.state.work.imagePath("photo.gif"));
    }

    // A font the hook rejects gives one warning naming section 3 paragraph 2, and the stored name
    // is kept.
    void fontWarningKeepsTheStoredName()
    {
        Site site;
        writeFile(site.file("p.html.qmt"), header() + record() + record() + record({{35, "Gone Sans"}}));
        PageLoadHooks hooks;
        QList<QByteArray> asked;
        hooks.fontExists = [&](const QByteArray &name) {
            asked << name;
            return name != "Gone Sans";
        };
        Page page;
        QCOMPARE(LoadPage(page, site.state, "p.html", hooks), QStringList{"Font not found in section 3 paragraph 2 - Gone Sans"});
        QCOMPARE(page.slot(2).paragraph(2).fontName, QByteArray("Gone Sans"));
        // The hook is asked once per paragraph: three records of three paragraphs.
        QCOMPARE(asked.size(), 9);
    }

    // Rows give the field 59 text, the box width, then the expected button caption, stock picture,
    // paragraph 2 width and box height. Only exactly 9240 counts as full; 9239.5 and the half
    // width 4620 pick the small item.
    void shopItemPreset_data()
    {
        QTest::addColumn<QByteArray>("flag");
        QTest::addColumn<QByteArray>("width");
        QTest::addColumn<QByteArray>("caption");
        QTest::addColumn<QString>("stock");
        QTest::addColumn<float>("p2width");
        QTest::addColumn<float>("boxHeight");
        QTest::newRow("full") << QByteArray("True") << QByteArray("9240") << Marks::ShopItemCaption << "litem" << 6600.f << 1120.f;
        QTest::newRow("nearly full") << QByteArray("True") << QByteArray("9239.5") << Marks::ShopItemCaption << "sitem" << 2620.f << 1420.f;
        QTest::newRow("half") << QByteArray("True") << QByteArray("4620") << Marks::ShopItemCaption << "sitem" << 2620.f << 1420.f;
        // True must match case; true leaves a normal section with the record's defaults.
        QTest::newRow("lower case is no shop item") << QByteArray("true") << QByteArray("9240") << Marks::NormalCaption << "" << 9045.f << 1560.f;
    }
    void shopItemPreset()
    {
        QFETCH(QByteArray, flag);
        QFETCH(QByteArray, width);
        QFETCH(QByteArray, caption);
        QFETCH(QString, stock);
        QFETCH(float, p2width);
        QFETCH(float, boxHeight);
        Site site;
        QTemporaryDir pictures;
        // Stock pictures in a folder of their own, under the names the load looks up.
        writeFile(pictures.path() + "/litem.gif", pictureBytes(601, 13));
        writeFile(pictures.path() + "/sitem.gif", pictureBytes(300, 13));
        writeFile(site.file("p.html.qmt"), header() + record({{5, width}, {59, flag}}));
        PageLoadHooks hooks;
        hooks.stockPictureFolder = pictures.path();
        QList<int> laidOut;
        // The hook must be called with currentSection already set to the slot it lays out.
        hooks.layoutSection = [&](Page &, ProgramState &state, int slot) {
            QCOMPARE(int(state.currentSection), slot);
            laidOut << slot;
        };
        Page page;
        QVERIFY(LoadPage(page, site.state, "p.html", hooks).isEmpty());
        const SectionSlot &s = page.slot(0);
        QCOMPARE(s.button.caption, caption);
        QCOMPARE(s.paragraph(2).width, p2width);
        QCOMPARE(s.boxHeight, boxHeight);
        // With no shop item, neither the layout nor a stock picture is involved.
        if (stock.isEmpty()) {
            QVERIFY(laidOut.isEmpty());
            QVERIFY(s.image.picturePath.isEmpty());
        } else {
            QCOMPARE(laidOut, QList<int>{0});
            QCOMPARE(s.image.picturePath, pictures.path() + "/" + stock + ".gif");
            // These come from the record's defaults, since this layout hook sets no geometry.
            QCOMPARE(s.paragraph(1).left, 75.f);
            QCOMPARE(s.paragraph(3).top, 390.f);
        }
    }

    // With no stock picture folder, the flag in field 59 warns File not found, yet the layout
    // still runs.
    void missingStockPictureStillRunsTheLayout()
    {
        Site site;
        writeFile(site.file("p.html.qmt"), header() + record({{59, "True"}}));
        PageLoadHooks hooks;
        bool laidOut = false;
        hooks.layoutSection = [&](Page &, ProgramState &, int) { laidOut = true; };
        Page page;
        QCOMPARE(LoadPage(page, site.state, "p.html", hooks),
                 QStringList{"File not found - There seems to be a problem in section 1. (59)"});
        QVERIFY(laidOut);
    }

    // captionChanged runs for each paragraph that loads a caption, here section 2 paragraphs 1 and
    // 2, with currentSection and currentParagraph set to it; whatever the hook does to
    // currentSection, the load leaves it at the record count, 2.
    void captionChangesRunTheirHandling()
    {
        Site site;
        writeFile(site.file("p.html.qmt"), header() + record() + record({{27, "one"}, {41, "two"}}));
        PageLoadHooks hooks;
        QList<QPair<int, int>> calls;
        hooks.captionChanged = [&](Page &page, ProgramState &state, int slot, int paragraph) {
            QCOMPARE(int(state.currentSection), slot);
            QCOMPARE(int(state.currentParagraph), paragraph);
            QVERIFY(!page.slot(slot).paragraph(paragraph).caption.isEmpty());
            state.currentSection = 77; // the handling may move it; the load puts it back
            calls << qMakePair(slot, paragraph);
        };
        Page page;
        LoadPage(page, site.state, "p.html", hooks);
        QCOMPARE(calls, (QList<QPair<int, int>>{{1, 1}, {1, 2}}));
        QCOMPARE(site.state.currentSection, qint16(2));
    }

    // Rows pair a store with the window height the load should give: a section that ends low sets
    // it, and a right half also takes the height of its left neighbour into account.
    void windowGrowsFromTheLastSection_data()
    {
        QTest::addColumn<QByteArray>("store");
        QTest::addColumn<float>("height");
        // A section at top 100 leaves the initial height.
        QTest::newRow("short page") << (header() + record({{3, "100"}})) << Geometry::InitialWindowHeight;
        // A box at top 18000 with height 1000 gives 39000.
        QTest::newRow("long page") << (header() + record({{3, "18000"}, {6, "1000"}})) << 39000.f;
        // The left half's height of 3000 is 2000 more than the right half's 1000, and so is the
        // window: 41000.
        QTest::newRow("right half, taller left")
            << (header() + record({{3, "18000"}, {5, "4620"}, {6, "3000"}})
                + record({{3, "18000"}, {4, "4620"}, {5, "4620"}, {6, "1000"}}))
            << 41000.f;
        // A shorter left half of 500 leaves the height the right half gives, 39000.
        QTest::newRow("right half, shorter left")
            << (header() + record({{3, "18000"}, {5, "4620"}, {6, "500"}})
                + record({{3, "18000"}, {4, "4620"}, {5, "4620"}, {6, "1000"}}))
            << 39000.f;
    }
    void windowGrowsFromTheLastSection()
    {
        QFETCH(QByteArray, store);
        QFETCH(float, height);
        Site site;
        writeFile(site.file("p.html.qmt"), store);
        Page page;
        LoadPage(page, site.state, "p.html");
        QCOMPARE(page.windowHeight, height);
    }

    // Loads every prefix of a saved store, in about 400 steps, and checks that exactly the whole
    // fields were applied.
    void damagedStoresLoadInPart()
    {
        Site site;
        Page rich = richPage(site);
        const QByteArray store = saveToBytes(rich, site);
        // Where each field of the whole store ends, its terminator included.
        QMap<std::pair<int, int>, qsizetype> ends;
        {
            PageStoreReader r(store);
            PageStoreReader::Field f;
            while (r.next(f))
                ends.insert({f.record, f.index}, r.position());
        }
        // All 16 + 4 * 59 fields are distinct keys.
        QCOMPARE(ends.size(), 16 + 4 * 59);

        // Every cut of the store loads without a hang and applies exactly the
        // fields that are whole in it: a record cut short shows its box with
        // what it has so far, and nothing of a field without its terminator.
        const Page fresh;
        // The step is a 400th of the store, at least 1, and the loop includes the full length.
        for (int cut = 0; cut <= store.size(); cut += std::max<int>(1, store.size() / 400)) {
            // A field counts as whole when it ends at or before the cut.
            const auto whole = [&](int record, int index) { return ends.value({record, index}) <= cut; };
            // Reports the cut on failure, since the comparisons alone do not tell which step
            // broke.
            const auto where = qScopeGuard([&] {
                if (QTest::currentTestFailed())
                    qWarning("store cut after %d of %d bytes", cut, int(store.size()));
            });
            writeFile(site.file("cut.qmt"), store.left(cut));
            Page page;
            LoadPage(page, site.state, "cut");

            QCOMPARE(page.settings.pageTitle, whole(0, -15) ? rich.settings.pageTitle : fresh.settings.pageTitle);
            QCOMPARE(page.settings.backgroundColor,
                     whole(0, -7) ? rich.settings.backgroundColor : fresh.settings.backgroundColor);
            // The background picture is written only once its bytes field -8 is whole.
            QCOMPARE(QFile::exists(site.state.work.imagePath("bg.png")), whole(0, -8));
            for (int i = 0; i <= 4; ++i)
                QCOMPARE(page.slot(i).boxVisible, i == 0 || (i < 4 && whole(i, 1)));
            QCOMPARE(page.slot(0).paragraph(1).caption, whole(0, 27) ? rich.slot(0).paragraph(1).caption : QByteArray());
            // 01.tmp appears only once the text field 27 is whole.
            QCOMPARE(QFile::exists(site.file("01.tmp")), whole(0, 27));
            QCOMPARE(QFile::exists(site.state.work.imagePath("pic one.png")), whole(0, 11));
            // The shop item needs its whole field 59.
            QCOMPARE(page.slot(1).button.caption, whole(1, 59) ? Marks::ShopItemCaption : Marks::NormalCaption);
            QCOMPARE(page.slot(3).paragraph(1).caption, whole(3, 27) ? QByteArray("Right half") : QByteArray());
            int records = 0;
            // Records whose field 59 is whole are complete, and currentSection counts them.
            while (records < 4 && whole(records, 59))
                ++records;
            QCOMPARE(site.state.currentSection, qint16(records));
        }

        // A cut inside the second record keeps the first whole and the second in part.
        PageStoreReader r(store);
        PageStoreReader::Field f;
        // Finds the end of field 10 of record 1, the shop item's empty picture name.
        qsizetype cutAt = 0;
        while (r.next(f))
            if (f.record == 1 && f.index == 10) {
                cutAt = r.position();
                break;
            }
        // Three bytes past it cut record 1 a few fields after its picture name.
        writeFile(site.file("cut.qmt"), store.left(cutAt + 3));
        Page page;
        LoadPage(page, site.state, "cut");
        QCOMPARE(page.slot(0).paragraph(1).caption, QByteArray("Hello\r\nworld"));
        QVERIFY(page.slot(1).boxVisible);
        // Fields before the cut are applied; paragraph texts after it are not.
        QCOMPARE(page.slot(1).boxTop, 2395.5f);
        QVERIFY(page.slot(1).paragraph(1).caption.isEmpty());
        // Only record 0 is complete.
        QCOMPARE(site.state.currentSection, qint16(1));

        // A missing store leaves a fresh page and says nothing.
        Page missing;
        missing.settings.pageTitle = "x";
        // The title set beforehand is reset too.
        QVERIFY(LoadPage(missing, site.state, "nothere.html").isEmpty());
        QCOMPARE(missing, Page());
    }

    // 110 records, each with its index as text: records beyond the last slot are dropped with a
    // single warning naming the first of them, section 103, at field 1.
    void recordsWithoutASlotAreReportedOnce()
    {
        Site site;
        QByteArray store = header();
        for (int i = 0; i < 110; ++i)
            store += record({{27, QByteArray::number(i)}});
        writeFile(site.file("p.html.qmt"), store);
        Page page;
        const QStringList warnings = LoadPage(page, site.state, "p.html");
        QCOMPARE(warnings, QStringList{"Subscript out of range - There seems to be a problem in section 103. (1)"});
        // Slot 101, the 102nd record, is the last one filled.
        QVERIFY(page.slot(101).boxVisible);
        QCOMPARE(page.slot(101).paragraph(1).caption, QByteArray("101"));
        // No paragraph file is written for a record without a slot.
        QVERIFY(!QFile::exists(site.file("1021.tmp")));
    }
};

// Runs the tests without a GUI application; the .moc include supplies the Q_OBJECT code of this
// file.
QTEST_GUILESS_MAIN(TestPageStore)
#include "test_pagestore.moc"
