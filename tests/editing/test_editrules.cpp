/*
 * Table-driven QtTest cases pin down the fixed rules of in-place editing in EditRules. These cover
 * which editor opens for a paragraph, the font-size code list, per-paragraph filtering of
 * shop-item input, how prices are filed, and the paragraph-file text encoding with its length
 * measure. They also cover which characters cannot be stored and how many e-mail fields a page
 * holds. Most rules have a _data slot that builds rows, and a slot of the same name that fetches
 * one row with QFETCH, builds a SectionSlot or Page, and compares what EditRules returns. A few
 * slots check fixed cases directly, without a table.
 */
#include "editing/editrules.h"
#include "model/page.h"

#include <QtTest>

// The fixed rules of in-place editing, as tables.
class TestEditRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows expect exactly two cases to override alignment. An upper-case "TEXTBOX" or "OPTION
    // BUTTON" caption in paragraph 1 opens Intypes when paragraph 1 itself is opened. A "CHECKBOX"
    // or "SUBMIT BUTTON" caption opens Booly when paragraph 3 is opened. Every other case picks by
    // the opened paragraph's alignment: 0 gives St, 1 gives Strit, 2 gives Stcen.
    void chooseEditor_data()
    {
        QTest::addColumn<QByteArray>("kind");     // paragraph 1's caption
        QTest::addColumn<int>("alignment");       // of the paragraph opened
        QTest::addColumn<int>("paragraph");
        QTest::addColumn<int>("editor");
        // The editor column holds EditorKind as plain int, so every row and the comparison in
        // chooseEditor use the same int values.
        const int st = int(EditorKind::St), strit = int(EditorKind::Strit), stcen = int(EditorKind::Stcen);
        const int intypes = int(EditorKind::Intypes), booly = int(EditorKind::Booly);
        QTest::newRow("plain left") << QByteArray("Hello") << 0 << 1 << st;
        QTest::newRow("right") << QByteArray("Hello") << 1 << 2 << strit;
        QTest::newRow("centre") << QByteArray("Hello") << 2 << 3 << stcen;
        QTest::newRow("TEXTBOX kind") << QByteArray("TEXTBOX") << 0 << 1 << intypes;
        // The caption match is exact: a lower-case word and a trailing blank both fall back to a
        // text editor.
        QTest::newRow("lower case is text") << QByteArray("textbox") << 0 << 1 << st;
        QTest::newRow("trailing blank is text") << QByteArray("TEXTBOX ") << 0 << 1 << st;
        QTest::newRow("prompt is text") << QByteArray("E-MAIL") << 0 << 2 << st;
        QTest::newRow("CHECKBOX flag") << QByteArray("CHECKBOX") << 0 << 3 << booly;
        QTest::newRow("SUBMIT BUTTON flag") << QByteArray("SUBMIT BUTTON") << 0 << 3 << booly;
        // "OPTION BUTTON" only picks a list editor for paragraph 1; at paragraph 3 it is no flag,
        // so alignment decides, as the centred row after it shows.
        QTest::newRow("radio group is text") << QByteArray("OPTION BUTTON") << 0 << 3 << st;
        QTest::newRow("radio group centred") << QByteArray("OPTION BUTTON") << 2 << 3 << stcen;
        QTest::newRow("OPTION BUTTON kind") << QByteArray("OPTION BUTTON") << 0 << 1 << intypes;
    }
    void chooseEditor()
    {
        QFETCH(QByteArray, kind);
        QFETCH(int, alignment);
        QFETCH(int, paragraph);
        QFETCH(int, editor);
        SectionSlot slot;
        slot.paragraph(1).caption = kind;
        // Alignment goes on the opened paragraph, not paragraph 1. When paragraph is 1, this line
        // and the one above set the same paragraph.
        slot.paragraph(paragraph).alignment = qint16(alignment);
        QCOMPARE(int(EditRules::chooseEditor(slot, paragraph)), editor);
    }

    void shopItemCodeOpensListsToo()
    {
        // The list test looks at paragraph 1's caption only, not at the kind.
        SectionSlot slot;
        // The shop-item mark on the button is set so the test can show it leaves the caption-based
        // choice unchanged for both paragraph 1 and paragraph 3.
        slot.button.caption = Marks::ShopItemCaption;
        slot.paragraph(1).caption = "CHECKBOX";
        QCOMPARE(EditRules::chooseEditor(slot, 1), EditorKind::Intypes);
        QCOMPARE(EditRules::chooseEditor(slot, 3), EditorKind::Booly);
    }

    // The rows expect the code of the smallest listed size at or above the given points. For
    // example, 10 is between 9 (code 2) and 12 (code 3), so it gives "3". A size above 36 has no
    // code and returns the fallback text passed in.
    void sizeListText_data()
    {
        QTest::addColumn<float>("points");
        QTest::addColumn<QString>("text");
        QTest::newRow("7.5") << 7.5f << "1";
        QTest::newRow("6") << 6.0f << "1";
        QTest::newRow("9") << 9.0f << "2";
        QTest::newRow("10") << 10.0f << "3";
        QTest::newRow("13.5") << 13.5f << "4";
        QTest::newRow("14") << 14.0f << "5";
        QTest::newRow("24") << 24.0f << "6";
        QTest::newRow("36") << 36.0f << "7";
        QTest::newRow("48 keeps") << 48.0f << "prev";
    }
    void sizeListText()
    {
        QFETCH(float, points);
        QFETCH(QString, text);
        QCOMPARE(EditRules::sizeListText(points, QStringLiteral("prev")), text);
    }

    void sizeCodes()
    {
        // Index code - 1 holds the point size of code 1 through 7.
        const QList<float> points{7.5f, 9, 12, 13.5f, 18, 24, 36};
        for (int code = 1; code <= 7; ++code) {
            QCOMPARE(EditRules::sizeCodePoints(QString::number(code)), std::optional<float>(points[code - 1]));
            // A size maps back to its own code.
            QCOMPARE(EditRules::sizeListText(points[code - 1], QString()), QString::number(code));
        }
        // Only a bare digit 1 to 7 is a code: a leading blank, a decimal form, an empty string or
        // a letter all give no value.
        for (const char *bad : {"0", "8", "", " 3", "3.0", "x"})
            QVERIFY2(!EditRules::sizeCodePoints(QLatin1String(bad)), bad);
    }

    // The rows expect filtering by paragraph in a shop-item section. The code (1) keeps only ASCII
    // letters and digits, dropping blanks, dashes, line breaks and accented letters. The
    // description (2) drops only the characters in row "description all removed". The price (3)
    // keeps digits, points and percent signs. Outside a shop-item section, or for paragraph 0,
    // nothing is filtered.
    void shopItemFilter_data()
    {
        QTest::addColumn<bool>("shopItem");
        QTest::addColumn<int>("paragraph");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept"); // "=" when nothing is removed
        QTest::newRow("code paste") << true << 1 << "AB-12 x" << "AB12x";
        QTest::newRow("code enter") << true << 1 << "AB\n" << "AB";
        QTest::newRow("code accent") << true << 1 << QStringLiteral("caf\u00e9") << "caf";
        QTest::newRow("code clean") << true << 1 << "Ab12" << "=";
        QTest::newRow("description punctuation")
            << true << 2 << "Red, 'fine' <ink> & 50% $ (a/b)\nmore" << "Red fine ink & 50% $ (a/b)\nmore";
        QTest::newRow("description accent") << true << 2 << QStringLiteral("caf\u00e9") << "=";
        QTest::newRow("description all removed") << true << 2 << ":\\<>,;#'[]{}\"x" << "x";
        QTest::newRow("price currency") << true << 3 << "$12,50" << "1250";
        QTest::newRow("price percent") << true << 3 << "12.5%" << "=";
        QTest::newRow("price dots") << true << 3 << "1.2.3" << "=";
        QTest::newRow("design section") << false << 1 << "AB-12 x, <b>" << "=";
        QTest::newRow("no paragraph") << true << 0 << "AB-12" << "=";
    }
    void shopItemFilter()
    {
        QFETCH(bool, shopItem);
        QFETCH(int, paragraph);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        SectionSlot slot;
        if (shopItem)
            slot.button.caption = Marks::ShopItemCaption;
        const std::optional<QString> filtered = EditRules::filterShopItemInput(slot, paragraph, typed);
        // "=" stands for no value returned, which is how the filter reports that nothing was
        // removed; it never returns the unchanged text.
        if (kept == QLatin1String("="))
            QVERIFY(!filtered);
        else
            QCOMPARE(filtered, std::optional<QString>(kept));
    }

    // The rows expect a plain number to be filed with two decimals and a leading zero, rounding
    // half up at the third decimal ("1.005" gives "1.01"). Text ending in a percent sign, empty
    // text and text that is not a number are filed as typed.
    void priceFileText_data()
    {
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<QByteArray>("filed");
        QTest::newRow("one decimal") << QByteArray("12.5") << QByteArray("12.50");
        QTest::newRow("whole") << QByteArray("7") << QByteArray("7.00");
        QTest::newRow("leading point") << QByteArray(".5") << QByteArray("0.50");
        QTest::newRow("rounded") << QByteArray("1.005") << QByteArray("1.01");
        QTest::newRow("percent") << QByteArray("15%") << QByteArray("15%");
        QTest::newRow("decimal percent") << QByteArray("7.5%") << QByteArray("7.5%");
        QTest::newRow("no digit before percent") << QByteArray(".%") << QByteArray(".%");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("not a number") << QByteArray("1.2.3") << QByteArray("1.2.3");
    }
    void priceFileText()
    {
        QFETCH(QByteArray, typed);
        QFETCH(QByteArray, filed);
        QCOMPARE(EditRules::priceFileText(typed), filed);
    }

    void paragraphTextLineBreaks()
    {
        // Line feeds become CR LF in the file. Text is stored in Windows-1252, so é becomes byte
        // 0xE9 and € byte 0x80, and a character outside that code page becomes a single "?".
        QCOMPARE(EditRules::toParagraphText(QStringLiteral("a\nb")), QByteArray("a\r\nb"));
        QCOMPARE(EditRules::toParagraphText(QStringLiteral("caf\u00e9 \u20ac \u4e2d")), QByteArray("caf\xe9 \x80 ?"));
        // The reverse step turns CR LF back into a line feed and reads byte 0xE9 as é.
        QCOMPARE(EditRules::fromParagraphText("a\r\nb\xe9"), QStringLiteral("a\nb\u00e9"));
    }

    // The typing limit's measure: the length in the paragraph file.
    void fileLength_data()
    {
        // Each line break, whether LF, a lone CR, CR LF, or the paragraph or line separator,
        // counts 2. Any other character counts 1, including one stored as "?", and a surrogate
        // pair counts 1 as a whole. fitToRoom keeps the longest prefix within room without
        // splitting a CR LF or a pair. For example, "a\nb" has length 4, and room 3 keeps "a\n" (1
        // + 2).
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("room");   // given to fitToRoom
        QTest::addColumn<QString>("fits");
        QTest::newRow("empty") << "" << 0 << 0 << "";
        QTest::newRow("characters") << "abc" << 3 << 2 << "ab";
        QTest::newRow("LF is CR LF") << "a\nb" << 4 << 3 << "a\n";
        QTest::newRow("CR LF is one break") << "a\r\nb" << 4 << 4 << "a\r\nb";
        QTest::newRow("lone CR") << "a\rb" << 4 << 2 << "a";
        QTest::newRow("break not cut in two") << "a\r\nb" << 4 << 2 << "a";
        QTest::newRow("paragraph separator") << QStringLiteral("a\u2029b") << 4 << 3 << QStringLiteral("a\u2029");
        QTest::newRow("line separator") << QStringLiteral("a\u2028b") << 4 << 4 << QStringLiteral("a\u2028b");
        QTest::newRow("two breaks") << "\n\n" << 4 << 3 << "\n";
        QTest::newRow("one ? for a character Windows-1252 lacks") << QStringLiteral("\u6F22\u20AC") << 2 << 1
                                                                  << QStringLiteral("\u6F22");
        QTest::newRow("one ? for a surrogate pair") << QStringLiteral("x\U0001F35E") << 2 << 1 << "x";
        QTest::newRow("surrogate pair whole") << QStringLiteral("\U0001F35Ey") << 2 << 1 << QStringLiteral("\U0001F35E");
        // A negative room keeps nothing rather than failing.
        QTest::newRow("no room") << "abc" << 3 << -4 << "";
    }
    void fileLength()
    {
        QFETCH(QString, text);
        QFETCH(int, length);
        QFETCH(int, room);
        QFETCH(QString, fits);
        QCOMPARE(EditRules::fileLength(text), qsizetype(length));
        // The editor's separators stand for line breaks (its selections hold them).
        QString asTyped = text;
        asTyped.replace(QChar::ParagraphSeparator, QLatin1Char('\n')).replace(QChar::LineSeparator, QLatin1Char('\n'));
        // The length measure must match the byte size toParagraphText actually produces, so the
        // typing limit agrees with what is written to the file.
        QCOMPARE(EditRules::fileLength(text), EditRules::toParagraphText(asTyped).size());
        QCOMPARE(EditRules::fitToRoom(text, room), fits);
    }

    // Where a text holds characters Windows-1252 cannot hold.
    void unstorableCharacters_data()
    {
        using Spans = QList<std::pair<qsizetype, qsizetype>>;
        // Spans are (start, length) in UTF-16 units of the text. In "typed text", Ω sits at 0, the
        // arrow at 6 and 漢 at 8. A surrogate pair is one span of length 2, and a lone surrogate a
        // span of 1.
        QTest::addColumn<QString>("text");
        QTest::addColumn<Spans>("spans");
        QTest::newRow("plain") << "Hello?" << Spans{};
        QTest::newRow("Windows-1252's own") << QStringLiteral("caf\u00E9 \u20AC\u2014\u0178\u0081\n") << Spans{};
        QTest::newRow("typed text") << QStringLiteral("\u03A9mega \u2192 \u6F22") << Spans{{0, 1}, {6, 1}, {8, 1}};
        QTest::newRow("surrogate pair") << QStringLiteral("a\U0001F35Eb\u0416") << Spans{{1, 2}, {4, 1}};
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + "x" << Spans{{0, 1}};
        // Both separators count as line breaks, which the file can hold, so they are not reported.
        QTest::newRow("separators are line breaks") << QStringLiteral("a\u2029b\u2028") << Spans{};
    }
    void unstorableCharacters()
    {
        using Spans = QList<std::pair<qsizetype, qsizetype>>;
        QFETCH(QString, text);
        QFETCH(Spans, spans);
        QCOMPARE(EditRules::unstorableCharacters(text), spans);
    }

    // The rows expect a walk from slot 0 that counts paragraph 1 captions exactly equal to
    // "E-MAIL" and stops at two. It also stops at the first hidden slot. In "after a gap", slot 1
    // is hidden, so the E-MAIL in slot 2 is never reached and the count is 1.
    void emailCount_data()
    {
        QTest::addColumn<QList<QByteArray>>("kinds"); // paragraph 1 of visible slots 0..n-1
        QTest::addColumn<int>("gapAt");               // a hidden slot, -1 for none
        QTest::addColumn<int>("count");
        QTest::newRow("none") << QList<QByteArray>{"TEXTBOX", "Hello"} << -1 << 0;
        QTest::newRow("one") << QList<QByteArray>{"E-MAIL", "TEXTBOX"} << -1 << 1;
        QTest::newRow("two") << QList<QByteArray>{"E-MAIL", "x", "E-MAIL"} << -1 << 2;
        QTest::newRow("walk stops at two") << QList<QByteArray>{"E-MAIL", "E-MAIL", "E-MAIL"} << -1 << 2;
        QTest::newRow("case matters") << QList<QByteArray>{"E-MAIL", "e-mail", "E-MAIL "} << -1 << 1;
        QTest::newRow("after a gap") << QList<QByteArray>{"E-MAIL", "x", "E-MAIL"} << 1 << 1;
    }
    void emailCount()
    {
        QFETCH(QList<QByteArray>, kinds);
        QFETCH(int, gapAt);
        QFETCH(int, count);
        Page page;
        for (int i = 0; i < kinds.size(); ++i) {
            page.slot(i).boxVisible = i != gapAt;
            page.slot(i).paragraph(1).caption = kinds[i];
        }
        QCOMPARE(EditRules::countEmailFields(page), count);
    }
};

// The rules need no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestEditRules)
#include "test_editrules.moc"
