/*
 * Tests the shop-item filters, the items-file tokenizer, price parser and record reader, and the
 * export and import runs of ShopItemsRun, all in process. Each run gets a FakeSite passed as both
 * of its first two arguments. The tests then read back what the site recorded: the page stores in
 * stores, the page held in shown and its index, a log of page switches and progress lines, and
 * counters of saves and modified marks. initTestCase sets a German default locale before every
 * other test, and later tests build their expected bytes on top of the filter and price rules
 * checked earlier.
 */
#include "fakesite.h"
#include "model/shopitemfilters.h"
#include "model/files.h"
#include "shopitems/shopitemsfile.h"
#include "shopitems/shopitemsrun.h"
#include "support/unreadablefile.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

using Items = std::vector<std::array<QByteArray, 3>>;

class TestShopItems : public QObject
{
    Q_OBJECT

    static QByteArray fileBytes(const QString &path)
    {
        QByteArray b;
        Files::readAll(path, &b);
        return b;
    }

private Q_SLOTS:
    // German writes 12,50, so any price formatted through the default locale would show a comma
    // and fail the byte comparisons of the tests that follow.
    void initTestCase()
    {
        // Prices never follow the locale's decimal separator.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    void filters_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QByteArray>("description");
        QTest::addColumn<QByteArray>("price");
        // Each row gives one input and what the code, description and price filters make of it.
        QTest::newRow("plain") << QByteArray("Ab9") << QByteArray("Ab9") << QByteArray("Ab9") << QByteArray("9");
        // The code keeps only letters and digits, so " a-1 " becomes "a1"; the price keeps only
        // the digit 1; the description is unchanged.
        QTest::newRow("blanks and dash") << QByteArray(" a-1 ") << QByteArray("a1") << QByteArray(" a-1 ")
                                         << QByteArray("1");
        // These 13 characters are dropped by every filter, so each result is empty.
        QTest::newRow("all 13 removed") << QByteArray(":\\<>,;#'[]{}\"") << QByteArray() << QByteArray()
                                        << QByteArray();
        // The description keeps this punctuation, while the code keeps only x and y, and the price
        // nothing.
        QTest::newRow("kept punctuation") << QByteArray("x!?&()*+-/=@_~y") << QByteArray("xy")
                                          << QByteArray("x!?&()*+-/=@_~y") << QByteArray("");
        // Bytes above 0x7F and the blank are dropped from the code but kept in the description.
        QTest::newRow("high bytes") << QByteArray("caf\xe9 \x80") << QByteArray("caf")
                                    << QByteArray("caf\xe9 \x80") << QByteArray();
        // The price keeps digits, the point and the percent sign, giving "12.50%3". The
        // description drops only the comma, giving "$12.50 % 3", and the code keeps the digits
        // "12503".
        QTest::newRow("price chars") << QByteArray("$12.50 %, 3") << QByteArray("12503")
                                     << QByteArray("$12.50 % 3") << QByteArray("12.50%3");
        QTest::newRow("line break kept in description") << QByteArray("a\r\nb") << QByteArray("ab")
                                                        << QByteArray("a\r\nb") << QByteArray();
    }
    // The QString overloads are checked too; fromLatin1 maps each byte to one character, so both
    // overloads see the same input.
    void filters()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, code);
        QFETCH(QByteArray, description);
        QFETCH(QByteArray, price);
        QCOMPARE(ShopItemFilters::code(input), code);
        QCOMPARE(ShopItemFilters::description(input), description);
        QCOMPARE(ShopItemFilters::price(input), price);
        // The editor's text goes through the same rules.
        const QString text = QString::fromLatin1(input);
        QCOMPARE(ShopItemFilters::code(text), QString::fromLatin1(code));
        QCOMPARE(ShopItemFilters::description(text), QString::fromLatin1(description));
        QCOMPARE(ShopItemFilters::price(text), QString::fromLatin1(price));
    }

    void filtersDropNonAsciiLettersFromCodes()
    {
        // é counts as a letter and U+0661 as a digit for QChar, yet both are dropped along with
        // the blank, leaving "A1".
        QCOMPARE(ShopItemFilters::code(QStringLiteral("\u00e9A\u0661 1")), QStringLiteral("A1"));
    }

    void exportOfTheExampleItems()
    {
        QTemporaryDir dir;
        FakeSite site(dir.path());
        site.addPage("index.html", shopPage({{"A1", "Red hat", "5"}, {"", "blank code", "3"}, {"B2", "x", "10%"}}));
        site.showPage(0, nullptr);
        const QString out = dir.filePath("items.txt");
        // The site serves as both arguments. The blank-code item and the "10%" item are not
        // exported, so the count is 1, and the message has no trailing line break.
        const ShopItemsOutcome r = ShopItemsRun::exportItems(site, site, out);
        QVERIFY(!r.failed);
        QCOMPARE(r.count, 1);
        QCOMPARE(fileBytes(out), QByteArray("\"A1\",\"Red hat\",5\r\n"));
        QCOMPARE(r.message, QStringLiteral("1 shop items were found in this Quillmarket file.\r\n"
                                           "These items have been exported to ") + out);
    }

    void exportOfASiteToExactBytes()
    {
        QTemporaryDir dir;
        FakeSite site(dir.path());
        // D4's comma sits inside its description and price. B2's "10%" keeps it out of the export,
        // so the three items counted are A1, D4 and C3.
        Page first = shopPage({{"A1", "Red hat", "5"}, {"D4", "Old, price", "7,5"}, {"B2", "x", "10%"}});
        // A design section holding a shop item's texts is no shop item.
        first.slot(3).paragraph(1).caption = "Z9";
        first.slot(3).paragraph(3).caption = "1";
        Page second = shopPage({{"C3", "Caf\xe9 cup", "12.50"}});
        // Beyond the first hidden box nothing counts.
        second.slot(3) = shopPage({{"E5", "hidden", "1"}}).slot(0);
        // about.html has no shop items, yet it is still visited and counted in the progress.
        site.addPage("about.html", shopPage({}));
        site.addPage("caf\xe9.html", first);
        site.addPage("index.html", second);
        site.showPage(2, nullptr);
        // The log is cleared after setup so that only the run's own entries are compared.
        site.log.clear();

        const QString out = dir.filePath("items.csv");
        const ShopItemsOutcome r = ShopItemsRun::exportItems(site, site, out);
        QVERIFY(!r.failed);
        QCOMPARE(r.count, 3);
        QCOMPARE(fileBytes(out), fileBytes(QStringLiteral(QM_TEST_DATA "/extras/export.txt")));
        // Every page visited in list order, the page shown before shown again.
        QCOMPARE(site.log, QStringList({"begin", "show 0", "Exporting shop items on about.html ....", "33.33",
                                        "show 1", QStringLiteral("Exporting shop items on caf\u00e9.html ...."),
                                        "66.67", "show 2", "Exporting shop items on index.html ....", "100.00",
                                        "show 2", "end"}));
        QCOMPARE(site.saves, 1); // the page shown, before the run
        // An export never marks the site modified.
        QCOMPARE(site.modifiedMarks, 0);
    }

    // Nothing to write: a file the user agreed to replace keeps its bytes
    // (the message says it was left as it was), and where there was none,
    // none is made.
    void exportWithoutItemsWritesNothing_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("over an existing file") << true;
        QTest::newRow("no file there") << false;
    }
    void exportWithoutItemsWritesNothing()
    {
        QFETCH(bool, existing);
        QTemporaryDir dir;
        FakeSite site(dir.path());
        site.addPage("index.html", shopPage({{"", "no code", "1"}, {"P1", "percent", "5%"}}));
        site.showPage(0, nullptr);
        const QString out = dir.filePath("old.txt");
        const QByteArray old("\"Z9\",\"kept\",1\r\n");
        if (existing)
            QVERIFY(Files::writeAtomic(out, old));
        const ShopItemsOutcome r = ShopItemsRun::exportItems(site, site, out);
        QVERIFY(!r.failed);
        QCOMPARE(r.count, 0);
        // The message is compared word for word, its wording included.
        QString message = QStringLiteral("There were no shop items with found in this Quillmarket file.");
        if (existing)
            message += QStringLiteral("\r\n") + out + QStringLiteral(" was left as it was.");
        QCOMPARE(r.message, message);
        QCOMPARE(QFile::exists(out), existing);
        if (existing)
            QCOMPARE(fileBytes(out), old);
        // Hidden and system files are listed as well, so any file other than old.txt left in the
        // folder fails the test.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 existing ? QStringList{"old.txt"} : QStringList());
    }

    void exportFailures()
    {
        QTemporaryDir dir;
        FakeSite site(dir.path());
        site.addPage("a.html", shopPage({{"A1", "x", "1"}}));
        site.addPage("b.html", shopPage({{"B1", "y", "2"}}));
        site.showPage(0, nullptr);
        // A folder that does not exist: the failure's own text, nothing reported as done.
        ShopItemsOutcome r = ShopItemsRun::exportItems(site, site, dir.filePath("missing/items.txt"));
        QVERIFY(r.failed);
        QVERIFY(!r.message.isEmpty());
        QVERIFY(!r.message.contains("exported"));
        // Even a failed run logs "end", matching the "begin" it logged first.
        QCOMPARE(site.log.last(), QStringLiteral("end"));

        // A page that cannot be loaded ends the run on the page reached.
        site.log.clear();
        // Loading page 1 now fails, and its error text "load failed" becomes the outcome's message
        // unchanged.
        site.failLoadAt = 1;
        r = ShopItemsRun::exportItems(site, site, dir.filePath("items.txt"));
        QVERIFY(r.failed);
        QCOMPARE(r.message, QStringLiteral("load failed"));
        QCOMPARE(site.log.last(), QStringLiteral("end"));
        // The items gathered from page 0 are not written when a later page fails.
        QVERIFY(!QFile::exists(dir.filePath("items.txt")));
    }

    void tokenizer_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("values"); // "!" marks Malformed
        QTest::newRow("record") << QByteArray("\"A1\",\"Red hat\",5\r\n") << QStringList{"A1", "Red hat", "5"};
        // Blanks around values are trimmed, but the blank inside "c d" stays, and "" yields an
        // empty value.
        QTest::newRow("quoted comma and blanks") << QByteArray("  \"a, b\" , c d  ,\"\"\n")
                                                 << QStringList{"a, b", "c d", ""};
        // A lone CR, a lone LF and CRLF each end a value, just as a comma does.
        QTest::newRow("line ends separate") << QByteArray("x\ry\nz\r\n") << QStringList{"x", "y", "z"};
        // Text between a closing quote and the next comma is dropped.
        QTest::newRow("stray text after quote") << QByteArray("\"a\"junk,b") << QStringList{"a", "b"};
        QTest::newRow("quoted line break") << QByteArray("\"a\r\nb\",c") << QStringList{"a\r\nb", "c"};
        // The comma before the line end leaves an empty value there.
        QTest::newRow("empty before line end") << QByteArray("a,\r\nb") << QStringList{"a", "", "b"};
        QTest::newRow("unclosed quote") << QByteArray("a,\"open") << QStringList{"a", "!"};
        // Blanks alone give End at once, with no values.
        QTest::newRow("nothing") << QByteArray("   ") << QStringList{};
    }
    void tokenizer()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, values);
        ShopItemsFile::Tokenizer t(bytes);
        QStringList got;
        QByteArray v;
        // Reading stops at End or at the first Malformed, so "!" can only be the last entry.
        for (;;) {
            const auto status = t.next(&v);
            if (status == ShopItemsFile::Tokenizer::End)
                break;
            if (status == ShopItemsFile::Tokenizer::Malformed) {
                got << "!";
                break;
            }
            got << QString::fromLatin1(v);
        }
        QCOMPARE(got, values);
    }

    void price_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("isPrice");
        QTest::addColumn<QByteArray>("price");
        // Numbers get two decimals.
        QTest::newRow("whole") << QByteArray("5") << true << QByteArray("5.00");
        QTest::newRow("one decimal") << QByteArray("12.5") << true << QByteArray("12.50");
        // As a double, 1.005 is slightly below 1.005, so formatting the double would give 1.00;
        // 1.01 requires rounding the decimal digits themselves.
        QTest::newRow("rounds half up") << QByteArray("1.005") << true << QByteArray("1.01");
        QTest::newRow("rounds down") << QByteArray("2.344") << true << QByteArray("2.34");
        // Rounding 9.999 carries through the whole part, giving 10.00.
        QTest::newRow("carry") << QByteArray("9.999") << true << QByteArray("10.00");
        QTest::newRow("leading point") << QByteArray(".5") << true << QByteArray("0.50");
        QTest::newRow("leading zeros") << QByteArray("007") << true << QByteArray("7.00");
        QTest::newRow("negative") << QByteArray("-3.1") << true << QByteArray("-3.10");
        // -0.001 rounds to zero, which is written without a sign.
        QTest::newRow("negative zero") << QByteArray("-0.001") << true << QByteArray("0.00");
        QTest::newRow("blanks") << QByteArray(" 4 ") << true << QByteArray("4.00");
        // With 21 whole digits, more than a double holds exactly, rounding .995 up must still
        // carry into the last whole digit, turning 1 into 2.
        QTest::newRow("long") << QByteArray("123456789012345678901.995") << true
                              << QByteArray("123456789012345678902.00");
        // Other texts the shop-item editor lets a user type stay as they are.
        QTest::newRow("empty") << QByteArray("") << true << QByteArray("");
        QTest::newRow("point only") << QByteArray(".") << true << QByteArray(".");
        QTest::newRow("two points") << QByteArray("1.2.3") << true << QByteArray("1.2.3");
        QTest::newRow("percent") << QByteArray("10%") << true << QByteArray("10%");
        // Anything else is no price.
        QTest::newRow("comma") << QByteArray("5,5") << false << QByteArray();
        QTest::newRow("word") << QByteArray("five") << false << QByteArray();
        QTest::newRow("exponent") << QByteArray("1e3") << false << QByteArray();
        QTest::newRow("currency sign") << QByteArray("$5") << false << QByteArray();
    }
    void price()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, isPrice);
        QFETCH(QByteArray, price);
        const auto got = ShopItemsFile::importPrice(value);
        // The value is compared only when one is expected, so no empty optional is dereferenced.
        QCOMPARE(got.has_value(), isPrice);
        if (isPrice)
            QCOMPARE(*got, price);
    }

    void readRecords()
    {
        using ShopItemsFile::Record;
        // Empty lines and lines of blanks are skipped, and unquoted fields work too. The code is
        // filtered without changing its case (" a-1 " becomes "a1"), and "5" becomes "5.00".
        auto r = ShopItemsFile::read("\" a-1 \",\"Blue <hat>; x\",5\r\n\r\n  \r\nB2,plain text,7.25\r\n\r\n");
        QVERIFY(!r.invalid);
        QCOMPARE(r.records, (std::vector<Record>{{"a1", "Blue hat x", "5.00"}, {"B2", "plain text", "7.25"}}));

        // Ends after the description: the records before it are kept.
        r = ShopItemsFile::read("\"A1\",\"x\",1\r\n\"A2\",\"y\"");
        QVERIFY(r.invalid);
        QCOMPARE(r.records, (std::vector<Record>{{"A1", "x", "1.00"}}));

        // A price that is not a number stops the reading there.
        r = ShopItemsFile::read("\"A1\",\"x\",abc\r\n\"A2\",\"y\",2\r\n");
        QVERIFY(r.invalid);
        QVERIFY(r.records.empty());

        r = ShopItemsFile::read("");
        QVERIFY(!r.invalid);
        QVERIFY(r.records.empty());

        // A record exported before its price was typed.
        r = ShopItemsFile::read("\"A1\",\"Red hat\",\r\n\"A2\",\"y\",2\r\n");
        QVERIFY(!r.invalid);
        QCOMPARE(r.records, (std::vector<Record>{{"A1", "Red hat", ""}, {"A2", "y", "2.00"}}));
    }

    void importOfTheExampleRecord()
    {
        QTemporaryDir dir;
        FakeSite site(dir.path());
        // The filtered code "a1" matches only the item coded "a1", not the one coded "A1".
        site.addPage("index.html", shopPage({{"a1", "Old", "1"}, {"A1", "Other case", "2"}}));
        site.showPage(0, nullptr);
        const QString in = dir.filePath("items.txt");
        QVERIFY(Files::writeAtomic(in, "\" a-1 \",\"Blue <hat>; x\",5\r\n"));
        const ShopItemsOutcome r = ShopItemsRun::importItems(site, site, in);
        QVERIFY(!r.failed);
        QCOMPARE(r.count, 1);
        QVERIFY(r.message.startsWith(QStringLiteral("1 shop items with matching codes were found in ")));
        QCOMPARE(r.message, QStringLiteral("1 shop items with matching codes were found in ") + in
                                + QStringLiteral("\r\nThese items have been imported"));
        // stores[0] is the first page's store as the run left it.
        const Page &stored = site.stores[0];
        QCOMPARE(stored.slot(0).paragraph(2).caption, QByteArray("Blue hat x"));
        QCOMPARE(stored.slot(0).paragraph(3).caption, QByteArray("5.00"));
        // Codes that differ in letter case do not match.
        QCOMPARE(stored.slot(1).paragraph(2).caption, QByteArray("Other case"));
        // The page shown was reloaded from its updated store.
        QCOMPARE(site.shown.slot(0).paragraph(2).caption, QByteArray("Blue hat x"));
        // The whole run gives one modified mark, however many items changed.
        QCOMPARE(site.modifiedMarks, 1);
    }

    // A shop item whose description file cannot be read is not written
    // over: the import stops there and says which file.
    void importStopsAtAnItemFileThatCannotBeRead()
    {
        QTemporaryDir dir;
        FakeSite site(dir.path());
        site.addPage("index.html", shopPage({{"A1", "Old", "1"}}));
        site.showPage(0, nullptr);
        const QString in = dir.filePath("items.csv");
        QVERIFY(Files::writeAtomic(in, "\"A1\",\"New\",2\r\n"));
        // Paragraph 2 of slot 0 is the item's description file in the working folder.
        const QString file = site.work.filePath(SectionFiles::paragraphFile(0, 2));
        // Reads of that file fail with a read error, whose system text "Input/output error" the
        // message must carry.
        UnreadableFile unreadable(UnreadableFile::Fault::ReadError, file);
        const ShopItemsOutcome r = ShopItemsRun::importItems(site, site, in);
        QVERIFY(r.failed);
        QCOMPARE(r.count, 0);
        QCOMPARE(r.message, QDir::toNativeSeparators(file) + QStringLiteral(" could not be read: Input/output error"));
        // Nothing was imported, so the site is not marked modified.
        QCOMPARE(site.modifiedMarks, 0);
    }

    void importAppliesEveryMatchingRecord()
    {
        QTemporaryDir dir;
        FakeSite site(dir.path());
        site.addPage("a.html", shopPage({{"X1", "one", "1"}, {"", "blank", "2"}, {"P5", "pct", "10%"}}));
        site.addPage("b.html", shopPage({{"X1", "same code", "3"}}));
        site.addPage("c.html", shopPage({{"Q9", "untouched", "4"}}));
        site.showPage(1, nullptr);
        const QString in = dir.filePath("items.csv");
        QVERIFY(Files::writeAtomic(in, "\"X1\",\"first\",1\r\n\"\",\"for blank\",9\r\n"
                                       "\"P-5\",\"percent now\",2.5\r\n\"X1\",\"second\",2\r\n"));
        // The log and save count are reset after the setup's showPage, so both reflect only the
        // run.
        site.log.clear();
        site.saves = 0;
        const ShopItemsOutcome r = ShopItemsRun::importItems(site, site, in);
        QVERIFY(!r.failed);
        // Two records for X1 on two pages, and the percentage item.
        QCOMPARE(r.count, 5);
        QCOMPARE(site.stores[0].slot(0).paragraph(2).caption, QByteArray("second"));
        QCOMPARE(site.stores[0].slot(0).paragraph(3).caption, QByteArray("2.00"));
        QCOMPARE(site.stores[0].slot(1).paragraph(2).caption, QByteArray("blank"));
        QCOMPARE(site.stores[0].slot(2).paragraph(2).caption, QByteArray("percent now"));
        QCOMPARE(site.stores[0].slot(2).paragraph(3).caption, QByteArray("2.50"));
        QCOMPARE(site.stores[1].slot(0).paragraph(2).caption, QByteArray("second"));
        QCOMPARE(site.stores[2].slot(0).paragraph(2).caption, QByteArray("untouched"));
        // One save before the run and one per match.
        QCOMPARE(site.saves, 1 + 5);
        QCOMPARE(site.log.first(), QStringLiteral("begin"));
        // c.html has no matching item, yet it is visited all the same.
        QVERIFY(site.log.contains(QStringLiteral("Importing shop items on c.html ....")));
        // Back on the page shown before, reloaded once more at the end.
        QCOMPARE(site.log.mid(site.log.size() - 3), QStringList({"show 1", "end", "show 1"}));
        // The page shown before the run, index 1, is shown again afterwards.
        QCOMPARE(site.shownIndex, 1);
    }

    void importOfATruncatedFile()
    {
        QTemporaryDir dir;
        FakeSite site(dir.path());
        site.addPage("a.html", shopPage({{"A1", "one", "1"}, {"A2", "two", "2"}}));
        site.addPage("b.html", shopPage({{"A1", "other page", "3"}}));
        site.showPage(1, nullptr);
        const QString in = dir.filePath("items.txt");
        // The second record stops after its description, so the file is invalid from that point
        // on.
        QVERIFY(Files::writeAtomic(in, "\"A1\",\"new one\",10\r\n\"A2\",\"new two\""));
        const ShopItemsOutcome r = ShopItemsRun::importItems(site, site, in);
        QVERIFY(r.failed);
        QCOMPARE(r.message, QStringLiteral("Invalid data format."));
        // Only the first item was updated before the invalid record ended the run.
        QCOMPARE(r.count, 1);
        // The first item got its record and was saved; no other item was examined.
        QCOMPARE(site.stores[0].slot(0).paragraph(2).caption, QByteArray("new one"));
        QCOMPARE(site.stores[0].slot(1).paragraph(2).caption, QByteArray("two"));
        QCOMPARE(site.stores[1].slot(0).paragraph(2).caption, QByteArray("other page"));
        // The page reached is loaded again from its updated store.
        QCOMPARE(site.log.mid(site.log.size() - 2), QStringList({"end", "show 0"}));
        // The run ends on a.html at index 0, not on b.html, which was shown before it.
        QCOMPARE(site.shownIndex, 0);
        QCOMPARE(site.shown.slot(0).paragraph(2).caption, QByteArray("new one"));
    }

    void importOfANonNumberPrice()
    {
        QTemporaryDir dir;
        FakeSite site(dir.path());
        site.addPage("a.html", shopPage({{"A1", "one", "1"}}));
        site.showPage(0, nullptr);
        const QString in = dir.filePath("items.txt");
        // Both records have the code A1; the valid first one is applied before the second, whose
        // price is no number, stops the run.
        QVERIFY(Files::writeAtomic(in, "\"A1\",\"new\",12\r\n\"A1\",\"bad\",twelve\r\n"));
        const ShopItemsOutcome r = ShopItemsRun::importItems(site, site, in);
        QVERIFY(r.failed);
        QCOMPARE(r.message, QStringLiteral("Invalid data format."));
        QCOMPARE(site.stores[0].slot(0).paragraph(2).caption, QByteArray("new"));
        QCOMPARE(site.stores[0].slot(0).paragraph(3).caption, QByteArray("12.00"));
    }

    void importWithoutMatchesOrFile()
    {
        QTemporaryDir dir;
        FakeSite site(dir.path());
        // The only page has no shop items, so there is nothing to match.
        site.addPage("a.html", shopPage({}));
        site.showPage(0, nullptr);
        // No shop items: the file is never opened, even when it does not exist.
        const QString missing = dir.filePath("missing.txt");
        ShopItemsOutcome r = ShopItemsRun::importItems(site, site, missing);
        QVERIFY(!r.failed);
        QCOMPARE(r.message, QStringLiteral("There were no shop items with matching codes found in ") + missing
                                + QStringLiteral("\r\nNo data has been imported"));

        // With a shop item, a missing file is a failure with its own text.
        site.addPage("b.html", shopPage({{"A1", "x", "1"}}));
        r = ShopItemsRun::importItems(site, site, missing);
        QVERIFY(r.failed);
        QVERIFY(!r.message.isEmpty());
        // The message is the open failure's own text, not the format message.
        QVERIFY(r.message != QStringLiteral("Invalid data format."));
    }

    // An items file saved as UTF-8 files the same Windows-1252 texts as one
    // saved as Windows-1252; every other file is read byte for byte.
    void importReadsUtf8AndWindows1252Files_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("description");
        QTest::addColumn<QByteArray>("price");
        // Windows-1252 bytes, 0x80 included, pass through unchanged.
        QTest::newRow("windows-1252 with accents")
            << QByteArray("\"C1\",\"Cr\xE8me br\xFBl\xE9" "e tart \x80\",4.5\r\n")
            << QByteArray("Cr\xE8me br\xFBl\xE9" "e tart \x80") << QByteArray("4.50");
        // UTF-8 text is converted to the matching Windows-1252 bytes.
        QTest::newRow("utf-8 with accents")
            << QStringLiteral("\"C1\",\"Cr\u00E8me br\u00FBl\u00E9" "e tart \u20AC\",4.5\r\n").toUtf8()
            << QByteArray("Cr\xE8me br\xFBl\xE9" "e tart \x80") << QByteArray("4.50");
        // Characters Windows-1252 lacks become "?", and the filter then drops the apostrophe, the
        // semicolon and the angle brackets.
        QTest::newRow("utf-8 with characters windows-1252 lacks, then filtered")
            << QStringLiteral("\"C1\",\"\u03A9mega \u2192 \u6F22; Zo\u00EB's <tart>\",2\n").toUtf8()
            << QByteArray("?mega ? ? Zo\xEBs tart") << QByteArray("2.00");
        // The byte-order mark is dropped and does not reach the description.
        QTest::newRow("utf-8 with a byte-order mark")
            << QByteArray("\xEF\xBB\xBF") + QStringLiteral("\"C1\",\"Cr\u00E8me\",1\r\n").toUtf8()
            << QByteArray("Cr\xE8me") << QByteArray("1.00");
        // Valid UTF-8 up to a Windows-1252 letter further on: all Windows-1252.
        QTest::newRow("utf-8 look-alike with a windows-1252 letter")
            << QByteArray("\"C1\",\"Cr\xC3\xA8me caf\xE9\",3\r\n") << QByteArray("Cr\xC3\xA8me caf\xE9")
            << QByteArray("3.00");
        // A file whose only non-ASCII letter is ß is still read as UTF-8.
        QTest::newRow("utf-8 with only a sharp s") << QStringLiteral("\"C1\",\"Stra\u00DFe\",2\r\n").toUtf8()
                                                   << QByteArray("Stra\xDF" "e") << QByteArray("2.00");
        QTest::newRow("utf-8 without latin letters") << QStringLiteral("\"C1\",\"\u0422\u043E\u0440\u0442\",2\r\n").toUtf8()
                                                     << QByteArray("????") << QByteArray("2.00");
        // Windows-1252 letters whose bytes happen to form UTF-8 ("\u079A"):
        // read as the letters they are.
        QTest::newRow("windows-1252 letters that form utf-8")
            << QByteArray("\"C1\",\"\xDE\x9A and \xC5\x9E\",1\r\n") << QByteArray("\xDE\x9A and \xC5\x9E")
            << QByteArray("1.00");
        // Windows-1252 that spells "caf\u00E9" in UTF-8: nothing tells it
        // from UTF-8 text, and UTF-8 is far likelier.
        QTest::newRow("windows-1252 that spells utf-8") << QByteArray("\"C1\",\"Caf\xC3\xA9\",1\r\n")
                                                        << QByteArray("Caf\xE9") << QByteArray("1.00");
        QTest::newRow("plain ascii") << QByteArray("\"C1\",\"Plain tart\",1.25\r\n") << QByteArray("Plain tart")
                                     << QByteArray("1.25");
    }
    void importReadsUtf8AndWindows1252Files()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, description);
        QFETCH(QByteArray, price);
        QTemporaryDir dir;
        FakeSite site(dir.path());
        site.addPage("a.html", shopPage({{"C1", "Old", "1"}}));
        site.showPage(0, nullptr);
        const QString in = dir.filePath("items.csv");
        QVERIFY(Files::writeAtomic(in, file));
        const ShopItemsOutcome r = ShopItemsRun::importItems(site, site, in);
        // The message is printed if the row fails, which helps tell which decoding went wrong.
        QVERIFY2(!r.failed, qPrintable(r.message));
        QCOMPARE(r.count, 1);
        QCOMPARE(site.stores[0].slot(0).paragraph(2).caption, description);
        QCOMPARE(site.stores[0].slot(0).paragraph(3).caption, price);
        QCOMPARE(site.shown.slot(0).paragraph(2).caption, description);

        // The export writes the texts back as Windows-1252.
        const QString out = dir.filePath("out.csv");
        QVERIFY(!ShopItemsRun::exportItems(site, site, out).failed);
        // The expected export line is built from the row's description and price.
        QCOMPARE(fileBytes(out), "\"C1\",\"" + description + "\"," + price + "\r\n");
        // And that export imports back unchanged.
        const auto stores = site.stores;
        QVERIFY(!ShopItemsRun::importItems(site, site, out).failed);
        QCOMPARE(site.stores, stores);
    }

    void exportThenImportKeepsEveryItem()
    {
        QTemporaryDir dir;
        FakeSite site(dir.path());
        // Prices already in two-decimal form, such as "5.00" and "12.50", must come back as they
        // were.
        site.addPage("a.html", shopPage({{"A1", "Red hat (large)", "5.00"}, {"B2", "Blue & green", "12.50"}}));
        // Prices as the editor files them before and beside a number.
        site.addPage("b.html", shopPage({{"C3", "Caf\xe9 cup", "0.99"}, {"D4", "Not priced yet", ""},
                                         {"E5", "Point", "."}, {"F6", "Odd", "1.2.3"}}));
        site.showPage(0, nullptr);
        const auto before = site.stores;
        const QString path = dir.filePath("items.txt");
        QVERIFY(!ShopItemsRun::exportItems(site, site, path).failed);
        const ShopItemsOutcome r = ShopItemsRun::importItems(site, site, path);
        QVERIFY2(!r.failed, qPrintable(r.message));
        // All six items on both pages match their own exported records.
        QCOMPARE(r.count, 6);
        // Each page store must be identical to its state before the export, prices "", "." and
        // "1.2.3" included.
        for (std::size_t p = 0; p < before.size(); ++p)
            QCOMPARE(site.stores[p], before[p]);
    }
};

QTEST_GUILESS_MAIN(TestShopItems)
#include "test_shopitems.moc"
