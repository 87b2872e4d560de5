// Text transforms, link records, font sizes and image sizes of the page output.
#include "model/files.h"
#include "model/paragraph.h"
#include "output/htmlfontsize.h"
#include "output/htmltags.h"
#include "output/imagesize.h"
#include "output/linkrecords.h"
#include "output/texttransforms.h"
#include "support/linkedtext.h"

#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

namespace {
QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray b;
    for (int v : list)
        b.append(char(v));
    return b;
}

// A JFIF file head: SOI, APP0 "JFIF".
QByteArray jfifHead()
{
    return bytes({0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10}) + "JFIF" + bytes({0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
}
QByteArray dqt() { return bytes({0xFF, 0xDB, 0x00, 0x43, 0x00}) + QByteArray(64, char(1)); }
QByteArray frame(int marker, int width, int height, int precision = 8)
{
    return bytes({0xFF, marker, 0x00, 0x11, precision, height >> 8, height & 0xFF, width >> 8, width & 0xFF, 3, 1, 0x22,
                  0, 2, 0x11, 1, 3, 0x11, 1});
}
QByteArray scanAndEnd() { return bytes({0xFF, 0xDA, 0x00, 0x08, 1, 1, 0, 0, 0x3F, 0, 0x12, 0x34, 0xFF, 0xD9}); }
} // namespace

class TestOutputText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void replaceInFile_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("find");
        QTest::addColumn<QByteArray>("replacement");
        QTest::addColumn<QByteArray>("result");
        QTest::newRow("pairs") << QByteArray("aaaa") << QByteArray("aa") << QByteArray("x") << QByteArray("xx");
        QTest::newRow("odd rest") << QByteArray("aaa") << QByteArray("aa") << QByteArray("x") << QByteArray("xa");
        QTest::newRow("never searched again") << QByteArray("a") << QByteArray("a") << QByteArray("aa") << QByteArray("aa");
        QTest::newRow("case ignored") << QByteArray("Eve") << QByteArray("e") << QByteArray("i") << QByteArray("ivi");
        QTest::newRow("accented letters fold") << QByteArray("caf\xC9 caf\xE9") << QByteArray("\xE9") << QByteArray("e")
                                               << QByteArray("cafe cafe");
        QTest::newRow("no occurrence") << QByteArray("abc") << QByteArray("x") << QByteArray("y") << QByteArray("abc");
        QTest::newRow("empty text") << QByteArray() << QByteArray("a") << QByteArray("b") << QByteArray();
        QTest::newRow("bel removed") << QByteArray("a\x07" "b\x07") << QByteArray("\x07") << QByteArray() << QByteArray("ab");
    }
    void replaceInFile()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, find);
        QFETCH(QByteArray, replacement);
        QFETCH(QByteArray, result);
        QCOMPARE(ReplaceInFile(text, find, replacement), result);
    }

    void insertWordLinks_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("words");
        QTest::addColumn<QByteArray>("result");
        const QByteArray open = QByteArray("<a href=\x04" "shop.html\x04>");
        QTest::newRow("capital kept") << QByteArray("Shop now") << QByteArray("shop") << open + "Shop</a> now";
        QTest::newRow("inside a word") << QByteArray("workshop") << QByteArray("shop") << QByteArray("workshop");
        QTest::newRow("plural") << QByteArray("shops") << QByteArray("shop") << QByteArray("shops");
        QTest::newRow("underscore is a word byte") << QByteArray("my_shop") << QByteArray("shop") << QByteArray("my_shop");
        QTest::newRow("full stop after") << QByteArray("shop.") << QByteArray("shop") << open + "shop</a>.";
        QTest::newRow("digit after") << QByteArray("shop1") << QByteArray("shop") << open + "shop</a>1";
        QTest::newRow("brackets") << QByteArray("(shop)") << QByteArray("shop") << "(" + open + "shop</a>)";
        QTest::newRow("twice") << QByteArray("shop shop") << QByteArray("shop") << open + "shop</a> " + open + "shop</a>";
        QTest::newRow("run together") << QByteArray("shopshop") << QByteArray("shop") << "shop" + open + "shop</a>";
        QTest::newRow("several words") << QByteArray("Big summer sale!") << QByteArray("Summer Sale")
                                       << QByteArray("Big <a href=\x04shop.html\x04>summer sale</a>!");
        QTest::newRow("high byte separates") << QByteArray("\xE9shop") << QByteArray("shop") << "\xE9" + open + "shop</a>";
        QTest::newRow("empty text") << QByteArray() << QByteArray("shop") << QByteArray();
        // A partial match that turns out to be the start of the real one.
        QTest::newRow("match starts inside a partial one") << QByteArray("a a a b") << QByteArray("a a b")
                                                           << "a " + open + "a a b</a>";
        QTest::newRow("the same, case ignored") << QByteArray("a a a b") << QByteArray("A A B")
                                                << "a " + open + "a a b</a>";
        // The search goes on after an occurrence, never inside it.
        QTest::newRow("occurrences do not overlap") << QByteArray("ababab abab") << QByteArray("abab")
                                                    << "ababab " + open + "abab</a>";
        QTest::newRow("words longer than the text") << QByteArray("sho") << QByteArray("shop") << QByteArray("sho");
    }
    void insertWordLinks()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, words);
        QFETCH(QByteArray, result);
        QCOMPARE(InsertWordLinks(text, "shop.html", words), result);
    }

    // The search as the steps of the link insertion spell it out: look for
    // the words from the start, case ignored; each occurrence is linked when
    // the byte before it (since the previous occurrence) and the byte after
    // it are no word bytes; go on right after it. Random texts over a few
    // bytes (letters in both cases, accented ones, blanks, digits) give every
    // kind of near miss.
    void insertWordLinksMatchesTheSteps()
    {
        const auto stepByStep = [](const QByteArray &text, const QByteArray &address, const QByteArray &words) {
            const QByteArray folded = TextTransforms::foldCase(text);
            const QByteArray needle = TextTransforms::foldCase(words);
            const QByteArray open = LinkOpenTag(address);
            QByteArray out;
            qsizetype from = 0;
            for (qsizetype pos = folded.indexOf(needle, from); pos >= 0; pos = folded.indexOf(needle, from)) {
                const qsizetype end = pos + words.size();
                const bool before = pos == from || !TextTransforms::isWordByte(text[pos - 1]);
                const bool after = end == text.size() || !TextTransforms::isWordByte(text[end]);
                out += text.mid(from, pos - from);
                if (before && after)
                    out += open + text.mid(pos, words.size()) + "</a>";
                else
                    out += text.mid(pos, words.size());
                from = end;
            }
            return out + text.mid(from);
        };
        const QByteArray alphabet("xXaAy \xE9\xC9" "1", 9);
        QRandomGenerator random(3);
        auto draw = [&](int size) {
            QByteArray b;
            for (int k = 0; k < size; ++k)
                b += alphabet[random.bounded(int(alphabet.size()))];
            return b;
        };
        for (int round = 0; round < 5000; ++round) {
            const QByteArray text = draw(random.bounded(80));
            const QByteArray words = draw(1 + random.bounded(5));
            QCOMPARE(InsertWordLinks(text, "u", words), stepByStep(text, "u", words));
        }
    }

    // A record made on its own, not read from a link file, weighs its tags
    // as one read from a file does.
    void recordMadeOnItsOwnIsLinked()
    {
        LinkBudget budget(24, std::numeric_limits<qsizetype>::max());
        QCOMPARE(InsertAllLinks("shop", {LinkRecord("shop", "shop.html")}, budget),
                 QByteArray("<a href=\x04shop.html\x04>shop</a>"));
        QCOMPARE(budget.growthLeft(), 0);
        QVERIFY(budget.leftOut().isEmpty());
    }

    void linksAreAppliedInOrderWithoutProtection()
    {
        // A later link whose words stand in an earlier link's address links there too.
        const QList<LinkRecord> links = ParseLinkRecords(QByteArray("sale\x01" "sale.html\x02" "html\x01" "x.html\x02"));
        QCOMPARE(links.size(), 2);
        QCOMPARE(InsertAllLinks("sale", links),
                 QByteArray("<a href=\x04sale.<a href=\x04x.html\x04>html</a>\x04>sale</a>"));
    }

    // Records whose addresses hold each other's words multiply the text at
    // each record; the links stop short of a bound rather than take all the
    // memory there is. The records before the bound are linked as usual.
    void linksThatMultiplyTheTextStopAtABound()
    {
        const QByteArray address = QByteArray("a ").repeated(200);
        QByteArray file;
        for (int i = 0; i < 8; ++i)
            file += "a\x01" + address + "\x02";
        const QList<LinkRecord> links = ParseLinkRecords(file);
        QCOMPARE(links.size(), 8);
        const QByteArray text = QByteArray("a ").repeated(50);
        const QByteArray linked = InsertAllLinks(text, links);
        QVERIFY(linked.size() <= text.size() + LinkedGrowthLimit);
        QCOMPARE(InsertAllLinks(text, links.mid(0, 2)), InsertWordLinks(InsertWordLinks(text, address, "a"), address, "a"));
        QVERIFY(linked.startsWith(InsertAllLinks(text, links.mid(0, 2)).left(100)));
    }

    // Two bounds for a page's links. Growth: what a record's tags add to the
    // page as it holds them (escaped, or as they are in a shop item). Work:
    // the bytes it reads looking for its words and the text it builds. Each
    // record is weighed before anything is built; one that does not fit is
    // left out whole and named with the bound it met.
    void linkBudget_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("linkFile");
        QTest::addColumn<qsizetype>("growth");
        QTest::addColumn<qsizetype>("work");
        QTest::addColumn<bool>("raw");
        QTest::addColumn<QByteArray>("linked");
        QTest::addColumn<QList<qsizetype>>("leftOut");
        QTest::addColumn<int>("bound");
        constexpr qsizetype Plenty = 1 << 20;
        // A tag to "shop.html" adds 24 bytes: "<a href=", the address in its
        // two placeholders, ">" and "</a>".
        const QByteArray shop = "shop\x01shop.html\x02";
        const QByteArray open = "<a href=\x04shop.html\x04>";
        const QByteArray both = open + "shop</a> and " + open + "shop</a>";
        QTest::newRow("fits exactly") << QByteArray("shop and shop") << shop << qsizetype(48) << Plenty << false << both
                                      << QList<qsizetype>{} << int(NoLinkBound);
        // The second link, in the rest of the text, is the one that does not fit.
        QTest::newRow("the tail decides") << QByteArray("shop and shop") << shop << qsizetype(47) << Plenty << false
                                          << QByteArray("shop and shop") << QList<qsizetype>{0} << int(LinkGrowthBound);
        QTest::newRow("no occurrence adds nothing") << QByteArray("tea") << shop << qsizetype(0) << Plenty << false
                                                    << QByteArray("tea") << QList<qsizetype>{} << int(NoLinkBound);
        // "%" in the address becomes "&#037;" in an escaped text: 5 bytes
        // more; a shop item's text is not escaped.
        const QByteArray percent = "shop\x01" "50%.html\x02";
        const QByteArray percentLinked = "<a href=\x04" "50%.html\x04>shop</a>";
        QTest::newRow("escaping counts") << QByteArray("shop") << percent << qsizetype(27) << Plenty << false
                                         << QByteArray("shop") << QList<qsizetype>{0} << int(LinkGrowthBound);
        QTest::newRow("escaping fits") << QByteArray("shop") << percent << qsizetype(28) << Plenty << false
                                       << percentLinked << QList<qsizetype>{} << int(NoLinkBound);
        QTest::newRow("a shop item's tags as they are") << QByteArray("shop") << percent << qsizetype(23) << Plenty
                                                        << true << percentLinked << QList<qsizetype>{} << int(NoLinkBound);
        // Earlier tags are no growth of a later record.
        const QByteArray two = shop + "tea\x01tea.html\x02";
        const QByteArray bothLinked = open + "shop</a> <a href=\x04tea.html\x04>tea</a>";
        QTest::newRow("each record its own tags") << QByteArray("shop tea") << two << qsizetype(24 + 23) << Plenty
                                                  << false << bothLinked << QList<qsizetype>{} << int(NoLinkBound);
        // Work: "shop" searches, reads its 4 words and looks at the 8 bytes,
        // meets one place where its first and last bytes stand, compares the
        // 2 between them, notes its position and builds 32 with one link in
        // them; "tea" searches, reads its 3 words, looks at those 32, meets
        // one, compares 1, notes it and builds 55 with one link.
        constexpr qsizetype Found = LinkCandidateCost + LinkNotedCost;
        constexpr qsizetype Shop = LinkSearchCost + 4 + 8 * LinkLookedCost + Found + 2 * LinkComparedCost
            + 32 * LinkBuiltCost + LinkInsertedCost;
        constexpr qsizetype TeaLook = LinkSearchCost + 3 + 32 * LinkLookedCost;
        constexpr qsizetype Tea = TeaLook + Found + LinkComparedCost + 55 * LinkBuiltCost + LinkInsertedCost;
        const QByteArray shopLinked = open + "shop</a> tea";
        QTest::newRow("work fits exactly") << QByteArray("shop tea") << two << Plenty << Shop + Tea << false
                                           << bothLinked << QList<qsizetype>{} << int(NoLinkBound);
        QTest::newRow("no room to build") << QByteArray("shop tea") << two << Plenty << Shop + Tea - 1 << false
                                          << shopLinked << QList<qsizetype>{1} << int(LinkWorkBound);
        QTest::newRow("no room to look") << QByteArray("shop tea") << two << Plenty << Shop + TeaLook - 1 << false
                                         << shopLinked << QList<qsizetype>{1} << int(LinkWorkBound);
        // A search that finds nothing costs the search, its words and the
        // text looked at: with just that left it is done.
        QTest::newRow("nothing found, just room to look")
            << QByteArray("shop tea") << QByteArray("cake\x01" "cake.html\x02") << Plenty
            << LinkSearchCost + 4 + 8 * LinkLookedCost << false << QByteArray("shop tea") << QList<qsizetype>{}
            << int(NoLinkBound);
        // The text is built before it is escaped: the work of building it is
        // its tags as they are ("%" becomes "&#037;" only afterwards).
        QTest::newRow("built as it is, escaped later")
            << QByteArray("shop") << percent << Plenty
            << LinkSearchCost + 4 + 4 * LinkLookedCost + Found + 2 * LinkComparedCost + (4 + 23) * LinkBuiltCost
                   + LinkInsertedCost
            << false
            << percentLinked << QList<qsizetype>{} << int(NoLinkBound);
        // "a" found at the start, the work spent before the second: a search
        // cut short links nothing, though the place it found would fit.
        QTest::newRow("search cut short")
            << QByteArray("a a") << QByteArray("a\x01u\x02") << Plenty
            << LinkSearchCost + 1 + Found + 3 * LinkLookedCost + (3 + 16) * LinkBuiltCost + LinkInsertedCost << false
            << QByteArray("a a")
            << QList<qsizetype>{0} << int(LinkWorkBound);
        // "shop" takes all the growth, the first "tea" finds no growth left
        // (after looking through the 32 bytes up to its words), the second no
        // work left to look through its 61 bytes with.
        constexpr qsizetype ShopTwice =
            LinkSearchCost + 4 + 13 * LinkLookedCost + 2 * (Found + 2 * LinkComparedCost + LinkInsertedCost) + 61;
        constexpr qsizetype TeaLooked = TeaLook + Found + LinkComparedCost;
        QTest::newRow("both bounds") << QByteArray("shop tea shop") << two + "tea\x01tea.html\x02" << qsizetype(48)
                                     << ShopTwice + TeaLooked + 37 << false << open + "shop</a> tea " + open + "shop</a>"
                                     << QList<qsizetype>{1, 2} << int(LinkGrowthBound | LinkWorkBound);
        // Near the end of the work: a record whose words alone outweigh what
        // is left is left out before its search, which would spend it, and
        // "tea" after it is linked with what its search and build take.
        const QByteArray longWords = QByteArray(2000, 'x') + "\x01x.html\x02" + "tea\x01tea.html\x02";
        QTest::newRow("words outweigh the work left") << QByteArray("shop tea") << longWords << Plenty << qsizetype(2010)
                                                      << false << QByteArray("shop <a href=\x04tea.html\x04>tea</a>")
                                                      << QList<qsizetype>{0} << int(LinkWorkBound);
        // A record left out does not stop the ones after it.
        const QByteArray three = "tea\x01" + QByteArray(100, 'x') + "\x02" + shop;
        QTest::newRow("the next may fit") << QByteArray("tea shop") << three << qsizetype(24) << Plenty << false
                                          << "tea " + open + "shop</a>" << QList<qsizetype>{0} << int(LinkGrowthBound);
    }
    void linkBudget()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, linkFile);
        QFETCH(qsizetype, growth);
        QFETCH(qsizetype, work);
        QFETCH(bool, raw);
        QFETCH(QByteArray, linked);
        QFETCH(QList<qsizetype>, leftOut);
        QFETCH(int, bound);
        LinkBudget page(growth, work);
        const QList<LinkRecord> links = ParseLinkRecords(linkFile);
        QCOMPARE(InsertAllLinks(text, links, page, 6, raw ? LinkedText::Raw : LinkedText::Escaped), linked);
        QCOMPARE(int(page.boundsReached()), bound);
        QCOMPARE(page.leftOut().size(), leftOut.isEmpty() ? 0 : 1);
        if (!leftOut.isEmpty()) {
            const LeftOutLink &left = page.leftOut().first();
            QCOMPARE(left.section, 6);
            QCOMPARE(left.record, leftOut.first());
            QCOMPARE(left.words, links[left.record].words);
            QCOMPARE(left.count, leftOut.size());
        }
        QVERIFY(page.growthLeft() >= 0);
        QVERIFY(page.workLeft() >= 0);
        QCOMPARE(page.workDone() + page.workLeft(), work);
    }

    // Crafted link files of 3,000 records in a section, on its three
    // paragraphs: what they cost stays within the bounds given, as counted by
    // the functions that look and build, and the records left out are named
    // in one entry for the section, each counted once however many
    // paragraphs left it out.
    void craftedRecordsCostOnlyTheBounds_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<int>("bound");
        // Each record links every x again: the text grows a little with each.
        QTest::newRow("x to u") << QByteArray("x ").repeated(20) + QByteArray("filler ").repeated(2000) << QByteArray("u")
                                << int(LinkWorkBound);
        // Each record's tags hold its words: the text doubles with each, and
        // every x of it is a place to look at, each costing what it takes,
        // so the work is spent before the growth.
        QTest::newRow("x to eight x") << QByteArray("x ").repeated(20) << QByteArray(8, 'x') << int(LinkWorkBound);
        // Nothing found: each record one pass over the text, no more.
        QTest::newRow("nothing found") << QByteArray("filler ").repeated(4000) << QByteArray("u") << int(LinkWorkBound);
    }
    void craftedRecordsCostOnlyTheBounds()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, address);
        QFETCH(int, bound);
        constexpr qsizetype Records = 3000;
        constexpr qsizetype Growth = 256 * 1024;
        constexpr qsizetype Work = 8 * 1024 * 1024;
        QByteArray file;
        for (qsizetype i = 0; i < Records; ++i)
            file += (QTest::currentDataTag() == QByteArray("nothing found") ? "y\x01" : "x\x01") + address + "\x02";
        const QList<LinkRecord> links = ParseLinkRecords(file);
        QCOMPARE(links.size(), Records);
        LinkBudget page(Growth, Work);
        const qsizetype before = LinkWorkDone();
        for (int paragraph = 1; paragraph <= 3; ++paragraph) {
            const QByteArray linked = InsertAllLinks(text, links, page, 4);
            QVERIFY(EscapedSize(linked) - EscapedSize(text) <= Growth);
        }
        QVERIFY2(page.workDone() <= Work, qPrintable(QString::number(page.workDone())));
        QCOMPARE(page.workDone(), LinkWorkDone() - before);
        QCOMPARE(int(page.boundsReached()), bound);
        QCOMPARE(page.leftOut().size(), 1);
        const LeftOutLink &left = page.leftOut().first();
        QCOMPARE(left.section, 4);
        QCOMPARE(left.words, links[left.record].words);
        QVERIFY(left.count > Records / 2);
        QVERIFY(left.count <= Records - left.record);
    }

    // The work a search counts never passes what it was allowed, whatever
    // the allowance, and is what it did: the search stops before a step the
    // allowance does not cover.
    void searchWorkStaysWithinTheAllowance_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("words");
        QTest::newRow("words found") << QByteArray("shop shop, shopping (shop)shop") << QByteArray("shop");
        QTest::newRow("near misses") << QByteArray("xaay xbby xaay").repeated(4) << QByteArray("xaay");
        QTest::newRow("one byte") << QByteArray("a a aa a") << QByteArray("a");
        QTest::newRow("nothing found") << QByteArray("tea and cake") << QByteArray("shop");
    }
    void searchWorkStaysWithinTheAllowance()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, words);
        QList<qsizetype> whole;
        const qsizetype before = LinkWorkDone();
        QVERIFY(WordLinkPositions(text, words, text.size(), std::numeric_limits<qsizetype>::max(), &whole));
        const qsizetype all = LinkWorkDone() - before;
        QList<qsizetype> positions;
        for (qsizetype allowed = 0; allowed <= all; ++allowed) {
            const qsizetype start = LinkWorkDone();
            const bool done = WordLinkPositions(text, words, text.size(), allowed, &positions);
            const qsizetype worked = LinkWorkDone() - start;
            QVERIFY2(worked <= allowed, qPrintable(QStringLiteral("%1 of %2").arg(worked).arg(allowed)));
            QCOMPARE(done, allowed == all);
            // What it found before it stopped is where the words stand.
            QCOMPARE(positions, whole.first(positions.size()));
        }
    }

    // The page output's fuzz target found a link file whose search counted
    // bytes it never read once it stopped, past the allowance.
    void fuzzedLinkFileStaysWithinTheBounds()
    {
        QByteArray bytes;
        QVERIFY(Files::readAll(QStringLiteral(QM_TEST_DATA "/output/link-work-overrun.bin"), &bytes));
        const qsizetype half = bytes.size() / 2;
        constexpr qsizetype Growth = 256 * 1024;
        constexpr qsizetype Work = 4 * 1024 * 1024;
        LinkBudget budget(Growth, Work);
        const qsizetype before = LinkWorkDone();
        const QByteArray text = bytes.mid(half);
        const QByteArray linked = InsertAllLinks(text, ParseLinkRecords(bytes.left(half)), budget);
        QVERIFY2(budget.workDone() <= Work, qPrintable(QString::number(budget.workDone())));
        QCOMPARE(LinkWorkDone() - before, budget.workDone());
        QVERIFY(budget.workLeft() >= 0);
        QVERIFY(linked.size() <= text.size() + Growth);
    }

    // The heaviest pages people make are linked whole; a crafted link file
    // in every section of a page costs at most twice what the envelope page
    // costs, as counted (the units follow the time each step takes, so this
    // holds whatever the machine's load), and never more than the page's
    // work allows.
    void craftedPagesCostAtMostTwiceTheEnvelope()
    {
        qsizetype envelope = -1;
        for (const LinkPage &page : LinkPages()) {
            const QList<QByteArray> paragraphs = LinkPageParagraphs(page);
            const QList<LinkRecord> records = ParseLinkRecords(page.links);
            LinkBudget budget;
            const qsizetype before = LinkWorkDone();
            for (int section = 0; section < 100; ++section)
                for (int n = 0; n < 3; ++n)
                    InsertAllLinks(paragraphs[section * 3 + n], records, budget, section);
            const qsizetype worked = LinkWorkDone() - before;
            qInfo("%-32s %6lld Mi units", page.name, static_cast<long long>(worked >> 20));
            QCOMPARE(budget.workDone(), worked);
            QVERIFY2(worked <= LinkWorkLimit, page.name);
            if (page.real)
                QVERIFY2(budget.leftOut().isEmpty(), page.name);
            if (envelope < 0)
                envelope = worked;
            QVERIFY2(worked <= 2 * envelope, page.name);
        }
    }

    void linkRecords_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArrayList>("expected"); // words, address pairs
        QTest::newRow("two") << QByteArray("shop\x01shop.html\x02more\x01m.html\x04 target=\x04_top\x02")
                             << QByteArrayList{"shop", "shop.html", "more", "m.html\x04 target=\x04_top"};
        QTest::newRow("last without end") << QByteArray("shop\x01shop.html") << QByteArrayList{"shop", "shop.html"};
        QTest::newRow("last without byte 1") << QByteArray("a\x01" "b\x02sale") << QByteArrayList{"a", "b", "sale", ""};
        QTest::newRow("only words") << QByteArray("sale") << QByteArrayList{"sale", ""};
        QTest::newRow("empty words skipped") << QByteArray("\x01x\x02" "a\x01" "b\x02") << QByteArrayList{"a", "b"};
        QTest::newRow("empty") << QByteArray() << QByteArrayList{};
    }
    void linkRecords()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArrayList, expected);
        QByteArrayList got;
        for (const LinkRecord &r : ParseLinkRecords(file))
            got << r.words << r.address;
        QCOMPARE(got, expected);
    }

    void escapeHtmlText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("result");
        QTest::newRow("three blanks") << QByteArray("a   b") << QByteArray("a&nbsp;&nbsp; b");
        // Blanks at the very end are taken as everywhere else.
        QTest::newRow("ends in two blanks") << QByteArray("ab  ") << QByteArray("ab&nbsp;&nbsp;");
        QTest::newRow("two blanks only") << QByteArray("  ") << QByteArray("&nbsp;&nbsp;");
        QTest::newRow("ends in three blanks") << QByteArray("ab   ") << QByteArray("ab&nbsp;&nbsp; ");
        QTest::newRow("ends in CR LF") << QByteArray("ab\r\n") << QByteArray("ab&nbsp;<br>");
        QTest::newRow("line breaks") << QByteArray(" \r\n\r\n") << QByteArray(" &nbsp;<br>&nbsp;<br>");
        QTest::newRow("percent") << QByteArray("50%") << QByteArray("50&#037;");
        QTest::newRow("html passes") << QByteArray("<b>Tom & Jerry</b>") << QByteArray("<b>Tom & Jerry</b>");
        QTest::newRow("quotes and placeholders") << QByteArray("say \"hi\" <a href=\x04x\x04>")
                                                 << QByteArray("say &quot;hi&quot; <a href=\"x\">");
        QTest::newRow("pound and dollar") << QByteArray("\xA3" "5 $6") << QByteArray("&#163;5 &#036;6");
        QTest::newRow("lone CR and LF stay") << QByteArray("a\rb\nc") << QByteArray("a\rb\nc");
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void escapeHtmlText()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, result);
        QCOMPARE(EscapeHtmlText(text), result);
        QCOMPARE(EscapedSize(text), result.size());
    }

    void fieldNames_data()
    {
        QTest::addColumn<QByteArray>("prompt");
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("colon") << QByteArray("Your name:") << QByteArray("Your_name");
        QTest::newRow("brackets") << QByteArray("E-mail (work)") << QByteArray("E-mail_work");
        QTest::newRow("two lines") << QByteArray("Name\r\nplease") << QByteArray("Name_please");
        QTest::newRow("question mark stays") << QByteArray("Age?") << QByteArray("Age?");
        QTest::newRow("dropped signs") << QByteArray("a\"\xA3%$,.;b") << QByteArray("ab");
        QTest::newRow("kept signs") << QByteArray("-'?!/&#\t9") << QByteArray("-'?!/&#\t9");
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void fieldNames()
    {
        QFETCH(QByteArray, prompt);
        QFETCH(QByteArray, name);
        QCOMPARE(FieldNameText(prompt), name);
        QCOMPARE(RemoveDropMarks(MaskNameText(prompt)), name);
    }

    void javaScriptText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("escaped");
        QTest::newRow("ordinary") << QByteArray("index.html &#036; caf\xE9") << QByteArray("index.html &#036; caf\xE9");
        QTest::newRow("quotes") << QByteArray("Bob's \"best\"") << QByteArray("Bob\\'s \\\"best\\\"");
        QTest::newRow("backslash") << QByteArray("a\\b") << QByteArray("a\\\\b");
        QTest::newRow("line break") << QByteArray("a\r\nb") << QByteArray("a\\r\\nb");
        // No "<" stays: neither a script end nor the comment and script
        // openers that would move it.
        QTest::newRow("script end") << QByteArray("</script><b>") << QByteArray("\\x3C/script>\\x3Cb>");
        QTest::newRow("comment and script openers")
            << QByteArray("<!--<SCRIPT>a<b") << QByteArray("\\x3C!--\\x3CSCRIPT>a\\x3Cb");
    }
    void javaScriptText()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, escaped);
        QCOMPARE(EscapeJavaScriptText(text), escaped);
    }

    void cartCallText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("result");
        QTest::newRow("filtered item unchanged") << QByteArray("Blue mug & co. 4.50 10%") << QByteArray("Blue mug & co. 4.50 10%");
        QTest::newRow("line breaks") << QByteArray("Blue\r\nmug\nlarge\rjug") << QByteArray("Blue mug large jug");
        QTest::newRow("quotes dropped") << QByteArray("Bob's \"mug\" \\") << QByteArray("Bobs mug ");
    }
    void cartCallText()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, result);
        QCOMPARE(CartCallText(text), result);
    }

    void htmlFontSize_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("size"); // 0: none
        const int table[][2] = {{6, 0}, {7, 0}, {8, 1}, {9, 2}, {11, 2}, {12, 3}, {13, 4}, {16, 4}, {17, 5},
                                {23, 5}, {24, 6}, {35, 6}, {36, 7}, {72, 7}, {-3, 0}};
        for (const auto &row : table)
            QTest::addRow("%d points", row[0]) << row[0] << row[1];
    }
    void htmlFontSize()
    {
        QFETCH(int, points);
        QFETCH(int, size);
        QCOMPARE(GetHtmlFontSize(points).value_or(0), size);
    }

    void editorSizesMapBack()
    {
        const float points[] = {7.5f, 9, 12, 13.5f, 18, 24, 36};
        for (int i = 0; i < 7; ++i)
            QCOMPARE(HtmlFontSizeText(points[i]), QByteArray::number(i + 1));
        QCOMPARE(RoundPoints(12.5f), 12);
        QCOMPARE(RoundPoints(13.5f), 14);
        QCOMPARE(RoundPoints(7.5f), 8);
        QCOMPARE(HtmlFontSizeText(6.5f), QByteArray());
    }

    // The font and style tags every writer puts around a paragraph's text: the
    // style tags close in the reverse order, and a size too small for an HTML
    // size leaves "size=" empty.
    void paragraphTags_data()
    {
        QTest::addColumn<QByteArray>("font");
        QTest::addColumn<float>("points");
        QTest::addColumn<qint32>("color");
        QTest::addColumn<int>("styles"); // 1 bold, 2 italic, 4 underline
        QTest::addColumn<QByteArray>("tagged");
        QTest::newRow("plain") << QByteArray("Arial") << 9.0f << qint32(0) << 0
                               << QByteArray("<font face=\"Arial\" size=2 color=#000000>text");
        QTest::newRow("all styles") << QByteArray("Times New Roman") << 36.0f << qint32(0x0000FF) << 7
                                    << QByteArray("<font face=\"Times New Roman\" size=7 color=#FF0000>"
                                                  "<b><i><u>text</u></i></b>");
        QTest::newRow("italic, underlined") << QByteArray("Courier New") << 13.5f << qint32(0x123456) << 6
                                            << QByteArray("<font face=\"Courier New\" size=4 color=#563412>"
                                                          "<i><u>text</u></i>");
        QTest::newRow("bold, no html size") << QByteArray("Arial") << 6.5f << qint32(0xFFFFFF) << 1
                                            << QByteArray("<font face=\"Arial\" size= color=#FFFFFF><b>text</b>");
    }
    void paragraphTags()
    {
        QFETCH(QByteArray, font);
        QFETCH(float, points);
        QFETCH(qint32, color);
        QFETCH(int, styles);
        QFETCH(QByteArray, tagged);
        Paragraph p;
        p.fontName = font;
        p.fontSize = points;
        p.foreColor = color;
        p.bold = styles & 1;
        p.italic = styles & 2;
        p.underline = styles & 4;
        QCOMPARE(HtmlTags::fontTag(p) + HtmlTags::openStyles(p) + "text" + HtmlTags::closeStyles(p), tagged);
    }

    void imageSize_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("attribute");
        QTest::addColumn<QString>("error");
        QTest::newRow("gif") << QByteArray("GIF89a") + bytes({0x2C, 0x01, 0xC8, 0x00, 0, 0, 0}) << QByteArray(" width=300 height=200")
                             << QString();
        QTest::newRow("gif zero") << QByteArray("GIF87a") + bytes({0, 0, 0, 0}) << QByteArray(" width=0 height=0") << QString();
        QTest::newRow("baseline") << jfifHead() + dqt() + frame(0xC0, 640, 480) + scanAndEnd()
                                  << QByteArray(" width=640 height=480") << QString();
        QTest::newRow("progressive") << jfifHead() + dqt() + frame(0xC2, 640, 480) + scanAndEnd()
                                     << QByteArray(" width=640 height=480") << QString();
        QTest::newRow("large") << jfifHead() + dqt() + frame(0xC0, 40000, 300) + scanAndEnd()
                               << QByteArray(" width=40000 height=300") << QString();
        // A thumbnail with its own table and frame stands before the main image.
        QTest::newRow("thumbnail") << jfifHead() + dqt() + frame(0xC0, 16, 12) + scanAndEnd() + dqt() + frame(0xC0, 800, 600)
                                          + scanAndEnd()
                                   << QByteArray(" width=800 height=600") << QString();
        QTest::newRow("zero frame") << jfifHead() + dqt() + frame(0xC0, 0, 0) + scanAndEnd() << QByteArray() << QString();
        QTest::newRow("extended sequential") << jfifHead() + dqt() + frame(0xC1, 640, 480) + scanAndEnd() << QByteArray()
                                             << QStringLiteral("Not a valid JPG file");
        QTest::newRow("twelve bit") << jfifHead() + dqt() + frame(0xC0, 640, 480, 12) + scanAndEnd() << QByteArray()
                                    << QStringLiteral("Not a valid JPG file");
        QTest::newRow("table after frame") << jfifHead() + frame(0xC0, 640, 480) + dqt() + scanAndEnd() << QByteArray()
                                           << QStringLiteral("Not a valid JPG file");
        QTest::newRow("frame cut short") << jfifHead() + dqt() + frame(0xC0, 640, 480).left(6) << QByteArray()
                                         << QStringLiteral("Not a valid JPG file");
        QTest::newRow("no table") << jfifHead() + frame(0xC0, 640, 480) << QByteArray() << QStringLiteral("quantisation");
        // The search for the last table from the end: stuffed 0xFF bytes after
        // it, and a marker at the last place it may start or just after it.
        QTest::newRow("stuffed bytes") << jfifHead() + dqt() + frame(0xC0, 320, 240) + scanAndEnd()
                                              + QByteArray(3000, '\xFF').replace("\xFF\xFF", QByteArray("\xFF\x00", 2))
                                              + bytes({0xFF, 0xD9})
                                       << QByteArray(" width=320 height=240") << QString();
        QTest::newRow("table at the end") << jfifHead() + frame(0xC0, 640, 480) + bytes({0xFF, 0xDB, 0x00, 1, 2, 3})
                                          << QByteArray() << QStringLiteral("Not a valid JPG file");
        QTest::newRow("table past the end") << jfifHead() + frame(0xC0, 640, 480) + bytes({0xFF, 0xDB, 0x00, 1, 2})
                                            << QByteArray() << QStringLiteral("quantisation");
        QTest::newRow("exif jpeg") << bytes({0xFF, 0xD8, 0xFF, 0xE1, 0, 0x10}) + "Exif" + dqt() + frame(0xC0, 64, 64)
                                   << QByteArray() << QString();
        QTest::newRow("png") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << QByteArray() << QString();
        QTest::newRow("short gif") << QByteArray("GIF89a") << QByteArray() << QString();
        QTest::newRow("empty") << QByteArray() << QByteArray() << QString();
    }
    void imageSize()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, attribute);
        QFETCH(QString, error);
        QTemporaryDir dir;
        // The content decides, not the ending.
        const QString path = dir.filePath(QStringLiteral("picture.jpg"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
        f.close();
        const ImageSize size = ReadImageSize(path);
        QCOMPARE(size.attribute, attribute);
        if (error.isEmpty())
            QVERIFY2(size.error.isEmpty(), qPrintable(size.error));
        else
            QVERIFY2(size.error.contains(error), qPrintable(size.error));
    }

    void imageSizeOfRealEncoderOutput_data()
    {
        QTest::addColumn<bool>("progressive");
        QTest::newRow("baseline") << false;
        QTest::newRow("progressive") << true;
    }
    void imageSizeOfRealEncoderOutput()
    {
        QFETCH(bool, progressive);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("photo.jpg"));
        QImage image(321, 123, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QImageWriter writer(path, "jpeg");
        writer.setProgressiveScanWrite(progressive);
        QVERIFY2(writer.write(image), qPrintable(writer.errorString()));
        const ImageSize size = ReadImageSize(path);
        QCOMPARE(size.attribute, QByteArray(" width=321 height=123"));
        QVERIFY(size.known);
        QCOMPARE(size.width, 321);
    }

    void unreadableImageGivesMessage()
    {
        const ImageSize size = ReadImageSize(QStringLiteral("/nonexistent/folder/x.gif"));
        QVERIFY(size.attribute.isEmpty());
        QVERIFY(!size.error.isEmpty());
        QCOMPARE(ImageFileErrorTitle, QStringLiteral("Image File Error"));
    }
};

QTEST_GUILESS_MAIN(TestOutputText)
#include "test_output_text.moc"
