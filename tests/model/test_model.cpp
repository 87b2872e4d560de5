/*
 * Checks the model layer's helpers with Qt Test: the code page conversion and how names are shown
 * in messages, reading and writing numbers, flags and colours, the defaults of a fresh page,
 * section kinds, names of working files, and whole-file reads, versions and comparisons.
 * QTEST_GUILESS_MAIN runs each private slot of TestModel in declared order, and a slot with a
 * _data twin runs once per row, fetching columns by name. Files are written under QTemporaryDir
 * folders that vanish with each test. picturesReadAhead fills static read-ahead state and forgets
 * it before it returns, and initResources must run before the ":" path is read.
 */
#include "model/files.h"
#include "model/htmlcolor.h"
#include "model/numbers.h"
#include "model/page.h"
#include "model/sectionfiles.h"
#include "model/sectionkind.h"
#include "model/win1252.h"
#include "model/workfolder.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <optional>
#include <QtTest>
#include <sys/stat.h>

#include "support/pipeletgo.h"

// The program's compiled-in data (the core is a static library).
static void initResources()
{
    // Must run before any ":/" path is opened; readWholeFiles calls it just before reading the
    // manual.
    Q_INIT_RESOURCE(resources);
}

// Each private slot is one test case; the Q_OBJECT macro needs the moc output included at the end
// of this file.
class TestModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void win1252RoundTripsEveryByte()
    {
        // Builds the 256 bytes 0x00 to 0xFF in order, so a lossy or length-changing mapping of any
        // single byte fails the compare.
        QByteArray all;
        for (int i = 0; i < 256; ++i)
            all.append(char(i));
        // One character per byte is required, so no byte may expand into a surrogate pair or
        // vanish.
        const QString text = Win1252::toUnicode(all);
        QCOMPARE(text.size(), 256);
        QCOMPARE(Win1252::fromUnicode(text), all);
        QCOMPARE(Win1252::toChar(0x80), QChar(0x20AC));
        // Bytes the code page leaves undefined, such as 0x81 and 0x9D, map to the code point of
        // the same number, which is what keeps the round trip whole.
        QCOMPARE(Win1252::toChar(0x81), QChar(0x0081));
        QCOMPARE(Win1252::toChar(0x9D), QChar(0x009D));
        // Characters outside the code page become '?': here U+4E2D, while U+00E9 and U+20AC keep
        // their single bytes.
        QCOMPARE(Win1252::fromUnicode(QStringLiteral("caf\u00e9 \u20ac \u4e2d")), QByteArray("caf\xe9 \x80 ?"));
        // A character outside the basic plane is two UTF-16 units, yet it yields one '?', not two.
        QCOMPARE(Win1252::fromUnicode(QString::fromUcs4(U"\U0001F600")), QByteArray("?"));
    }

    void textShownInMessage_data()
    {
        // longest limits the shown length; -1 means no limit.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("longest");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QByteArray("caf\xe9 \x80") << -1 << QStringLiteral("caf\u00e9 \u20ac");
        // The explicit length 8 keeps the embedded NUL, which a plain literal would end the array
        // at; each control and DEL becomes a four-character \xNN escape in lower-case hex.
        QTest::newRow("controls and DEL")
            << QByteArray("a\0b\r\nc\x1f\x7f", 8) << -1 << QStringLiteral("a\\x00b\\x0d\\x0ac\\x1f\\x7f");
        // The undefined bytes are escaped, while 0x9F, which is defined, shows as its character
        // U+0178.
        QTest::newRow("undefined bytes")
            << QByteArray("\x81\x8d\x8f\x90\x9d\x9f") << -1 << QStringLiteral("\\x81\\x8d\\x8f\\x90\\x9d\u0178");
        // An escape counts as one unit toward longest: with longest 3, 'a', 'b' and \x00 fit, then
        // "..." marks the cut, and the escape is never split.
        QTest::newRow("cut after an escape, never inside it")
            << QByteArray("ab\0cd", 5) << 3 << QStringLiteral("ab\\x00...");
        QTest::newRow("cut before an escape") << QByteArray("ab\0cd", 5) << 2 << QStringLiteral("ab...");
        // A text exactly as long as the limit gets no "...".
        QTest::newRow("no cut at the length") << QByteArray("abc") << 3 << QStringLiteral("abc");
    }

    void textShownInMessage()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, longest);
        QFETCH(QString, shown);
        QCOMPARE(Win1252::shownInMessage(text, longest), shown);
    }

    // No byte of the code page stands for a character that turns or hides
    // the rest of a line, so a name read from a file never shows one.
    void noByteShowsAnUnseenCharacter()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        // The byte overload and the QStringView overload must agree on every byte, so both paths
        // are checked by the same list of forbidden ranges.
        const QString shown = Win1252::shownInMessage(all);
        QCOMPARE(Win1252::shownInMessage(QStringView(Win1252::toUnicode(all))), shown);
        for (const QChar c : shown) {
            const char16_t u = c.unicode();
            // Forbidden here: C0 controls, DEL and C1 controls, zero-width and direction marks
            // U+200B to U+200F, separators and embeddings U+2028 to U+202E, isolates U+2066 to
            // U+2069, U+FEFF and U+061C; the failure message names the code point as U+xxxx.
            QVERIFY2(u >= 0x20 && !(u >= 0x7F && u < 0xA0) && !(u >= 0x200B && u <= 0x200F)
                         && !(u >= 0x2028 && u <= 0x202E) && !(u >= 0x2066 && u <= 0x2069) && u != 0xFEFF
                         && u != 0x061C,
                     qPrintable(QStringLiteral("U+%1").arg(int(u), 4, 16, QLatin1Char('0'))));
        }
    }

    // A text of the system (a path) may hold characters the code page cannot:
    // they stay as they are, the rest is shown as a name of a file is.
    void systemTextShownInMessage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QStringLiteral("/home/caf\u00e9/\u20ac.gif")
                               << QStringLiteral("/home/caf\u00e9/\u20ac.gif");
        QTest::newRow("controls, DEL and undefined")
            << QStringLiteral("/x/a\tb\u007f\u0081\u009d.gif") << QStringLiteral("/x/a\\x09b\\x7f\\x81\\x9d.gif");
        QTest::newRow("characters the code page cannot hold, between controls")
            << QStringLiteral("\u4e2d\n\u6587\r") << QStringLiteral("\u4e2d\\x0a\u6587\\x0d");
        // U+0085 and the separators break a line, though no byte of the code
        // page stands for them.
        QTest::newRow("line breaks the code page cannot hold")
            << QStringLiteral("a\u0085b\u2028c\u2029d\u0080") << QStringLiteral("a\\x85b\\u2028c\\u2029d\\x80");
        QTest::newRow("a character outside the basic plane")
            << QString::fromUcs4(U"a\U0001F600\x01") << QString::fromUcs4(U"a\U0001F600\\x01");
        // Characters that turn or hide the rest of the line: a path holding
        // U+202E would read reversed from there on.
        QTest::newRow("bidirectional overrides and embeddings")
            << QStringLiteral("/x/\u202ecod.exe\u202a\u202b\u202c\u202d")
            << QStringLiteral("/x/\\u202ecod.exe\\u202a\\u202b\\u202c\\u202d");
        QTest::newRow("bidirectional isolates and marks")
            << QStringLiteral("a\u2066b\u2067c\u2068d\u2069e\u200ef\u200fg\u061ch")
            << QStringLiteral("a\\u2066b\\u2067c\\u2068d\\u2069e\\u200ef\\u200fg\\u061ch");
        QTest::newRow("zero-width characters and the byte order mark")
            << QStringLiteral("\ufeffa\u200bb\u200cc\u200dd") << QStringLiteral("\\ufeffa\\u200bb\\u200cc\\u200dd");
        // Their neighbours are shown as they are.
        QTest::newRow("characters next to them")
            << QStringLiteral("\u200a\u2010\u2029\u2065\u206a\u202f\ufefe\ufeff\uff01")
            << QStringLiteral("\u200a\u2010\\u2029\u2065\u206a\u202f\ufefe\\ufeff\uff01");
    }

    void systemTextShownInMessage()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(Win1252::shownInMessage(QStringView(text)), shown);
    }

    void singleText_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("whole") << 9240.0f << "." << QByteArray("9240");
        QTest::newRow("negative") << -15.0f << "." << QByteArray("-15");
        QTest::newRow("half") << 13.5f << "." << QByteArray("13.5");
        QTest::newRow("comma") << 7.5f << "," << QByteArray("7,5");
        // Only ',' changes the written separator; U+066B is not used, and the point is written.
        QTest::newRow("arabic separator") << 13.5f << QStringLiteral("\u066B") << QByteArray("13.5");
        QTest::newRow("below one") << 0.25f << "." << QByteArray("0.25");
        QTest::newRow("zero") << 0.0f << "." << QByteArray("0");
        QTest::newRow("seven digits") << 9239.123f << "." << QByteArray("9239.123");
        // 0.1f is not exactly 0.1, yet the shortest text that reads back to the same float is
        // written, not the longer exact decimal.
        QTest::newRow("float noise") << 0.1f << "." << QByteArray("0.1");
        QTest::newRow("large") << 19005.0f << "." << QByteArray("19005");
        QTest::newRow("whole, comma") << 9240.0f << "," << QByteArray("9240");
        QTest::newRow("seven whole digits") << 1234567.0f << "." << QByteArray("1234567");
        QTest::newRow("eight whole digits") << 12345678.0f << "." << QByteArray("12345678");
        // Large values are written in full digits, never with an exponent.
        QTest::newRow("beyond float digits") << 1e10f << "." << QByteArray("10000000000");
        QTest::newRow("large negative") << -16777216.0f << "." << QByteArray("-16777216");
        // 9999999.5 is not representable as a float: between 2^23 and 2^24 floats step by 1, and
        // the tie rounds to the even 10000000, so the value itself is already 10000000.
        QTest::newRow("rounds to whole") << 9999999.5f << "." << QByteArray("10000000");
    }
    void singleText()
    {
        QFETCH(float, value);
        QFETCH(QString, separator);
        QFETCH(QByteArray, text);
        QCOMPARE(Numbers::singleToText(value, separator.at(0)), text);
        // Reading the written text must give back the exact float, so every row is also a round
        // trip.
        QCOMPARE(Numbers::textToSingle(text).value(), value);
    }

    // Stored numbers are read by a quick path for plain decimals and by the
    // full conversion otherwise: both give the same value, to the last bit,
    // for every text of digits, sign and separator.
    void decimalsReadAsTheFullConversionDoes()
    {
        // A fixed seed keeps the random texts the same on every run, so a failure can be repeated.
        QRandomGenerator random(7);
        const auto reference = [](const QByteArray &text) -> std::optional<double> {
            QByteArray t = text.trimmed();
            t.replace(',', '.');
            int digits = 0;
            int points = 0;
            for (qsizetype i = 0; i < t.size(); ++i) {
                if ((t[i] == '-' || t[i] == '+') && i == 0)
                    continue;
                if (t[i] == '.') {
                    ++points;
                    continue;
                }
                if (t[i] < '0' || t[i] > '9')
                    return std::nullopt;
                ++digits;
            }
            bool ok = false;
            const double v = t.toDouble(&ok);
            if (digits == 0 || points > 1 || !ok)
                return std::nullopt;
            return v;
        };
        // Hand-picked edges: signed zeros, a bare separator on either side, two separators, digit
        // counts at and past double precision, exponent and padded or '+' forms.
        QList<QByteArray> texts{"0", "-0", "-0.0", "1.", ".5", "-.5", "0,1", "1.2.3", "-", ".", "", "999999999999999",
                                "9999999999999999", "0.000000000000001", "123456789012.345", "1e5", " 7.5", "+2.5"};
        for (int k = 0; k < 20000; ++k) {
            QByteArray text;
            if (random.bounded(4) == 0)
                text += '-';
            const int length = 1 + random.bounded(17);
            // The index runs from -1 to length, so two of its length + 2 values never match a
            // position and leave the text without a separator.
            const int point = random.bounded(length + 2) - 1;
            for (int i = 0; i < length; ++i)
                text += i == point ? (random.bounded(2) ? '.' : ',') : char('0' + random.bounded(10));
            texts << text;
        }
        for (const QByteArray &text : texts) {
            const std::optional<double> expected = reference(text);
            const std::optional<float> single = Numbers::textToSingle(text);
            // textToSingle must accept exactly the texts the oracle accepts that fit a float;
            // above about 3.4e38 it must refuse.
            QVERIFY2(single.has_value() == (expected.has_value() && std::fabs(*expected) <= 3.4e38), text.constData());
            if (single) {
                // The double result is narrowed to float, so the fast path has to match this
                // double-then-float rounding.
                const float want = float(*expected);
                // A byte compare instead of == tells -0 from 0 and would also tell apart NaN
                // payloads.
                QVERIFY2(std::memcmp(&*single, &want, sizeof want) == 0, text.constData()); // -0 too
            }
        }
    }

    void readersAcceptBothSeparators()
    {
        QCOMPARE(Numbers::textToSingle("7,5").value(), 7.5f);
        QCOMPARE(Numbers::textToSingle("7.5").value(), 7.5f);
        QVERIFY(!Numbers::textToSingle("abc"));
        QVERIFY(!Numbers::textToSingle(""));
        QVERIFY(!Numbers::textToSingle("-"));
        // A sign anywhere but the front makes the text invalid.
        QVERIFY(!Numbers::textToSingle("1-2"));
        QCOMPARE(Numbers::textToSingle("007").value(), 7.0f);
        QCOMPARE(Numbers::textToSingle(" 12 ").value(), 12.0f);
        QCOMPARE(Numbers::textToSingle("+12").value(), 12.0f);
        QVERIFY(std::signbit(Numbers::textToSingle("-0").value()));
        // Sixteen digits exceed float precision; the result must still be the nearest float.
        QCOMPARE(Numbers::textToSingle("1234567890123456").value(), 1234567890123456.0f);
        QCOMPARE(Numbers::textToFlag("True").value(), true);
        QCOMPARE(Numbers::textToFlag("False").value(), false);
        // Flag words are matched without regard to case.
        QCOMPARE(Numbers::textToFlag("true").value(), true);
        QCOMPARE(Numbers::textToFlag("FALSE").value(), false);
        // "-1" reads as true.
        QCOMPARE(Numbers::textToFlag("-1").value(), true);
        QVERIFY(!Numbers::textToFlag("yes"));
        QCOMPARE(Numbers::textToColor("16777215").value(), 16777215);
        QCOMPARE(Numbers::textToColor("-2147483640").value(), -2147483640);
        QVERIFY(!Numbers::textToColor("red"));
        // 40000 fits an int yet is refused, so this reader's range stops below it.
        QVERIFY(!Numbers::textToInteger("40000"));
        QCOMPARE(Numbers::textToLength("5133").value(), 5133);
        // Lengths may not be negative.
        QVERIFY(!Numbers::textToLength("-5"));
    }

    void htmlColor()
    {
        QCOMPARE(HtmlColor(0x00FFFFFF), QByteArray("#FFFFFF"));
        // The integer holds red in its lowest byte: 255 is 0x0000FF and gives #FF0000, and
        // 16711680 (0xFF0000) gives #0000FF.
        QCOMPARE(HtmlColor(255), QByteArray("#FF0000"));
        QCOMPARE(HtmlColor(16711680), QByteArray("#0000FF"));
        QCOMPARE(HtmlColor(8388736), QByteArray("#800080"));
        QCOMPARE(HtmlColor(0), QByteArray("#000000"));
    }

    void freshPageIsTheFreshDesignWindow()
    {
        // A default-constructed page must match the fresh window the program opens with.
        const Page page;
        QCOMPARE(page.windowWidth, 9240.0f);
        QCOMPARE(page.windowHeight, 19005.0f);
        QCOMPARE(page.sectionCount(), 1);
        // Every slot gets the same geometry, though only slot 0 has its box shown, which matches
        // the single section counted.
        for (int i = 0; i < Slots::Count; ++i) {
            const SectionSlot &s = page.slot(i);
            QCOMPARE(s.boxVisible, i == 0);
            QCOMPARE(s.boxLeft, 0.0f);
            QCOMPARE(s.boxWidth, 9240.0f);
            QCOMPARE(s.boxHeight, 1560.0f);
            QCOMPARE(s.button.caption, QByteArray("Section Options"));
            // Paragraphs are numbered from 1 and stacked 375 apart: 390, 765, 1140.
            QCOMPARE(s.paragraph(1).top, 390.0f);
            QCOMPARE(s.paragraph(2).top, 765.0f);
            QCOMPARE(s.paragraph(3).top, 1140.0f);
            QVERIFY(s.paragraph(1).visible && !s.paragraph(2).visible && !s.paragraph(3).visible);
            QCOMPARE(s.paragraph(1).width, 9045.0f);
            QCOMPARE(s.paragraph(1).fontName, QByteArray("Arial"));
            QCOMPARE(s.paragraph(1).fontSize, 9.0f);
            QCOMPARE(s.bar.top, 1530.0f);
            QCOMPARE(s.bar.width, 9060.0f);
            QVERIFY(!s.bar.visible);
            QCOMPARE(s.image.left, 75.0f);
            QCOMPARE(s.image.width, 255.0f);
            QCOMPARE(s.image.height, 375.0f);
            QVERIFY(s.image.visible);
        }
        QCOMPARE(page.settings.currency, QByteArray("\xA3"));
        QCOMPARE(page.settings.linkColor, 0x00FF0000);
    }

    void setCaptionReportsChange()
    {
        Page page;
        // True only when the caption actually changes: the same text a second time reports false.
        QVERIFY(page.setCaption(0, 1, "Hello"));
        QVERIFY(!page.setCaption(0, 1, "Hello"));
        // Slot 102 is refused with false rather than written.
        QVERIFY(!page.setCaption(102, 1, "x"));
    }

    void kinds()
    {
        SectionSlot s;
        // A slot left at its defaults is a design section to the layout engine.
        QCOMPARE(SectionKinds::layoutKind(s), SectionKind::DesignSection);
        // Paragraph 1's caption "TEXTBOX" marks an input field for the page writer.
        s.paragraph(1).caption = "TEXTBOX";
        QCOMPARE(SectionKinds::writerKind(s), SectionKind::UserInputSection);
        // A button caption other than the default "Section Options" (here with spaces around it)
        // makes the slot a shop item for the layout engine.
        s.button.caption = " Section Options ";
        // Shop item to the layout engine, input field to the page writer.
        QCOMPARE(SectionKinds::layoutKind(s), SectionKind::ShopItemSection);
        QCOMPARE(SectionKinds::writerKind(s), SectionKind::UserInputSection);
        s.paragraph(1).caption = "textbox";
        // The mark is case sensitive: "textbox" is no input field, so the writer falls back to a
        // shop item.
        QCOMPARE(SectionKinds::writerKind(s), SectionKind::ShopItemSection);
        s.paragraph(1).caption = "TEXTBOX ";
        // A trailing space also breaks the mark.
        QVERIFY(!SectionKinds::hasInputFieldMark(s));
        s.bar.caption = "Display_Shopping_Cart.gif";
        // With no input-field mark, this bar caption makes the writer treat the slot as the cart.
        QCOMPARE(SectionKinds::writerKind(s), SectionKind::CartSection);
        s.paragraph(1).caption = "<!--html-->\r\n<b>x</b>";
        // A paragraph starting with the "<!--html-->" line wins over the cart caption still on the
        // bar.
        QCOMPARE(SectionKinds::writerKind(s), SectionKind::PlainHtmlSection);
    }

    void namesOfFiles()
    {
        // Names join the slot and paragraph numbers with no separator: slot 12 paragraph 3 gives
        // "123.tmp", slot 1 paragraph 2 gives "12.tmp".
        QCOMPARE(SectionFiles::paragraphFile(12, 3), QStringLiteral("123.tmp"));
        QCOMPARE(SectionFiles::paragraphFile(1, 2), QStringLiteral("12.tmp"));
        QCOMPARE(SectionFiles::linkFile(7), QStringLiteral("url7.tmp"));
        QCOMPARE(SectionFiles::altTextFile(0), QStringLiteral("alt0.tmp"));
        // Every slot number the same way, large and negative ones included.
        for (const int slot : {0, 9, 10, 99, 100, 101, 127, 128, 1000, -1}) {
            const QString number = QString::number(slot);
            for (int n = 0; n <= 4; ++n)
                QCOMPARE(SectionFiles::paragraphFile(slot, n), number + QString::number(n) + QStringLiteral(".tmp"));
            QCOMPARE(SectionFiles::linkFile(slot), QStringLiteral("url") + number + QStringLiteral(".tmp"));
            QCOMPARE(SectionFiles::imageLinkFile(slot), QStringLiteral("img") + number + QStringLiteral(".tmp"));
            QCOMPARE(SectionFiles::anchorFile(slot), QStringLiteral("sid") + number + QStringLiteral(".tmp"));
            QCOMPARE(SectionFiles::altTextFile(slot), QStringLiteral("alt") + number + QStringLiteral(".tmp"));
        }
        // The name's bytes are read as the code page (0xE9 becomes U+00E9), and ".qmt" is
        // appended.
        QCOMPARE(FileNames::pageStoreFile("caf\xe9.html"), QStringLiteral("caf\u00e9.html.qmt"));
        // Refused: empty, "." and "..", either slash, a drive-style colon and control characters.
        for (const char *bad : {"", ".", "..", "a/b", "a\\b", "c:x", "a\x01", "tab\there"})
            QVERIFY2(!FileNames::isSafeName(QByteArray(bad)), bad);
        QVERIFY(FileNames::isSafeName("index.html"));
        // Two dots inside a name are allowed; only a whole name of "." or ".." is refused.
        QVERIFY(FileNames::isSafeName("my page..html"));
    }

    // The one whole-file reader: every byte of a file of any size, also where
    // the file system states no size; a file that cannot be read leaves no
    // bytes and says why.
    void readWholeFiles()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QByteArray large(300001, '\0');
        // A shifted pattern fills 300001 bytes, an odd size past any power-of-two buffer, so a
        // dropped or repeated block changes the result.
        for (qsizetype i = 0; i < large.size(); ++i)
            large[i] = char((i * 7919) >> 3);
        const struct { const char *name; QByteArray bytes; } files[] = {
            {"empty.tmp", QByteArray()}, {"large.tmp", large}, {"caf\u00e9.tmp", QByteArray("\xe9\r\n\0x", 5)}};
        for (const auto &file : files) {
            const QString path = dir.filePath(QString::fromUtf8(file.name));
            QVERIFY(Files::writeAtomic(path, file.bytes));
            // Seeded with other bytes to show readAll replaces the output instead of appending.
            QByteArray read = "left over";
            QVERIFY2(Files::readAll(path, &read), file.name);
            QCOMPARE(read, file.bytes);
            read = "left over";
            // The same read through the QFile::encodeName byte form of the path.
            QVERIFY2(Files::readAll(QFile::encodeName(path), &read), file.name);
            QCOMPARE(read, file.bytes);
        }

        QByteArray status;
        // Files under /proc state a size of 0 but have content, so the reader must read until end
        // of file instead of trusting the size.
        QVERIFY(Files::readAll(QStringLiteral("/proc/self/status"), &status)); // stated size 0
        QVERIFY2(status.startsWith("Name:") && status.endsWith('\n'), status.constData());

        // A missing file and a folder must both fail.
        for (const QString &unreadable : {dir.filePath(QStringLiteral("missing.tmp")), dir.path()}) {
            QByteArray read = "left over";
            QString error;
            QVERIFY2(!Files::readAll(unreadable, &read, &error), qPrintable(unreadable));
            // On failure the output is emptied, not left with the seeded bytes.
            QVERIFY(read.isEmpty());
            QVERIFY(!error.isEmpty());
        }

        // The program's compiled-in data is read by its ":" path.
        initResources();
        QByteArray manual;
        QString error;
        // On failure the error text becomes the test message.
        QVERIFY2(Files::readAll(QStringLiteral(":/data/manual.html"), &manual, &error), qPrintable(error));
        QVERIFY(!manual.isEmpty());
    }

    // What is no regular file is not read by path: a pipe (whose open would
    // wait for a writer), a device, a folder. Each is refused at once, with
    // the one reason, by the read and by the open of a file to read.
    void readsByPathTakeOnlyRegularFiles()
    {
        QTemporaryDir dir;
        const QString pipe = dir.filePath(QStringLiteral("pipe"));
        // mkfifo returns 0 on success; 0600 lets only the owner use the pipe.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        // The check at the end fails with the message that a read waited on the pipe if letGo
        // reports it was released.
        const PipeLetGo letGo(pipe);
        for (const QString &path : {pipe, QStringLiteral("/dev/null"), dir.path()}) {
            QByteArray read = "left over";
            QString error;
            QVERIFY2(!Files::readAll(path, &read, &error), qPrintable(path));
            QVERIFY(read.isEmpty());
            // Each kind of path gets the same error value, Files::NotRegularFile.
            QCOMPARE(error, Files::NotRegularFile);
            QFile file;
            error.clear();
            // openRegular has to leave the QFile closed on refusal.
            QVERIFY(!Files::openRegular(file, path, &error));
            QVERIFY(!file.isOpen());
            QCOMPARE(error, Files::NotRegularFile);
        }
        QVERIFY2(!letGo.released(), "a read waited on the pipe");
    }

    // The version a file is read at tells whether the file on disk is still
    // what was read: a file replaced (even by the same bytes), grown, cut or
    // gone is another version.
    void fileVersions()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("page.qmt"));
        // 2000 copies of the six-byte field give 12000 bytes, whose count must show in
        // version.size.
        const QByteArray bytes = QByteArray("field\x07").repeated(2000);
        QVERIFY(Files::writeAtomic(path, bytes));
        QByteArray read;
        Files::Version version;
        QVERIFY(Files::readAll(path, &read, &version));
        QCOMPARE(read, bytes);
        QCOMPARE(version.size, bytes.size());
        QCOMPARE(Files::versionOf(path), version);
        // A second versionOf must give the same version; looking at a file must not change it.
        QCOMPARE(Files::versionOf(path), version); // looking changes nothing

        // Same bytes and same size, yet the atomic write makes a new file, and the version must
        // differ.
        QVERIFY(Files::writeAtomic(path, bytes)); // replaced by the same bytes
        QVERIFY(Files::versionOf(path) != version);
        // Each change is compared against a fresh read, so only the latest change counts.
        QVERIFY(Files::readAll(path, &read, &version));
        QVERIFY(Files::overwrite(path, bytes + "x")); // written over in place
        QVERIFY(Files::versionOf(path) != version);
        QVERIFY(Files::readAll(path, &read, &version));
        QVERIFY(QFile::resize(path, 10));
        QVERIFY(Files::versionOf(path) != version);
        QVERIFY(QFile::remove(path));
        // A file that is gone has size -1.
        QCOMPARE(Files::versionOf(path).size, -1);
        QVERIFY(!Files::readAll(path, &read, &version));
        // A failed read also sets the version's size to -1.
        QCOMPARE(version.size, -1);
    }

    // A picture's size read ahead from the bytes of a store about to be
    // loaded is what the load would read itself, for those bytes and that
    // name only.
    void picturesReadAhead()
    {
        // A 30 by 12 picture saved as PNG into memory supplies real image bytes.
        QImage image(30, 12, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(image.save(&buffer, "PNG"));
        // The owner is the 7-byte "header\x07", the PNG, a one-byte separator, the PNG again,
        // another separator and "not a picture" (13 bytes), so the offsets are 7, 8 + size and 9 +
        // 2 × size.
        const QByteArray owner = "header\x07" + png + "\x07" + png + "\x07not a picture";
        const QByteArrayView first(owner.constData() + 7, png.size());
        const QByteArrayView second(owner.constData() + 8 + png.size(), png.size());
        const QByteArrayView broken(owner.constData() + 9 + 2 * png.size(), 13);
        // The folder names are arbitrary; nothing is read from disk, since the bytes are passed
        // in.
        const WorkFolder work(QStringLiteral("/r"), QStringLiteral("w.1000"));
        const auto load = [&work](const QByteArray &name, QByteArrayView bytes) {
            SectionPicture picture;
            const bool ok = picture.loadPicture(work, name, bytes);
            // Compares success, width, height and the stored path together.
            return std::tuple(ok, picture.width, picture.height, picture.picturePath);
        };
        const auto expected = load("a.png", first);
        // Width is in twips: 30 pixels times Geometry::TwipsPerPixel.
        QCOMPARE(std::get<1>(expected), 30.0f * Geometry::TwipsPerPixel);
        // Named inside the working folder, wherever that is.
        QCOMPARE(std::get<3>(expected), QStringLiteral("images/a.png"));

        // readAhead is static, so what it keeps outlives these calls and must be forgotten before
        // the test ends.
        SectionPicture::readAhead(work.imagePath("a.png"), owner, first);
        SectionPicture::readAhead(work.imagePath("b.png"), owner, second);
        SectionPicture::readAhead(work.imagePath("c.png"), owner, broken);
        // A load after read-ahead has to match the one before it, both times.
        QCOMPARE(load("a.png", first), expected);
        QCOMPARE(load("a.png", first), expected); // and again, read anew
        // Other bytes of the same length, and the same bytes under another name.
        QCOMPARE(load("a.png", second), expected);
        QCOMPARE(load("c.png", QByteArrayView(png)), std::tuple(true, std::get<1>(expected), std::get<2>(expected), QStringLiteral("images/c.png")));
        // "c.png" was read ahead from the broken bytes, and loading them still fails.
        QCOMPARE(std::get<0>(load("c.png", broken)), false);
        // Bytes outside the owner, or an owner without bytes of its own, are not kept.
        const QByteArray raw = QByteArray::fromRawData(owner.constData(), owner.size());
        SectionPicture::readAhead(work.imagePath("a.png"), raw, first);
        // Here the view lies outside png, the array given as owner.
        SectionPicture::readAhead(work.imagePath("a.png"), png, first);
        QCOMPARE(load("a.png", first), expected);
        // Clears the static read-ahead so later tests see none of it.
        SectionPicture::forgetReadAhead();
    }

    // Bytes given in pieces are compared as if joined: a difference in any
    // piece, at a piece's edge or in the length, is found.
    void holdsComparesPiecesAsJoined()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QByteArray large(70000, '\0');
        for (qsizetype i = 0; i < large.size(); ++i)
            large[i] = char((i * 7919) >> 5);
        const QString path = dir.filePath(QStringLiteral("store.qmt"));
        QVERIFY(Files::writeAtomic(path, large));

        const QByteArrayView all(large);
        QVERIFY(Files::holds(path, QList<QByteArrayView>{all}));
        // Pieces split at 10 and 5010 with an empty piece between must still match.
        QVERIFY(Files::holds(path, QList<QByteArrayView>{all.first(10), QByteArrayView(), all.sliced(10, 5000),
                                                         all.sliced(5010)}));
        // Skipping byte 10 gives the right bytes at the wrong places, and the test shows the
        // comparison catches it.
        QVERIFY(!Files::holds(path, QList<QByteArrayView>{all.first(10), all.sliced(11)}));
        QVERIFY(!Files::holds(path, QList<QByteArrayView>{all, QByteArrayView("x")}));
        // An empty list does not match a file that has bytes.
        QVERIFY(!Files::holds(path, QList<QByteArrayView>{}));
        // Flipping one low bit at the first byte, either side of the piece edge at 5000, and the
        // last byte must fail in both the split and single-view forms.
        for (const qsizetype at : {qsizetype(0), qsizetype(4999), qsizetype(5000), large.size() - 1}) {
            QByteArray other = large;
            other[at] = char(other[at] ^ 1);
            const QByteArrayView view(other);
            QVERIFY2(!Files::holds(path, QList<QByteArrayView>{view.first(5000), view.sliced(5000)}),
                     QByteArray::number(at).constData());
            QVERIFY2(!Files::holds(path, view), QByteArray::number(at).constData());
        }
        // The same questions asked with the bytes in one piece, read past
        // the first 256 KiB piece too.
        QVERIFY(Files::holds(path, all));
        QVERIFY(!Files::holds(path, all.first(all.size() - 1)));
        QVERIFY(!Files::holds(path, large + 'x'));
        // 300 × 1024 = 307200 bytes exceeds 262144, so the flipped last byte lies in the second
        // read piece.
        QByteArray huge(300 * 1024, 'q');
        const QString hugePath = dir.filePath(QStringLiteral("huge.qmt"));
        QVERIFY(Files::writeAtomic(hugePath, huge));
        QVERIFY(Files::holds(hugePath, huge));
        huge[huge.size() - 1] = 'r';
        QVERIFY(!Files::holds(hugePath, huge));
        // A missing file fails even against an empty list.
        QVERIFY(!Files::holds(dir.filePath(QStringLiteral("missing.qmt")), QList<QByteArrayView>{}));

        const QString empty = dir.filePath(QStringLiteral("empty.qmt"));
        QVERIFY(Files::writeAtomic(empty, QByteArray()));
        // An empty file matches an empty list, a list of one empty piece and an empty view, but
        // nothing with a byte.
        QVERIFY(Files::holds(empty, QList<QByteArrayView>{}));
        QVERIFY(Files::holds(empty, QList<QByteArrayView>{QByteArrayView()}));
        QVERIFY(!Files::holds(empty, QList<QByteArrayView>{QByteArrayView("a")}));
        QVERIFY(Files::holds(empty, QByteArrayView()));
        QVERIFY(!Files::holds(empty, QByteArrayView("a")));
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, without a GUI application.
QTEST_GUILESS_MAIN(TestModel)
#include "test_model.moc"
