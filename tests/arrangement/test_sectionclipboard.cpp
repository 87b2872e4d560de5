// The section clipboard: the record Copy writes, a copy pasted into another
// site field by field, blocks of awkward lengths, cut-short and hostile
// clipboard files, and the deferred paste.

#include "arrangementfixture.h"

#include "arrangement/sectionclipboard.h"
#include "arrangement/sectionoptionscarrier.h"
#include "model/files.h"
#include "model/numbers.h"
#include "storage/pagestorereader.h"
#include "storage/pagestorewriter.h"
#include "support/unreadablefile.h"

#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace SectionClipboard;

namespace {

// Collects the text of each field of the first record, in order; the loop stops at the first field
// whose record index is not 0 or when the reader runs out, so anything after the first record is
// ignored.
QList<QByteArray> fieldsOf(const QByteArray &record)
{
    QList<QByteArray> out;
    PageStoreReader reader(record, PageStoreReader::Start::Records);
    PageStoreReader::Field field;
    while (reader.next(field) && field.record == 0)
        out << field.text();
    return out;
}

// One-based access, so field(record, 1) is the first field. QList::value gives an empty QByteArray
// for a number past the end, so asking for a field the record lacks compares as empty instead of
// failing.
QByteArray field(const QByteArray &record, int k) { return fieldsOf(record).value(k - 1); }

// Rebuilds a record from field texts. FieldTerminator follows every field, the last one included,
// which is the layout compose gives (a record ends with the terminator).
QByteArray joined(const QList<QByteArray> &fields)
{
    QByteArray out;
    for (const QByteArray &f : fields)
        out += f + char(FieldTerminator);
    return out;
}

// The record with field k (1..59) holding `value` instead.
QByteArray withField(const QByteArray &record, int k, const QByteArray &value)
{
    // k must lie in 1..fieldsOf(record).size(), because fields[k - 1] is not range-checked here.
    QList<QByteArray> fields = fieldsOf(record);
    fields[k - 1] = value;
    // Rejoining keeps only what fieldsOf read, so the result holds just the first record with
    // field k replaced.
    return joined(fields);
}

// A section with everything a section can carry.
void makeRichSection(ArrangementFixture &f, int i)
{
    // Fills every optional part of section i: a picture, the underline bar, three visible
    // paragraphs with distinct colours, fonts, styles and alignments 0, 1 and 2, multi-line and
    // non-ASCII captions, and each side file. A field lost or swapped on the way then shows in the
    // comparisons.
    f.makeSection(i, "First paragraph");
    SectionSlot &s = f.page.slot(i);
    f.picture("photo.png", 40, 20);
    f.giveImage(i, "photo.png", 75);
    s.bar.visible = true;
    s.bar.top = 1234;
    s.bar.left = 80;
    // Each paragraph n gets its own back and fore colour pair, so a paste that mixes up paragraphs
    // changes some colour.
    const qint32 colors[3][2] = {{0x000000FF, 0x0000FF00}, {0x00FF0000, 0x00123456}, {0x00ABCDEF, 0x00010203}};
    const char *fonts[3] = {"Arial", "Times New Roman", "Courier New"};
    for (int n = 1; n <= 3; ++n) {
        Paragraph &p = s.paragraph(n);
        p.visible = true;
        p.backColor = colors[n - 1][0];
        p.foreColor = colors[n - 1][1];
        p.fontName = fonts[n - 1];
        p.fontSize = n == 1 ? 9.0f : n == 2 ? 13.5f : 24.0f; // sizes the options offer
        // One style flag per paragraph (bold on 1, italic on 2, underline on 3), so each flag's
        // field tells which paragraph it came from.
        p.bold = n == 1;
        p.italic = n == 2;
        p.underline = n == 3;
        p.alignment = qint16(n - 1);
    }
    // CR LF and the byte 0xE9 check that captions travel as raw bytes, untouched by line-ending or
    // encoding handling.
    s.paragraph(2).caption = "Second\r\nparagraph";
    s.paragraph(3).caption = "Third \xE9";
    // The captions are also written to the paragraph files, which supply the record's text fields.
    f.write(SectionFiles::paragraphFile(i, 2), s.paragraph(2).caption);
    f.write(SectionFiles::paragraphFile(i, 3), s.paragraph(3).caption);
    // The link file holds \x01 and \x02 control bytes between its parts, and they must reach field
    // 13 unchanged.
    f.write(SectionFiles::linkFile(i), "word\x01http://example.com/\x02");
    f.write(SectionFiles::imageLinkFile(i), "http://example.com/image");
    f.write(SectionFiles::altTextFile(i), "A photo");
    f.write(SectionFiles::anchorFile(i), "anchor");
}

// The seven working files of a slot and every picture, by name and bytes.
QByteArrayList filesOf(const ArrangementFixture &f, int slot)
{
    // Lists each working file as "name=bytes", or as "name missing" when absent, so an emptied
    // file and a deleted one differ. Then it adds each file in the images folder, sorted by name.
    // Comparing two such lists shows any file a failed paste wrote, changed, created or removed.
    QByteArrayList all;
    for (const QString &name : {SectionFiles::paragraphFile(slot, 1), SectionFiles::paragraphFile(slot, 2),
                                SectionFiles::paragraphFile(slot, 3), SectionFiles::linkFile(slot),
                                SectionFiles::imageLinkFile(slot), SectionFiles::anchorFile(slot),
                                SectionFiles::altTextFile(slot)})
        all << (f.exists(name) ? name.toLatin1() + '=' + f.read(name) : name.toLatin1() + " missing");
    // The folder listing covers the pictures of every slot, not only the one asked for.
    const QDir images(f.state.work.imagesPath());
    for (const QString &name : images.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
        all << "images/" + name.toLatin1() + '=' + f.state.work.read(QStringLiteral("images/") + name).bytes;
    return all;
}

} // namespace

// Each slot drives CopySection, PasteSection, PasteRecord, compose or PastePendingSection against
// ArrangementFixture pages, then checks the clipboard bytes, the page and the slot's files.
class TestSectionClipboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void copyThenPasteIntoAnotherSite_data();
    void copyThenPasteIntoAnotherSite();
    void recordFields();
    void goldenRecord();
    void lengthFields_data();
    void lengthFields();
    void alignmentLetter_data();
    void alignmentLetter();
    void shopItemFlag_data();
    void shopItemFlag();
    void copyReplacesTheWholeFile();
    void copyOfAHiddenSlotKeepsTheClipboard();
    void copyOfAnUnreadableFileKeepsTheClipboard_data();
    void copyOfAnUnreadableFileKeepsTheClipboard();
    void blockLengths_data();
    void blockLengths();
    void pasteKeepsPlaceAndAnchor();
    void pasteFileRules();
    void shopItemPaste_data();
    void shopItemPaste();
    void unknownAlignmentLetterKeepsTheSections();
    void cutShortClipboardChangesNothing();
    void missingClipboard();
    void clipboardWithoutASection_data();
    void clipboardWithoutASection();
    void clipboardThatIsNoFile_data();
    void clipboardThatIsNoFile();
    void emptyImageBlockKeepsThePicture();
    void unsafeImageName();
    void windowGrowsUnderThePastedRow();
    void deferredPaste();
};

void TestSectionClipboard::copyThenPasteIntoAnotherSite_data()
{
    // Two rows: a paste with default hooks, and one whose applyOptions hook goes through
    // applyThroughSectionOptions with the target's measurer.
    QTest::addColumn<bool>("viaOptions");
    QTest::newRow("own placement") << false;
    QTest::newRow("through the section options") << true;
}

void TestSectionClipboard::copyThenPasteIntoAnotherSite()
{
    QFETCH(bool, viaOptions);
    ArrangementFixture source;
    makeRichSection(source, 0);
    // CopySection copies the slot named by state.currentSection.
    source.state.currentSection = 0;
    const Page sourceBefore = source.page;
    const ProgramState stateBefore = source.state;
    QString error;
    QVERIFY2(CopySection(source.page, source.state, &error), qPrintable(error));
    QVERIFY(QFile::exists(filePath(source.state.work)));
    // Copying changes nothing of the page.
    QVERIFY(source.page == sourceBefore);
    // Copy must neither mark the page modified nor move the current section.
    QCOMPARE(source.state.modified, stateBefore.modified);
    QCOMPARE(source.state.currentSection, stateBefore.currentSection);

    // Another site under the same work root pastes it into its second section.
    ArrangementFixture target(QStringLiteral("other.5678"));
    // The target shares the source's work root but has its own site folder; the paste is expected
    // to find the clipboard that Copy wrote from the other site.
    target.state.work = WorkFolder(source.state.work.workRoot(), QStringLiteral("other.5678"));
    QDir().mkpath(target.state.work.path());
    // Each letter is one section, so "FF" gives two full-width sections and the paste lands in
    // slot 1.
    target.makePage(QStringLiteral("FF"));
    target.state.currentSection = 1;
    ArrangementHooks hooks;
    if (viaOptions)
        hooks.applyOptions = applyThroughSectionOptions(target.measurer);
    QVERIFY2(PasteSection(target.page, target.state, target.measurer, hooks, &error), qPrintable(error));

    const SectionSlot &from = source.page.slot(0);
    const SectionSlot &to = target.page.slot(1);
    QVERIFY(to.boxVisible);
    QCOMPARE(to.button.caption, from.button.caption);
    // The bar caption carries the picture's file name, and the picture's bytes must arrive in the
    // target's images folder.
    QCOMPARE(to.bar.caption, QByteArray("photo.png"));
    QCOMPARE(to.bar.visible, true);
    // An image left of 75 in the source gives the letter "l", which the paste turns back into left
    // alignment.
    QCOMPARE(SectionArrangement::readImageAlignment(to), ImageAlignment::Left);
    QCOMPARE(to.image.width, from.image.width);
    QCOMPARE(target.state.work.read(QStringLiteral("images/photo.png")).bytes,
             source.state.work.read(QStringLiteral("images/photo.png")).bytes);
    // Every paragraph setting and each paragraph file must match, paragraph for paragraph.
    for (int n = 1; n <= 3; ++n) {
        const Paragraph &a = from.paragraph(n);
        const Paragraph &b = to.paragraph(n);
        QCOMPARE(b.visible, a.visible);
        QCOMPARE(b.backColor, a.backColor);
        QCOMPARE(b.foreColor, a.foreColor);
        QCOMPARE(b.fontName, a.fontName);
        QCOMPARE(b.fontSize, a.fontSize);
        QCOMPARE(b.bold, a.bold);
        QCOMPARE(b.italic, a.italic);
        QCOMPARE(b.underline, a.underline);
        QCOMPARE(b.alignment, a.alignment);
        QCOMPARE(b.caption, a.caption);
        QCOMPARE(target.read(SectionFiles::paragraphFile(1, n)), source.read(SectionFiles::paragraphFile(0, n)));
    }
    QCOMPARE(target.read(SectionFiles::linkFile(1)), source.read(SectionFiles::linkFile(0)));
    QCOMPARE(target.read(SectionFiles::imageLinkFile(1)), source.read(SectionFiles::imageLinkFile(0)));
    QCOMPARE(target.read(SectionFiles::altTextFile(1)), source.read(SectionFiles::altTextFile(0)));
    // A paste asks for a full redraw through timerRequest.
    QCOMPARE(target.state.timerRequest, qint16(RedrawAll));

    // The clipboard is only read: a second paste gives the same section.
    target.state.currentSection = 0;
    // Pasting into slot 0 after slot 1 shows that the clipboard file was still there.
    QVERIFY(PasteSection(target.page, target.state, target.measurer, hooks));
    QCOMPARE(target.page.slot(0).paragraph(2).caption, from.paragraph(2).caption);
}

void TestSectionClipboard::recordFields()
{
    ArrangementFixture f;
    // Slot 0 is the rich section. Slot 1 is plain, with its image hidden and its link and
    // alternate-text files removed.
    makeRichSection(f, 0);
    f.makeSection(1, "Plain");
    SectionSlot &plain = f.page.slot(1);
    plain.image.visible = false;
    // A hidden paragraph 2 whose file holds 12 bytes.
    f.write(SectionFiles::paragraphFile(1, 2), "twelve bytes");
    QFile::remove(f.file(SectionFiles::linkFile(1)));
    QFile::remove(f.file(SectionFiles::altTextFile(1)));

    // compose builds one slot's clipboard record in memory without writing a file.
    const QByteArray rich = compose(f.page, 0, f.state.work);
    // The record has 59 fields whatever the section holds, and ends with a terminator.
    QCOMPARE(fieldsOf(rich).size(), 59);
    QVERIFY(rich.endsWith(char(FieldTerminator)));
    QCOMPARE(field(rich, 1), QByteArray("A photo"));
    QCOMPARE(field(rich, 2), QByteArray("anchor"));
    // Field 9 is the picture's size in bytes as decimal text, and field 11 holds the bytes
    // themselves.
    QCOMPARE(field(rich, 9), QByteArray::number(QFileInfo(f.state.work.imagePath("photo.png")).size()));
    QCOMPARE(field(rich, 10), QByteArray("photo.png"));
    QCOMPARE(field(rich, 11), f.state.work.read(QStringLiteral("images/photo.png")).bytes);
    // An image left of 75 gives "l".
    QCOMPARE(field(rich, 12), QByteArray("l"));
    QCOMPARE(field(rich, 13), QByteArray("word\x01http://example.com/\x02"));
    // Field 36 is paragraph 2's font size, 13.5, spelled with the system's decimal separator;
    // under a comma locale the field reads "13,5".
    QCOMPARE(field(rich, 36), QByteArray("13.5").replace('.', Numbers::systemDecimalSeparator().toLatin1()));
    QCOMPARE(field(rich, 41), QByteArray("Second\r\nparagraph"));
    // makeRichSection shows the underline bar, so field 58 is "True".
    QCOMPARE(field(rich, 58), QByteArray("True"));

    const QByteArray record = compose(f.page, 1, f.state.work);
    QCOMPARE(fieldsOf(record).size(), 59);
    // With its alternate-text file removed, the plain section gives an empty field 1, and with no
    // picture name fields 10 and 11 are empty.
    QCOMPARE(field(record, 1), QByteArray());
    QCOMPARE(field(record, 10), QByteArray());
    QCOMPARE(field(record, 11), QByteArray());
    // A hidden image still gives the letter "l".
    QCOMPARE(field(record, 12), QByteArray("l"));
    QCOMPARE(field(record, 13), QByteArray());
    // Paragraph 2 is hidden, yet field 32 gives the 12-byte size of its file, while field 41, its
    // text, stays empty.
    QCOMPARE(field(record, 28), QByteArray("False"));
    QCOMPARE(field(record, 32), QByteArray("12"));
    QCOMPARE(field(record, 41), QByteArray());
    // A plain button caption is not a shop item, so field 59 is "False".
    QCOMPARE(field(record, 59), QByteArray("False"));
}

// One section with a value of its own in every field, and its record written
// out by hand, field by field: Copy Section must write exactly these bytes.
void TestSectionClipboard::goldenRecord()
{
    ArrangementFixture f;
    f.makePage(QStringLiteral("FFFF")); // the neighbours' files must not leak in
    // Slot 2 is used, so its files are the ones named with 2 in the field list (alt2.tmp, 21.tmp
    // and so on).
    const int i = 2;
    SectionSlot &s = f.page.slot(i);
    s.boxTop = 2790;
    s.boxHeight = 1790;
    s.boxColor = 0x00F0FFFF;
    s.button.caption = Marks::NormalCaption;
    // A centred picture 600 x 300 twips; paragraph 1 stands under it.
    const QByteArray picture("GIF89a(\x00\x14\x00\x07\x00\x00\r\n;\x07", 17);
    f.state.work.createImagesFolder();
    QVERIFY(Files::writeAtomic(f.state.work.imagePath("pen.gif"), picture));
    s.bar.caption = "pen.gif";
    s.image.visible = true;
    // An image left of 4320 gives the golden letter "c".
    s.image.left = 4320;
    s.image.width = 600;
    s.image.height = 300;
    s.bar.visible = true;
    s.bar.top = 1720;
    s.bar.left = 75;
    Paragraph &p1 = s.paragraph(1);
    p1.visible = true;
    p1.top = 700;
    p1.left = 75;
    p1.width = 9040;
    p1.backColor = 0x00FFFFFF;
    p1.foreColor = 0x00800000;
    p1.fontName = "Arial";
    p1.fontSize = 12;
    p1.bold = true;
    p1.italic = false;
    p1.underline = false;
    p1.alignment = AlignCentre;
    Paragraph &p2 = s.paragraph(2);
    p2.visible = true;
    p2.top = 1075;
    p2.left = 75;
    p2.width = 9040;
    p2.backColor = 0x00FFFFFF;
    p2.foreColor = 0x00000080;
    p2.fontName = "Times New Roman";
    p2.fontSize = 13.5f;
    p2.bold = false;
    p2.italic = true;
    p2.underline = false;
    p2.alignment = AlignRight;
    Paragraph &p3 = s.paragraph(3); // hidden, but its file holds a note
    p3.visible = false;
    p3.top = 1450;
    p3.left = 75;
    p3.width = 9045;
    p3.backColor = 0x00E0FFFF;
    p3.foreColor = 0x00404040;
    p3.fontName = "Courier New";
    p3.fontSize = 9;
    p3.bold = false;
    p3.italic = false;
    p3.underline = true;
    p3.alignment = AlignLeft;
    // The image link holds double quotes and the link file holds \x01 and \x02 bytes; both must be
    // copied byte for byte.
    f.write(SectionFiles::altTextFile(i), "Fountain pen, blue");
    f.write(SectionFiles::anchorFile(i), "pens");
    f.write(SectionFiles::imageLinkFile(i), "http://example.com/pen\" target=\"_blank");
    f.write(SectionFiles::linkFile(i), "Nibs\x01http://example.com/nibs\x02Ink\x01ink.html\x02");
    f.write(SectionFiles::paragraphFile(i, 1), "Quill & Co. fountain pens");
    f.write(SectionFiles::paragraphFile(i, 2), "Steel nib\r\nBlue ink \xE9");
    f.write(SectionFiles::paragraphFile(i, 3), "hidden note");

    // The system's decimal separator as one byte, used to spell field 36 the way Copy does under
    // the running locale.
    const QByteArray point(1, Numbers::systemDecimalSeparator().toLatin1());
    // Colours are written in decimal: 0x00F0FFFF is 15794175, 0x00FFFFFF is 16777215, 0x00800000
    // is 8388608, 0x00000080 is 128, 0x00E0FFFF is 14745599 and 0x00404040 is 4210752. Lengths are
    // file sizes: "Quill & Co. fountain pens" is 25 bytes, "Steel nib\r\nBlue ink \xE9" is 21 and
    // "hidden note" is 11.
    const QByteArrayList golden = {
        "Fountain pen, blue",                                   //  1 alternate text: alt2.tmp
        "pens",                                                 //  2 anchor name: sid2.tmp
        "2790",                                                 //  3 box top
        "0",                                                    //  4 box left
        "9240",                                                 //  5 box width
        "1790",                                                 //  6 box height
        "15794175",                                             //  7 box colour
        "http://example.com/pen\" target=\"_blank",             //  8 image link: img2.tmp
        "17",                                                   //  9 image length
        "pen.gif",                                              // 10 image file
        picture,                                                // 11 image bytes, a block
        "c",                                                    // 12 alignment letter
        "Nibs\x01http://example.com/nibs\x02Ink\x01ink.html\x02", // 13 links: url2.tmp
        "True",                                                 // 14 paragraph 1: visible
        "700",                                                  // 15 top
        "75",                                                   // 16 left
        "9040",                                                 // 17 width
        "25",                                                   // 18 text length
        "16777215",                                             // 19 back colour
        "8388608",                                              // 20 fore colour
        "Arial",                                                // 21 font
        "12",                                                   // 22 size
        "True",                                                 // 23 bold
        "False",                                                // 24 italic
        "False",                                                // 25 underline
        "2",                                                    // 26 alignment: centre
        "Quill & Co. fountain pens",                            // 27 text: 21.tmp
        "True",                                                 // 28 paragraph 2: visible
        "1075",                                                 // 29
        "75",                                                   // 30
        "9040",                                                 // 31
        "21",                                                   // 32
        "16777215",                                             // 33
        "128",                                                  // 34
        "Times New Roman",                                      // 35
        "13" + point + "5",                                     // 36 in the locale's notation
        "False",                                                // 37
        "True",                                                 // 38
        "False",                                                // 39
        "1",                                                    // 40 right
        "Steel nib\r\nBlue ink \xE9",                           // 41 text: 22.tmp
        "False",                                                // 42 paragraph 3: hidden
        "1450",                                                 // 43
        "75",                                                   // 44
        "9045",                                                 // 45
        "11",                                                   // 46 the size of 23.tmp all the same
        "14745599",                                             // 47
        "4210752",                                              // 48
        "Courier New",                                          // 49
        "9",                                                    // 50
        "False",                                                // 51
        "False",                                                // 52
        "True",                                                 // 53
        "0",                                                    // 54 left
        "",                                                     // 55 text: none, it is hidden
        "1720",                                                 // 56 underline bar top
        "75",                                                   // 57 underline bar left
        "True",                                                 // 58 underlined
        "False",                                                // 59 not a shop item
    };
    // Guards the list itself: one entry per field.
    QCOMPARE(golden.size(), 59);
    // Builds the expected bytes the same way joined does, each value followed by the terminator.
    QByteArray expected;
    for (const QByteArray &value : golden)
        expected += value + char(FieldTerminator);

    f.state.currentSection = qint16(i);
    QVERIFY(CopySection(f.page, f.state));
    QByteArray written;
    QVERIFY(Files::readAll(filePath(f.state.work), &written));
    // On a mismatch, the test reports the field and byte where the records first differ instead of
    // failing a bare compare.
    if (written != expected) {
        // Name the field where the bytes part.
        qsizetype at = 0;
        // at ends at the first differing byte, or at the shorter length when one record is a
        // prefix of the other.
        while (at < std::min(written.size(), expected.size()) && written[at] == expected[at])
            ++at;
        // Walks the golden fields, adding each value's size plus one for its terminator, and stops
        // with k as the one-based number of the field that holds byte at. For example, field 1
        // "Fountain pen, blue" is 18 bytes, so end becomes 19 with k = 1. A difference at byte 18
        // stops there with k = 1, and one at byte 19 goes on to k = 2.
        int k = 0;
        for (qsizetype end = 0; k < golden.size() && end <= at; ++k)
            end += golden[k].size() + 1;
        // Prints up to 40 bytes of each record in hex, starting where they differ.
        QFAIL(qPrintable(QStringLiteral("the record parts from the hand-written one in field %1, at byte %2:\n"
                                        "written  %3\nexpected %4")
                             .arg(k)
                             .arg(at)
                             .arg(QString::fromLatin1(written.mid(at, 40).toHex(' ')),
                                  QString::fromLatin1(expected.mid(at, 40).toHex(' ')))));
    }
}

void TestSectionClipboard::lengthFields_data()
{
    QTest::addColumn<QByteArray>("image"); // "" none, else the file's state: "missing" or "empty"
    QTest::addColumn<bool>("visible");     // paragraph 2 shown
    QTest::addColumn<bool>("hasFile");     // paragraph 2's file holds five bytes
    QTest::addColumn<QByteArray>("imageLength");
    QTest::addColumn<QByteArray>("textLength");
    // The rows cover no picture, a named picture with no file, and a 0-byte picture, each against
    // paragraph 2 hidden or shown, with or without its file.
    QTest::newRow("no image, hidden paragraph without a file") << QByteArray() << false << false << QByteArray()
                                                               << QByteArray();
    QTest::newRow("missing image, shown paragraph without a file")
        << QByteArray("missing") << true << false << QByteArray() << QByteArray();
    QTest::newRow("image of 0 bytes, hidden paragraph with a file")
        << QByteArray("empty") << false << true << QByteArray("0") << QByteArray("5");
    QTest::newRow("image of 0 bytes, shown paragraph with a file")
        << QByteArray("empty") << true << true << QByteArray("0") << QByteArray("5");
}

// A size that cannot be taken gives an empty length field on the clipboard,
// where the page store writes "0".
void TestSectionClipboard::lengthFields()
{
    QFETCH(QByteArray, image);
    QFETCH(bool, visible);
    QFETCH(bool, hasFile);
    QFETCH(QByteArray, imageLength);
    QFETCH(QByteArray, textLength);
    ArrangementFixture f;
    f.makeSection(0, "x");
    SectionSlot &s = f.page.slot(0);
    // A picture name with no file makes the "missing" case; "empty" also writes a 0-byte file.
    if (!image.isEmpty()) {
        s.bar.caption = "pic.gif";
        f.state.work.createImagesFolder();
        if (image == "empty")
            QVERIFY(Files::writeAtomic(f.state.work.imagePath("pic.gif"), QByteArray()));
    }
    s.paragraph(2).visible = visible;
    if (hasFile)
        f.write(SectionFiles::paragraphFile(0, 2), "five!");
    else
        QFile::remove(f.file(SectionFiles::paragraphFile(0, 2)));

    const QByteArray record = compose(f.page, 0, f.state.work);
    QCOMPARE(fieldsOf(record).size(), 59);
    // checkRecord accepts each of these records, empty length fields included.
    QVERIFY(checkRecord(record)); // and a paste takes it whole
    // A 0-byte picture gives "0", while a missing picture or none gives an empty field. Field 11
    // stays empty in every row, since no row has picture bytes.
    QCOMPARE(field(record, 9), imageLength);
    QCOMPARE(field(record, 10), image.isEmpty() ? QByteArray() : QByteArray("pic.gif"));
    QCOMPARE(field(record, 11), QByteArray());
    // The text length comes from the file whether or not the paragraph is shown, but field 41
    // carries the text only when the paragraph is shown and its file exists.
    QCOMPARE(field(record, 32), textLength);
    QCOMPARE(field(record, 41), visible && hasFile ? QByteArray("five!") : QByteArray());

    QByteArray stored;
    // AppendSectionRecord writes the same fields for the page store. Where the clipboard leaves a
    // length empty it writes "0"; otherwise the two agree.
    AppendSectionRecord(stored, f.page, 0, f.state.work);
    QCOMPARE(field(stored, 9), imageLength.isEmpty() ? QByteArray("0") : imageLength);
    QCOMPARE(field(stored, 32), textLength.isEmpty() ? QByteArray("0") : textLength);
}

void TestSectionClipboard::alignmentLetter_data()
{
    QTest::addColumn<float>("left");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QByteArray>("letter");
    // With paragraph 1 at width 4000: an image left of 75 gives "l", 76 up to 4199 give "c", and
    // 4200 gives "r". A hidden image gives "l" at any left.
    QTest::newRow("75") << 75.0f << true << QByteArray("l");
    QTest::newRow("76") << 76.0f << true << QByteArray("c");
    QTest::newRow("4199") << 4199.0f << true << QByteArray("c");
    QTest::newRow("4200") << 4200.0f << true << QByteArray("r");
    QTest::newRow("hidden") << 4200.0f << false << QByteArray("l");
}

void TestSectionClipboard::alignmentLetter()
{
    QFETCH(float, left);
    QFETCH(bool, visible);
    QFETCH(QByteArray, letter);
    ArrangementFixture f;
    f.makeSection(0, "x");
    SectionSlot &s = f.page.slot(0);
    // The width is fixed at 4000 in every row; it is the setting under which the rows' boundaries
    // hold.
    s.paragraph(1).width = 4000;
    s.image.left = left;
    s.image.visible = visible;
    QCOMPARE(field(compose(f.page, 0, f.state.work), 12), letter);
}

void TestSectionClipboard::shopItemFlag_data()
{
    QTest::addColumn<QByteArray>("caption");
    QTest::addColumn<QByteArray>("flag");
    // Only the exact caption with one space on each side, in this case, marks a shop item. The
    // same words without the spaces, or in lower case, do not.
    QTest::newRow("shop item") << QByteArray(" Section Options ") << QByteArray("True");
    QTest::newRow("normal") << QByteArray("Section Options") << QByteArray("False");
    QTest::newRow("other case") << QByteArray(" section options ") << QByteArray("False");
}

void TestSectionClipboard::shopItemFlag()
{
    QFETCH(QByteArray, caption);
    QFETCH(QByteArray, flag);
    ArrangementFixture f;
    f.makeSection(0, "x");
    f.page.slot(0).button.caption = caption;
    QCOMPARE(field(compose(f.page, 0, f.state.work), 59), flag);
}

void TestSectionClipboard::copyReplacesTheWholeFile()
{
    // The rich section is copied first, then a small one. If the second write kept the tail of the
    // first, the file would be larger than compose of the small section and unequal to it.
    ArrangementFixture f;
    makeRichSection(f, 0);
    f.makeSection(1, "small");
    f.state.currentSection = 0;
    QVERIFY(CopySection(f.page, f.state));
    const qint64 big = QFileInfo(filePath(f.state.work)).size();
    f.state.currentSection = 1;
    QVERIFY(CopySection(f.page, f.state));
    QByteArray bytes;
    QVERIFY(Files::readAll(filePath(f.state.work), &bytes));
    QVERIFY(bytes.size() < big);
    QCOMPARE(bytes, compose(f.page, 1, f.state.work));
}

void TestSectionClipboard::copyOfAHiddenSlotKeepsTheClipboard()
{
    ArrangementFixture f;
    f.makeSection(0, "x");
    // Slot 3 is not in use on this page, and -1 and 100 lie outside the slots. Each copy fails
    // with a message and creates no clipboard file.
    for (int slot : {3, -1, 100}) {
        f.state.currentSection = qint16(slot);
        QString error;
        QVERIFY(!CopySection(f.page, f.state, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(filePath(f.state.work)));
    }
    f.state.currentSection = 0;
    QVERIFY(CopySection(f.page, f.state));
    QByteArray before;
    QVERIFY(Files::readAll(filePath(f.state.work), &before));
    // A failed copy after a good one leaves the earlier clipboard byte for byte.
    f.state.currentSection = 3;
    QVERIFY(!CopySection(f.page, f.state));
    QByteArray after;
    QVERIFY(Files::readAll(filePath(f.state.work), &after));
    QCOMPARE(after, before);
}

void TestSectionClipboard::copyOfAnUnreadableFileKeepsTheClipboard_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<UnreadableFile::Fault>("fault");
    using Fault = UnreadableFile::Fault;
    // Each row breaks one file that the copy of slot 0 must read: a paragraph file, the link file
    // or the picture.
    QTest::newRow("paragraph, a folder in its place") << SectionFiles::paragraphFile(0, 2) << Fault::FolderInPlace;
    QTest::newRow("paragraph, read error") << SectionFiles::paragraphFile(0, 3) << Fault::ReadError;
    QTest::newRow("link file, read error") << SectionFiles::linkFile(0) << Fault::ReadError;
    QTest::newRow("picture, read error") << QStringLiteral("images/photo.png") << Fault::ReadError;
}

void TestSectionClipboard::copyOfAnUnreadableFileKeepsTheClipboard()
{
    QFETCH(QString, file);
    QFETCH(UnreadableFile::Fault, fault);
    ArrangementFixture f;
    makeRichSection(f, 0);
    f.makeSection(1, "small");
    f.state.currentSection = 1;
    // A good clipboard from slot 1 is made first, so the test can show that the failed copy leaves
    // it alone.
    QVERIFY(CopySection(f.page, f.state));
    QByteArray before;
    QVERIFY(Files::readAll(filePath(f.state.work), &before));
    UnreadableFile unreadable(fault, f.file(file));
    QVERIFY(unreadable.made());
    f.state.currentSection = 0;
    QString error;
    QVERIFY(!CopySection(f.page, f.state, &error));
    // The message must name the file that failed and say that it could not be read.
    QVERIFY2(error.contains(QFileInfo(file).fileName()) && error.contains(QStringLiteral("could not be read")),
             qPrintable(error));
    QByteArray after;
    QVERIFY(Files::readAll(filePath(f.state.work), &after));
    QCOMPARE(after, before);
}

void TestSectionClipboard::blockLengths_data()
{
    QTest::addColumn<int>("length");
    // Block lengths of 1, on both sides of 1024, and 2048.
    for (int n : {1, 1023, 1024, 1025, 2048})
        QTest::newRow(qPrintable(QString::number(n))) << n;
}

void TestSectionClipboard::blockLengths()
{
    QFETCH(int, length);
    ArrangementFixture f;
    f.makeSection(0, "x");
    SectionSlot &s = f.page.slot(0);
    // Text and picture bytes full of terminators: only the lengths end them.
    QByteArray text(length, char(FieldTerminator));
    // The first byte is 'T', every third byte from index 1 holds k % 251, and the rest stay
    // terminators.
    text[0] = 'T';
    for (int k = 1; k < length; k += 3)
        text[k] = char(k % 251);
    f.write(SectionFiles::paragraphFile(0, 1), text);
    s.paragraph(1).caption = text;
    // Paragraph 3's font name lies in fields after both blocks, so it shows whether the reader
    // came out of the blocks at the right place.
    s.paragraph(3).visible = true;
    s.paragraph(3).fontName = "After The Block";
    f.state.work.createImagesFolder();
    // The picture uses the same bytes with 'P' first, so the text and picture blocks differ.
    QByteArray picture = text;
    picture[0] = 'P';
    QVERIFY(Files::writeAtomic(f.state.work.imagePath("raw.gif"), picture));
    s.bar.caption = "raw.gif";
    s.bar.visible = true;
    f.state.currentSection = 0;
    QVERIFY(CopySection(f.page, f.state));

    ArrangementFixture g;
    // The paste goes into a second site under the same work root, with default hooks.
    g.state.work = WorkFolder(f.state.work.workRoot(), QStringLiteral("second.1111"));
    QDir().mkpath(g.state.work.path());
    g.makePage(QStringLiteral("F"));
    g.state.currentSection = 0;
    QString error;
    QVERIFY2(PasteSection(g.page, g.state, g.measurer, {}, &error), qPrintable(error));
    QCOMPARE(g.read(SectionFiles::paragraphFile(0, 1)), text);
    QCOMPARE(g.state.work.read(QStringLiteral("images/raw.gif")).bytes, picture);
    // The fields after the blocks arrive as they were copied.
    QCOMPARE(g.page.slot(0).paragraph(3).fontName, QByteArray("After The Block"));
    QVERIFY(g.page.slot(0).paragraph(3).visible);
    QCOMPARE(g.page.slot(0).bar.visible, true);
}

void TestSectionClipboard::pasteKeepsPlaceAndAnchor()
{
    ArrangementFixture f;
    makeRichSection(f, 0);
    // The source's box colour differs from the target's, so the test shows which one is kept.
    f.page.slot(0).boxColor = 0x00112233;
    f.state.currentSection = 0;
    QVERIFY(CopySection(f.page, f.state));

    f.makeSection(1, "target");
    f.page.slot(1).boxTop = 5000;
    f.page.slot(1).boxColor = 0x00445566;
    f.state.currentSection = 1;
    QVERIFY(PasteSection(f.page, f.state, f.measurer));
    // The target keeps its own box colour and anchor file, and its box width is 9240 after the
    // paste; the current section stays 1.
    QCOMPARE(f.page.slot(1).boxColor, 0x00445566);
    QCOMPARE(f.page.slot(1).boxWidth, 9240.0f);
    QCOMPARE(f.read(SectionFiles::anchorFile(1)), QByteArray("target:sid"));
    QCOMPARE(f.state.currentSection, qint16(1));
}

void TestSectionClipboard::pasteFileRules()
{
    // Copied: no alternate text, no image link, no links.
    ArrangementFixture f;
    f.makeSection(0, "bare");
    // The copied section has no alternate text, image link or links, and a hidden paragraph 2
    // whose file still holds text.
    for (const QString &name : {SectionFiles::altTextFile(0), SectionFiles::imageLinkFile(0), SectionFiles::linkFile(0)})
        QFile::remove(f.file(name));
    f.page.slot(0).paragraph(2).visible = false; // its file holds text
    f.state.currentSection = 0;
    QVERIFY(CopySection(f.page, f.state));

    f.makeSection(1, "target");
    // The target starts with paragraph 2 shown and captioned, so the test can see it replaced.
    f.page.slot(1).paragraph(2).visible = true;
    f.page.slot(1).paragraph(2).caption = "target:2";
    f.state.currentSection = 1;
    QVERIFY(PasteSection(f.page, f.state, f.measurer));
    QCOMPARE(f.read(SectionFiles::altTextFile(1)), QByteArray("target:alt")); // kept
    QVERIFY(!f.exists(SectionFiles::imageLinkFile(1)));                      // deleted
    QCOMPARE(f.read(SectionFiles::linkFile(1)), QByteArray("target:url"));   // the command deletes it
    // The hidden paragraph arrives hidden and empty.
    QVERIFY(!f.page.slot(1).paragraph(2).visible);
    QVERIFY(f.page.slot(1).paragraph(2).caption.isEmpty());
    // The hidden paragraph's file is kept but emptied, not removed.
    QVERIFY(f.exists(SectionFiles::paragraphFile(1, 2)));
    QVERIFY(f.read(SectionFiles::paragraphFile(1, 2)).isEmpty());
    // Paragraph 1's text comes across from the copied section.
    QCOMPARE(f.page.slot(1).paragraph(1).caption, QByteArray("bare"));
}

void TestSectionClipboard::shopItemPaste_data()
{
    QTest::addColumn<bool>("half");
    QTest::addColumn<float>("p2Left");
    QTest::addColumn<float>("p3Width");
    QTest::addColumn<QString>("stock");
    // Full-width rows expect the stock picture litem.gif, paragraph 2 left 1215 and paragraph 3
    // width 1320. Half-width rows expect sitem.gif, 915 and 1035.
    QTest::newRow("full width") << false << 1215.0f << 1320.0f << "litem.gif";
    QTest::newRow("half width") << true << 915.0f << 1035.0f << "sitem.gif";
}

void TestSectionClipboard::shopItemPaste()
{
    QFETCH(bool, half);
    QFETCH(float, p2Left);
    QFETCH(float, p3Width);
    QFETCH(QString, stock);
    ArrangementFixture f;
    f.makeSection(0, "CODE1");
    f.page.slot(0).button.caption = Marks::ShopItemCaption;
    f.state.currentSection = 0;
    QVERIFY(CopySection(f.page, f.state));

    // makePage replaces the page with two half-width ("LR") or two full-width ("FF") sections, as
    // the row asks. The clipboard written before survives this.
    f.makePage(half ? QStringLiteral("LR") : QStringLiteral("FF"));
    QDir().mkpath(f.state.work.workRoot());
    // Both stock pictures are saved as PNG under the work root, each 13 high and 601 wide for full
    // width or 300 wide for half.
    for (const char *name : {"litem.gif", "sitem.gif"}) {
        QImage image(half ? 300 : 601, 13, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(QDir(f.state.work.workRoot()).filePath(QString::fromLatin1(name)), "PNG"));
    }
    f.state.currentSection = 1;
    QVERIFY(PasteSection(f.page, f.state, f.measurer));
    const SectionSlot &s = f.page.slot(1);
    QCOMPARE(s.button.caption, Marks::ShopItemCaption);
    QCOMPARE(s.paragraph(2).left, p2Left);
    QCOMPARE(s.paragraph(3).width, p3Width);
    // The pasted shop item shows the stock picture that matches its width.
    QVERIFY(s.image.picturePath.endsWith(stock));
    QCOMPARE(s.paragraph(1).caption, QByteArray("CODE1"));
}

void TestSectionClipboard::unknownAlignmentLetterKeepsTheSections()
{
    ArrangementFixture f;
    f.picture("pic.png", 40, 20);
    f.makeSection(0, "x");
    f.giveImage(0, "pic.png", 75);
    f.state.currentSection = 0;
    // compose gives the record without Copy, and PasteRecord takes it directly.
    QByteArray record = compose(f.page, 0, f.state.work);
    // Field 12 "l" becomes "L": no alignment is chosen.
    QList<QByteArray> fields = fieldsOf(record);
    QCOMPARE(fields[11], QByteArray("l"));

    f.makeSection(1, "target");
    f.giveImage(1, "pic.png", 0);
    // The target's image is set to right alignment: paragraph 1 is 8320 wide (9240 - 600 - 320)
    // and the image left is 8520.
    f.page.slot(1).paragraph(1).width = 9240 - 600 - 320;
    f.page.slot(1).image.left = 9240 - 600 - 320 + 200; // right
    const QByteArray before = record;
    // The \x07 bytes around the letter must match FieldTerminator for the replace to hit field 12,
    // and the check below confirms that it did.
    record.replace(QByteArray("\x07l\x07"), QByteArray("\x07L\x07"));
    QVERIFY(record != before);
    f.state.currentSection = 1;
    // PasteRecord's result is not checked; the point is that the target's right alignment survives
    // the unknown letter.
    PasteRecord(f.page, f.state, f.measurer, record);
    QCOMPARE(SectionArrangement::readImageAlignment(f.page.slot(1)), ImageAlignment::Right);
}

// A record cut short anywhere, or with a length that claims more than there
// is, is no section: the target keeps everything it had.
void TestSectionClipboard::cutShortClipboardChangesNothing()
{
    ArrangementFixture f;
    makeRichSection(f, 0);
    const QByteArray record = compose(f.page, 0, f.state.work);
    // In lying, field 18, paragraph 1's text length, becomes 999999999, far more than the record
    // holds.
    QByteArray lying = record;
    const QByteArray length = field(record, 18);
    lying.replace(QByteArray("\x07") + length + "\x07", QByteArray("\x07") + "999999999" + "\x07");
    QList<QByteArray> clipboards{lying};
    // Takes prefixes from 0 bytes upward in steps of size/97 (at least 1), about 97 cuts spread
    // across the record, each shorter than the whole.
    for (qsizetype cut = 0; cut < record.size(); cut += std::max<qsizetype>(1, record.size() / 97))
        clipboards << record.left(cut);
    // Adds a cut three bytes into paragraph 2's text and the record without its last terminator.
    clipboards << record.left(record.indexOf("Second") + 3) << record.chopped(1);

    for (const QByteArray &clipboard : std::as_const(clipboards)) {
        ArrangementFixture g;
        g.makePage(QStringLiteral("FF"));
        g.state.currentSection = 1;
        const Page before = g.page;
        const QByteArrayList filesBefore = filesOf(g, 1);
        QString error;
        QVERIFY(!PasteRecord(g.page, g.state, g.measurer, clipboard, {}, &error));
        QCOMPARE(error, noSectionMessage());
        // On failure the message gives the clipboard's size, which tells which cut broke.
        QVERIFY2(g.page == before, qPrintable(QString::number(clipboard.size())));
        QCOMPARE(filesOf(g, 1), filesBefore);
    }
    // The whole record pastes.
    ArrangementFixture g;
    g.makePage(QStringLiteral("FF"));
    g.state.currentSection = 1;
    // The uncut record from the same compose does paste, so the failures above come from the
    // cutting.
    QVERIFY(PasteRecord(g.page, g.state, g.measurer, record));
    QCOMPARE(g.page.slot(1).paragraph(2).caption, QByteArray("Second\r\nparagraph"));
}

void TestSectionClipboard::missingClipboard()
{
    ArrangementFixture f;
    f.makePage(QStringLiteral("FF"));
    // Paragraph 1's left is moved to 900, so a paste that reset the section would show.
    f.page.slot(1).paragraph(1).left = 900;
    f.state.currentSection = 1;
    QString error;
    // No Copy has run in this fixture yet, so there is no clipboard file.
    QVERIFY(!PasteSection(f.page, f.state, f.measurer, {}, &error));
    QVERIFY(!error.isEmpty());
    // The section is still whole; nothing was written.
    QCOMPARE(f.page.slot(1).paragraph(1).caption, QByteArray("B"));
    QCOMPARE(f.page.slot(1).paragraph(1).left, 900.0f);
    QCOMPARE(f.read(SectionFiles::linkFile(1)), QByteArray("B:url"));
    // Pasting into no section in use changes nothing.
    f.state.currentSection = 0;
    QVERIFY(CopySection(f.page, f.state));
    const Page before = f.page;
    // On this two-section page, slots 2 and 5 are not in use and the others lie outside the slots;
    // none of these pastes may change the page.
    for (int slot : {-1, -3, 2, 5, 100, 101}) {
        f.state.currentSection = qint16(slot);
        QVERIFY(!PasteSection(f.page, f.state, f.measurer));
    }
    QVERIFY(f.page == before);
}

void TestSectionClipboard::clipboardWithoutASection_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("junk") << QByteArray("junk");
    QTest::newRow("one field cut short") << QByteArray("A photo");
    QTest::newRow("binary") << QByteArray("\x01\x00\xff\r\n", 5);

    // Junk that holds the terminator, and records Copy never writes.
    ArrangementFixture f;
    makeRichSection(f, 0);
    const QByteArray record = compose(f.page, 0, f.state.work);
    const QList<QByteArray> fields = fieldsOf(record);
    QCOMPARE(fields.size(), 59);
    // fields is zero-based: fields[17] is field 18, paragraph 1's text length, and fields[8] is
    // field 9, the image length.
    const QByteArray textLength = fields[17]; // of paragraph 1's text
    const QByteArray imageLength = fields[8];
    QTest::newRow("one bell") << QByteArray("\x07");
    QTest::newRow("junk and a bell") << QByteArray("junk\x07");
    QTest::newRow("junk fields") << QByteArray("a\x07" "b\x07" "c\x07\x07\x07");
    // 59 empty fields are refused even though the count is right.
    QTest::newRow("59 empty fields") << QByteArray(59, char(FieldTerminator));
    QTest::newRow("short: 58 fields") << joined(fields.mid(0, 58));
    QTest::newRow("short: cut inside a text") << record.left(record.indexOf("Second") + 3);
    QTest::newRow("short: no last terminator") << record.chopped(1);
    QList<QByteArray> fewer = fields;
    // Index 4 is field 5, the box width.
    fewer.removeAt(4);
    QTest::newRow("too few fields: one left out") << joined(fewer);
    QList<QByteArray> more = fields;
    // "extra" goes in before field 13, pushing the links and every later field one place on.
    more.insert(12, "extra");
    QTest::newRow("one field too many") << joined(more);
    // Flag fields are "True" or "False" as Copy writes them; these rows check that lower case,
    // "Yes", "1" and an empty flag are refused.
    QTest::newRow("wrong flag: true") << withField(record, 14, "true");
    QTest::newRow("wrong flag: Yes") << withField(record, 58, "Yes");
    QTest::newRow("wrong flag: 1 for a shop item") << withField(record, 59, "1");
    QTest::newRow("wrong flag: empty") << withField(record, 23, "");
    QTest::newRow("length not a number") << withField(record, 18, textLength + "a");
    QTest::newRow("length negative") << withField(record, 9, "-" + imageLength);
    QTest::newRow("length empty before a text") << withField(record, 18, "");
    // Paragraph 3 hidden with its text empty, the way Copy writes one. Its length field 46 is then
    // set to "x".
    const QByteArray hidden = withField(withField(record, 42, "False"), 55, ""); // as Copy writes a hidden one
    QTest::newRow("length of a hidden text not a number") << withField(hidden, 46, "x");
    // Lengths one off in either direction, for the text and for the image block.
    QTest::newRow("length one short") << withField(record, 18, QByteArray::number(textLength.toInt() - 1));
    QTest::newRow("length one long") << withField(record, 18, QByteArray::number(textLength.toInt() + 1));
    QTest::newRow("image length one long") << withField(record, 9, QByteArray::number(imageLength.toInt() + 1));
    // Lengths under which the reader still finds every field where it should
    // (a length of 1 reads to the terminator; a length that divides the
    // block's reads it in whole runs): only the block's own size tells.
    QTest::newRow("length 1 before a longer text") << withField(record, 18, "1");
    // Finds the smallest divisor of the text length from 2 up. A prime length would leave divisor
    // equal to the length and fail the check below. For a length of 15 the loop stops at 3, and
    // field 18 then claims 5.
    const int length = textLength.toInt();
    int divisor = 2;
    while (divisor < length && length % divisor != 0)
        ++divisor;
    QVERIFY2(divisor < length, "a text length with a divisor");
    QTest::newRow("length a divisor of the text's")
        << withField(record, 18, QByteArray::number(length / divisor));
    QTest::newRow("colour not a number") << withField(record, 19, "red");
    QTest::newRow("font size not a number") << withField(record, 22, "big");
    QTest::newRow("alignment not a number") << withField(record, 26, "left");
    // Anything after the one record is refused too: a stray byte, an extra field or a whole second
    // record.
    QTest::newRow("trailing byte") << record + "x";
    QTest::newRow("trailing field") << record + "x\x07";
    QTest::newRow("two records") << record + record;
}

// A clipboard that is not one whole section record leaves the target as it
// was (its seven files, its picture, every setting), from the menu's paste
// and from the deferred one.
void TestSectionClipboard::clipboardWithoutASection()
{
    QFETCH(QByteArray, bytes);
    ArrangementFixture f;
    f.makePage(QStringLiteral("FF"));
    // The target slot has a picture, a moved paragraph and the shop-item caption, so any change by
    // a refused paste would show.
    f.picture("target.png", 30, 10);
    f.giveImage(1, "target.png", 75);
    f.page.slot(1).paragraph(1).left = 900;
    f.page.slot(1).button.caption = Marks::ShopItemCaption;
    QVERIFY(QDir().mkpath(folderPath(f.state.work)));
    // The bytes are written straight to the clipboard file instead of running Copy.
    QVERIFY(Files::writeAtomic(filePath(f.state.work), bytes));
    auto files = [&f] { return filesOf(f, 1); };
    const QByteArrayList filesBefore = files();
    const Page before = f.page;

    f.state.currentSection = 1;
    QString error;
    QVERIFY(!PasteSection(f.page, f.state, f.measurer, {}, &error));
    QCOMPARE(error, noSectionMessage());
    QVERIFY(f.page == before);
    QCOMPARE(files(), filesBefore);

    // For the deferred paste, pastePending is set with slot 1 in newSectionIndex.
    // PastePendingSection must clear the request even when the clipboard is refused.
    f.state.pastePending = PasteRequested;
    f.state.newSectionIndex = 1;
    PastePendingSection(f.page, f.state, f.measurer);
    QCOMPARE(f.state.pastePending, qint16(NoPaste));
    QVERIFY(f.page == before);
    QCOMPARE(files(), filesBefore);
}

void TestSectionClipboard::clipboardThatIsNoFile_data()
{
    QTest::addColumn<bool>("fifo");
    QTest::newRow("FIFO") << true;
    QTest::newRow("folder") << false;
}

// Anything but a regular file under the clipboard's name is refused unread:
// a FIFO would hold a reader until some writer comes.
void TestSectionClipboard::clipboardThatIsNoFile()
{
    QFETCH(bool, fifo);
    ArrangementFixture f;
    f.makePage(QStringLiteral("FF"));
    QVERIFY(QDir().mkpath(folderPath(f.state.work)));
    const QByteArray path = QFile::encodeName(filePath(f.state.work));
    // The FIFO is made with mode 0600; the folder row puts a directory under the clipboard's file
    // name.
    if (fifo)
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    else
        QVERIFY(QDir().mkpath(filePath(f.state.work)));
    const Page before = f.page;

    // A writer stands by and notes whether a reader was ever waiting for it
    // (and so lets a reader that waits go on).
    std::atomic<bool> done{false};
    std::atomic<bool> readerWaited{false};
    std::thread writer([&] {
        while (!done) {
            // With O_NONBLOCK, opening a FIFO for writing fails at once when no reader has it
            // open, and opening a directory for writing fails, so fd >= 0 only while a reader
            // holds the FIFO. The open also releases a reader blocked in its own open.
            const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                readerWaited = true;
                ::close(fd);
            }
            // The thread polls every 5 ms until the main thread sets done.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    f.state.pastePending = PasteRequested;
    f.state.newSectionIndex = 1;
    // The deferred paste runs first, then the menu paste into slot 0; both must return without
    // waiting for a writer.
    const bool deferred = PastePendingSection(f.page, f.state, f.measurer);
    f.state.currentSection = 0;
    QString error;
    const bool pasted = PasteSection(f.page, f.state, f.measurer, {}, &error);
    // The writer is stopped and joined before any check. A failed QVERIFY returns from the test,
    // and destroying a still-joinable std::thread calls std::terminate.
    done = true;
    writer.join();

    // No reader ever opened the FIFO, so the clipboard was refused before it was opened.
    QVERIFY(!readerWaited);
    // PastePendingSection returns true here although nothing was pasted: it took up the request
    // and cleared it.
    QVERIFY(deferred);
    QCOMPARE(f.state.pastePending, qint16(NoPaste));
    QVERIFY(!pasted);
    // The menu paste fails with a message that the clipboard is not a regular file.
    QVERIFY2(error.contains(QLatin1String("is not a regular file")), qPrintable(error));
    QVERIFY(f.page == before);
}

void TestSectionClipboard::emptyImageBlockKeepsThePicture()
{
    // The section's picture was gone when it was copied: the record carries
    // its name and an empty block.
    ArrangementFixture f;
    f.picture("photo.png", 40, 20);
    f.makeSection(0, "copied");
    f.giveImage(0, "photo.png", 75);
    // Removing the picture before Copy gives a record that names it but has an empty image block.
    QVERIFY(QFile::remove(f.state.work.imagePath("photo.png")));
    f.state.currentSection = 0;
    QVERIFY(CopySection(f.page, f.state));
    QByteArray record;
    // readRecord reads back the clipboard file that Copy wrote.
    QVERIFY(readRecord(f.state.work, &record));
    QCOMPARE(field(record, 10), QByteArray("photo.png"));
    QCOMPARE(field(record, 11), QByteArray());

    // Another site has a picture of that name: it stays, and is shown.
    ArrangementFixture g;
    g.state.work = WorkFolder(f.state.work.workRoot(), QStringLiteral("second.1111"));
    QDir().mkpath(g.state.work.path());
    g.makePage(QStringLiteral("FF"));
    // The second site has its own photo.png, 30 by 60, whose bytes differ from the copied one.
    g.picture("photo.png", 30, 60);
    const QByteArray picture = g.state.work.read(QStringLiteral("images/photo.png")).bytes;
    QVERIFY(!picture.isEmpty());
    g.state.currentSection = 1;
    QVERIFY(PasteSection(g.page, g.state, g.measurer));
    QCOMPARE(g.page.slot(1).bar.caption, QByteArray("photo.png"));
    // The empty block does not overwrite the existing picture, and the pasted slot points at it.
    QCOMPARE(g.state.work.read(QStringLiteral("images/photo.png")).bytes, picture);
    QCOMPARE(g.page.slot(1).image.pictureFile(g.state.work), g.state.work.imagePath("photo.png"));
    QCOMPARE(g.page.slot(1).paragraph(1).caption, QByteArray("copied"));

    // Without one, no empty picture file is made.
    QVERIFY(QFile::remove(g.state.work.imagePath("photo.png")));
    g.state.currentSection = 0;
    QVERIFY(PasteSection(g.page, g.state, g.measurer));
    QVERIFY(!QFileInfo::exists(g.state.work.imagePath("photo.png")));
}

void TestSectionClipboard::unsafeImageName()
{
    ArrangementFixture f;
    f.picture("pic.png", 4, 4);
    f.makeSection(0, "x");
    f.giveImage(0, "pic.png", 75);
    QByteArray record = compose(f.page, 0, f.state.work);
    // Three names: one that climbs out with "..", a bare "..", and one with a backslash. Each
    // replaces the image name in field 10.
    for (const QByteArray &name : {QByteArray("../escape.png"), QByteArray(".."), QByteArray("a\\b.png")}) {
        QByteArray hostile = record;
        hostile.replace(QByteArray("\x07pic.png\x07"), QByteArray("\x07") + name + "\x07");
        ArrangementFixture g;
        g.makePage(QStringLiteral("F"));
        g.state.currentSection = 0;
        const Page before = g.page;
        const QByteArrayList filesBefore = filesOf(g, 0);
        QString error;
        // Each record is refused with a message about the image name, and the page, the slot's
        // files and the images folder stay as they were.
        QVERIFY(!PasteRecord(g.page, g.state, g.measurer, hostile, {}, &error));
        QVERIFY(error.contains(QLatin1String("image name")));
        QVERIFY(g.page == before);
        QCOMPARE(filesOf(g, 0), filesBefore);
        // No file escape.png appears in the site folder, nor where the name would lead through the
        // images folder.
        QVERIFY(!QFile::exists(g.state.work.path() + QStringLiteral("/escape.png")));
        QVERIFY(!QFile::exists(g.state.work.imagesPath() + QStringLiteral("/../escape.png")));
    }
}

void TestSectionClipboard::windowGrowsUnderThePastedRow()
{
    ArrangementFixture f;
    makeRichSection(f, 0);
    f.state.currentSection = 0;
    QVERIFY(CopySection(f.page, f.state));

    // A right half whose left partner reaches lower.
    f.makePage(QStringLiteral("LR"));
    // Slot 0 is the left half and slot 1 the right half being pasted into. Both start at top
    // 30000, slot 0 is 5000 high, and the window height of 20000 lies above both.
    f.page.slot(0).boxTop = 30000;
    f.page.slot(0).boxHeight = 5000;
    f.page.slot(1).boxTop = 30000;
    f.page.windowHeight = 20000;
    f.state.currentSection = 1;
    PasteSection(f.page, f.state, f.measurer);
    // After the paste the window must reach the lower of the two boxes' bottoms plus 20000, less a
    // margin of 1. PasteSection's result is not checked here.
    QVERIFY(f.page.windowHeight >= std::max(f.page.slot(0).boxBottom(), f.page.slot(1).boxBottom()) + 20000 - 1);

    // A window that reaches far enough is left alone.
    f.page.windowHeight = 900000;
    PasteSection(f.page, f.state, f.measurer);
    // A window already deep enough keeps its height.
    QCOMPARE(f.page.windowHeight, 900000.0f);
}

void TestSectionClipboard::deferredPaste()
{
    ArrangementFixture f;
    f.makeSection(0, "copied");
    f.state.currentSection = 0;
    QVERIFY(CopySection(f.page, f.state));
    // The clipboard survives makePage, which gives three sections with slot 1's paragraph
    // captioned "B".
    f.makePage(QStringLiteral("FFF"));

    // Nothing requested: nothing happens.
    f.state.currentSection = 2;
    // With NoPaste, PastePendingSection returns false and changes neither the current section nor
    // slot 1.
    f.state.pastePending = NoPaste;
    f.state.newSectionIndex = 1;
    QVERIFY(!PastePendingSection(f.page, f.state, f.measurer));
    QCOMPARE(f.state.currentSection, qint16(2));
    QCOMPARE(f.page.slot(1).paragraph(1).caption, QByteArray("B"));

    // A request without a target slot is dropped.
    const Page before = f.page;
    f.state.pastePending = PasteRequested;
    // With NoNewSection as the target, the request is cleared, false is returned and the page is
    // untouched.
    f.state.newSectionIndex = Slots::NoNewSection;
    QVERIFY(!PastePendingSection(f.page, f.state, f.measurer));
    QCOMPARE(f.state.pastePending, qint16(NoPaste));
    QVERIFY(f.page == before);

    f.state.pastePending = PasteRequested;
    f.state.newSectionIndex = 1;
    // A request with a target pastes into it, clears the request and makes the target the current
    // section.
    QVERIFY(PastePendingSection(f.page, f.state, f.measurer));
    QCOMPARE(f.state.pastePending, qint16(NoPaste));
    QCOMPARE(f.state.currentSection, qint16(1));
    QCOMPARE(f.page.slot(1).paragraph(1).caption, QByteArray("copied"));

    // The right insert with the paste box ticked pastes at once when it moved sections.
    f.state.newSectionIndex = Slots::NoNewSection;
    f.state.currentSection = 0;
    bool pasted = false;
    // InsertSectionRight from slot 0, with its paste flag true, reports the paste through pasted.
    // The new right-hand slot 1 gets the clipboard and a box left of 4620, half of 9240, and no
    // request is left pending.
    QVERIFY(SectionArrangement::InsertSectionRight(f.page, f.state, f.measurer, {}, true, &pasted));
    QVERIFY(pasted);
    QCOMPARE(f.page.slot(1).paragraph(1).caption, QByteArray("copied"));
    QCOMPARE(f.page.slot(1).boxLeft, 4620.0f);
    QCOMPARE(f.state.pastePending, qint16(NoPaste));
}

// QTEST_GUILESS_MAIN runs every slot under a QCoreApplication.
QTEST_GUILESS_MAIN(TestSectionClipboard)
#include "test_sectionclipboard.moc"
