// The page writer: the blocks of a page by its type, the head and body, the
// hidden fields of the order form, the item-code check and the failures.
#include "outputfixture.h"
#include "pagetags.h"

#include "output/cartlibrary.h"
#include "output/imagesize.h"
#include "output/outputfile.h"
#include "output/texttransforms.h"

#include "model/files.h"
#include "model/numbers.h"
#include "support/filesizelimit.h"
#include "support/linkedtext.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <functional>
#include <optional>
#include <QtTest>

// Puts a row's text in its place on the page, before the page is written.
using Placing = std::function<void(SiteFixture &, PageWriteOptions &, const QByteArray &)>;
// Registers the std::function alias with Qt's meta-type system, which QTest::addColumn<Placing>
// and QFETCH need in order to carry a callable in a test data row; without it the data-driven test
// below does not compile.
Q_DECLARE_METATYPE(Placing)

class TestPageWriter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // With no section filled in, the fixture's defaults alone shape the page: the title "Home", a
    // white background and an empty table of width 595. The writer reports success, names the file
    // it wrote in the work folder and leaves the section counter at 0, the first slot not in use.
    void emptyPlainPage()
    {
        SiteFixture site;
        // Compared byte for byte: every line ends in CR LF except the last, so a change to line
        // endings, attribute order or the closing tags fails the test.
        const QByteArray expected = "<html>\r\n<head>\r\n"
                                    "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1252\">\r\n"
                                    "<TITLE>Home</TITLE>\r\n"
                                    "<META NAME=\"Generator\" CONTENT=\"Ember-Fen Quillmarket v1.2.4\">\r\n</head>\r\n"
                                    "<body bgcolor=#FFFFFF link=#0000FF vlink=#800080 topmargin=0>\r\n<center>\r\n"
                                    "<table width=595>\r\n\r\n</table>\r\n</center>\r\n</body>\r\n</html>";
        QCOMPARE(site.html(), expected);
        QVERIFY(site.lastResult.written);
        QCOMPARE(site.lastResult.filePath, site.state.work.filePath("index.html"));
        QCOMPARE(site.state.currentSection, qint16(0));
    }

    // Which blocks each kind of page gets.
    void blocksByPageType_data()
    {
        // Each byte of the string fills the slot of its index: 'S' a shop item whose code is "A"
        // plus the index, 'I' a text box, and any other letter a cart display. The boolean columns
        // say whether the cart script, the hidden order fields and the form's closing tag appear.
        QTest::addColumn<QByteArray>("sections"); // S shop item, I input field, C cart display
        QTest::addColumn<QByteArray>("opener");
        QTest::addColumn<bool>("script");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("closer");
        // Pages holding an input field open a posting form whose action is the script path set in
        // the test; pages with only shop items or a cart display get a bare named form, and a
        // plain page gets no form at all.
        const QByteArray post = "<FORM name=qmorder method=post action=/cgi-bin/form/FormMail.pl>\r\n";
        QTest::newRow("plain") << QByteArray("") << QByteArray() << false << false << false;
        QTest::newRow("plain with cart") << QByteArray("C") << QByteArray("<form name=qmorder>\r\n") << true << false << true;
        QTest::newRow("shopping") << QByteArray("S") << QByteArray("<form name=qmorder>\r\n") << true << false << true;
        QTest::newRow("order") << QByteArray("I") << post << false << true << true;
        // Traced for "order with cart": the input field makes it an order page (posting opener and
        // hidden fields), the cart display brings the script, and the form it opens brings the
        // closer.
        QTest::newRow("order with cart") << QByteArray("IC") << post << true << true << true;
        QTest::newRow("both") << QByteArray("SI") << post << true << true << true;
    }
    void blocksByPageType()
    {
        QFETCH(QByteArray, sections);
        QFETCH(QByteArray, opener);
        QFETCH(bool, script);
        QFETCH(bool, hidden);
        QFETCH(bool, closer);
        SiteFixture site;
        site.page.settings.scriptPath = "/cgi-bin/form/FormMail.pl";
        for (int i = 0; i < sections.size(); ++i) {
            site.full(i);
            if (sections[i] == 'S')
                site.shopItem(i, "A" + QByteArray::number(i), "Mug", "1.00");
            else if (sections[i] == 'I')
                site.inputField(i, "TEXTBOX", "Name", "NO");
            else
                site.cartDisplay(i);
        }
        const QByteArray html = site.html();
        // The character set is the head's first line, and is declared at the
        // top as well when the head comes after the form opener or the script.
        const QByteArray meta = "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1252\">\r\n";
        // When the form opener or the script comes before the head, the character-set line is also
        // written at the very top, so it then appears twice; on a plain page the head follows
        // "<html>" directly and the line appears once.
        const bool early = !opener.isEmpty() || script;
        QVERIFY(html.startsWith("<html>\r\n" + (early ? meta : QByteArray()) + opener + (script ? "<script" : "<head>")));
        QVERIFY(html.contains("<head>\r\n" + meta));
        QCOMPARE(html.count(meta), early ? 2 : 1);
        // The cart library's two parts, with the currency symbol written as a character reference
        // between them, are in the page exactly when the script block is.
        QCOMPARE(html.contains("[library part 1:\"&#163;\";library part 2]"), script);
        QCOMPARE(html.contains("name=qmuname"), hidden);
        QCOMPARE(html.contains("\r\n</form>\r\n</table>\r\n</center>"), closer);
        QVERIFY(html.endsWith("</body>\r\n</html>"));
    }

    // A single shop item gives the whole script block: the loaded page name in thispage and three
    // empty qmval values, since no merchant settings are made, then the library, all ahead of the
    // head.
    void cartScriptElement()
    {
        SiteFixture site;
        site.state.loadedPageName = "shop.html";
        site.full(0);
        site.shopItem(0, "A1", "Mug", "1.00");
        const QByteArray html = site.html();
        const QByteArray expected = "<html>\r\n"
                                    "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1252\">\r\n"
                                    "<form name=qmorder>\r\n<script language=JavaScript>\r\n//<!--\r\n"
                                    "thispage=\"shop.html\";\r\nqmval1=\"\";\r\nqmval2=\"\";\r\nqmval3=\"\";\r\n//-->\r\n"
                                    "</script>\r\n[library part 1:\"&#163;\";library part 2]<head>\r\n"
                                    "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1252\">\r\n";
        // On failure the first 400 bytes of the page are shown.
        QVERIFY2(html.startsWith(expected), html.left(400).constData());
    }

    // The currency setting reads "symbol : name : code". Only a symbol that is exactly "$" or
    // exactly the pound byte becomes a character reference; "E$" and the pound followed by a
    // letter stay as they are. With no separator, the whole text is both symbol and code, and an
    // empty setting gives empty results.
    void currency_data()
    {
        QTest::addColumn<QByteArray>("currency");
        QTest::addColumn<QByteArray>("symbol");
        QTest::addColumn<QByteArray>("code");
        QTest::newRow("dollar") << QByteArray("$ : US Dollar : USD") << QByteArray("&#036;") << QByteArray("USD");
        QTest::newRow("pound") << QByteArray("\xA3 : Sterling : GBP") << QByteArray("&#163;") << QByteArray("GBP");
        QTest::newRow("only exact dollar") << QByteArray("E$ : Euro : EUR") << QByteArray("E$") << QByteArray("EUR");
        QTest::newRow("pound and letter") << QByteArray("\xA3" "C : Cyprus Pound : CYP") << QByteArray("\xA3" "C")
                                          << QByteArray("CYP");
        QTest::newRow("no separator") << QByteArray("Kr") << QByteArray("Kr") << QByteArray("Kr");
        QTest::newRow("empty") << QByteArray() << QByteArray() << QByteArray();
    }
    void currency()
    {
        QFETCH(QByteArray, currency);
        QFETCH(QByteArray, symbol);
        QFETCH(QByteArray, code);
        QCOMPARE(CurrencySymbol(currency), symbol);
        QCOMPARE(CurrencyCode(currency), code);
    }

    // A double quote of a plain text written between double quotes cannot
    // end its attribute: it is written "&quot;" and every other byte as it
    // is. The quotes that links and image links carry on purpose (a frame
    // target) stay quotes.
    void quotesStayInsideTheirAttributes_data()
    {
        // Column "what" picks the input that receives the value, and the expected fragment must
        // appear verbatim in the page. In the last row the \x01 byte parts the link text from its
        // address, \x02 ends the record, and the \x04 bytes come out as the double quotes around
        // _top.
        QTest::addColumn<QString>("what");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("written");
        const QByteArray cheese = "Bestellung \"K\xE4se\" <50%>";
        const QByteArray escaped = "Bestellung &quot;K\xE4se&quot; <50%>";
        QTest::newRow("description") << "description" << cheese
                                     << "<META NAME=\"Description\" CONTENT=\"" + escaped + "\">\r\n";
        QTest::newRow("keywords") << "keywords" << QByteArray("\"mugs\", jugs")
                                  << QByteArray("<META NAME=\"Keywords\" CONTENT=\"&quot;mugs&quot;, jugs\">\r\n");
        QTest::newRow("subject") << "subject" << cheese
                                 << "<input type=hidden name=subject value=\"" + escaped + "\">\r\n";
        QTest::newRow("alternate text") << "alt" << QByteArray("Logo \"big\"")
                                        << QByteArray(" alt=\"Logo &quot;big&quot;\" width=16 height=8>");
        QTest::newRow("image link target") << "image link" << QByteArray("offers.html\" target=\"_blank")
                                           << QByteArray("<a href=\"offers.html\" target=\"_blank\"><img src=");
        QTest::newRow("link frame target") << "link" << QByteArray("shop\x01shop.html\x04 target=\x04_top\x02")
                                           << QByteArray("<a href=\"shop.html\" target=\"_top\">shop</a>");
    }
    void quotesStayInsideTheirAttributes()
    {
        QFETCH(QString, what);
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, written);
        // The baseline gives every tested input a place in the page: a design section with its
        // picture at the left, for the alternate text and the image link, and a text box with a
        // script path and a subject, so that the hidden order fields are written.
        SiteFixture site;
        site.full(0);
        site.designSection(0, "Visit our shop");
        site.logoAtLeft(0);
        site.full(1);
        site.inputField(1, "TEXTBOX", "Name", "YES");
        site.page.settings.scriptPath = "https://forms.example/order";
        site.page.settings.mailSubject = "Order";
        if (what == "description")
            site.page.settings.pageDescription = value;
        else if (what == "keywords")
            site.page.settings.metaNames = value;
        else if (what == "subject")
            site.page.settings.mailSubject = value;
        else if (what == "alt")
            site.writeWork(SectionFiles::altTextFile(0), value);
        else if (what == "image link")
            site.writeWork(SectionFiles::imageLinkFile(0), value);
        else
            site.writeWork(SectionFiles::linkFile(0), value);
        const QByteArray html = site.html();
        QVERIFY(site.lastResult.written);
        QVERIFY2(html.contains(written), html.constData());
    }

    // Every place where a text a user or a file supplies lands in an
    // attribute, a URL or a script-written tag: read back as a browser reads
    // the page, the value holds the whole text and the tag has the same
    // attributes as with a plain text there. `reading` is "html" for a value
    // read as it stands, "url" for the path a browser asks for, "script" for
    // a tag written by the page's script (which only a script element that
    // ends runs), "call" for a shop item's cart call. Each row puts its text
    // in its place through its own `placing`.
    void textsStayWholeInTheirAttributes_data()
    {
        // The columns name the text, the tag to find and the attribute to read; "expected" is what
        // a browser would get from that attribute, read as `reading` says. The same page is also
        // written with only the text's letters and digits, and the tag's attribute names must
        // match in both pages.
        QTest::addColumn<Placing>("placing");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("tag"); // "name", "name attribute" or "name attribute=value"
        QTest::addColumn<QByteArray>("attribute");
        QTest::addColumn<QByteArray>("reading");
        QTest::addColumn<QByteArray>("expected");
        // The text holds a quote, a blank, a ">", a tab and a numeric character reference, each of
        // which could end or change an attribute if written raw; "masked" is the form field name
        // the writer derives from the text.
        const QByteArray text = "a\"b >c\td&#39;";
        const QByteArray read = "a\"b >c\td'";      // its character reference read as one
        const QByteArray masked = "ab_>c\td'";      // as a field name: blank "_", quote and ";" dropped
        // Holds "#", "?", "%41" and "&copy;", which written raw would cut the path, start a query,
        // be decoded or turn into a character; the row expects the path, read back through
        // PageTags::urlPath, to equal "images/" followed by the whole name.
        const QByteArray picture = "a\"b >c#d?e%41&copy;f.gif";
        const QByteArray controls = "a\tb\r\nc "; // no usable file name: still its own path
        const QByteArray background = "a\"b >c\td#e?f%41&copy;g ";
        // A name that would keep a script element open past its end tag; the
        // prompt that gives it shows as a bogus comment, which its ">" ends.
        const QByteArray scriptMarkup = "<!--<script>";
        // A prompt with a quote between its dashes: the field-name masking drops the quote, so the
        // name in the sort list becomes scriptMarkup exactly, as the scripted sort-list row
        // expects.
        const QByteArray scriptPrompt = "<!-\"-<script>";
        auto row = [](const char *name, const Placing &placing, const QByteArray &t, const char *tag,
                      const char *attribute, const char *reading, const QByteArray &expected) {
            QTest::newRow(name) << placing << t << QByteArray(tag) << QByteArray(attribute) << QByteArray(reading)
                                << expected;
        };
        // The places.
        auto setting = [](QByteArray PageSettings::*field) -> Placing {
            // Builds a placing from a pointer to a PageSettings member, so every row for a page
            // setting shares this lambda and differs only in the member it writes.
            return [field](SiteFixture &site, PageWriteOptions &, const QByteArray &t) { site.page.settings.*field = t; };
        };
        auto workFile = [](const QString &name) -> Placing {
            return [name](SiteFixture &site, PageWriteOptions &, const QByteArray &t) { site.writeWork(name, t); };
        };
        // The picture name goes into the section bar's caption; when `readable` is set, a short
        // GIF is put among the work pictures under that name, so the output run has a file to
        // copy. The control-byte row passes false, so no such file exists and only the src
        // attribute is checked.
        auto pictureName = [](bool readable) -> Placing {
            return [readable](SiteFixture &site, PageWriteOptions &, const QByteArray &t) {
                site.page.slot(0).bar.caption = t;
                if (readable)
                    site.writeImage(t, QByteArray("GIF89a\x10\0\x08\0", 10));
            };
        };
        // The text box's prompt (slot 1), as the kind of field `keyword` names.
        auto prompt = [](const QByteArray &keyword) -> Placing {
            // Slot 1's first paragraph carries the field kind and its second the prompt, which the
            // writer turns into the field's name.
            return [keyword](SiteFixture &site, PageWriteOptions &, const QByteArray &t) {
                site.page.slot(1).paragraph(1).caption = keyword;
                site.page.slot(1).paragraph(2).caption = t;
            };
        };
        // The option button's (slot 2) paragraph n: 2 its value, 3 its group.
        auto optionButton = [](int n) -> Placing {
            return [n](SiteFixture &site, PageWriteOptions &, const QByteArray &t) {
                site.page.slot(2).paragraph(n).caption = t;
            };
        };
        // On a "Both" page, whose sort field the page's script writes.
        auto onBothPage = [](const Placing &placing) -> Placing {
            // Wraps another placing and sets the page type to "Both" before it runs; with the form
            // script these rows use, the sort field on such a page is written by document.writeln
            // in the page script rather than as markup.
            return [placing](SiteFixture &site, PageWriteOptions &options, const QByteArray &t) {
                options.pageType = "Both";
                placing(site, options, t);
            };
        };
        // The shop item's (slot 3) paragraph n: 1 code, 2 description, 3 price.
        auto shopItem = [](int n) -> Placing {
            return [n](SiteFixture &site, PageWriteOptions &, const QByteArray &t) { site.paragraph(3, n, t); };
        };
        // A link record of the link file `file`, with the text as its address
        // or as its frame target.
        auto linkRecord = [](const QString &file, bool address) -> Placing {
            // A single record linking the word "shop": the text becomes either the address, with
            // the target fixed at _top, or the target, with the address fixed at shop.html;
            // QuotePlaceholder bytes stand where the written attributes' quotes go.
            return [file, address](SiteFixture &site, PageWriteOptions &, const QByteArray &t) {
                const QByteArray q(1, TextTransforms::QuotePlaceholder);
                site.writeWork(file, "shop\x01" + (address ? t : QByteArray("shop.html")) + q + " target=" + q
                                         + (address ? QByteArray("_top") : t) + "\x02");
            };
        };
        // The image-link file holds the href value with the target attribute written in literally,
        // quotes included; the text goes either before `" target="_top` or after `offers.html"
        // target="`.
        auto imageLink = [](bool address) -> Placing {
            return [address](SiteFixture &site, PageWriteOptions &, const QByteArray &t) {
                site.writeWork(SectionFiles::imageLinkFile(0),
                               address ? t + "\" target=\"_top" : "offers.html\" target=\"" + t);
            };
        };
        const Placing fontName = [](SiteFixture &site, PageWriteOptions &, const QByteArray &t) {
            site.page.slot(0).paragraph(1).fontName = t;
        };
        const Placing account = [](SiteFixture &, PageWriteOptions &options, const QByteArray &t) {
            options.hostedAccountName = t;
        };
        const QString anchor = SectionFiles::anchorFile(0);
        row("picture", pictureName(true), picture, "img", "src", "url", "images/" + picture);
        row("picture with control bytes", pictureName(false), controls, "img", "src", "url", "images/" + controls);
        row("background", setting(&PageSettings::backgroundImage), background, "body", "background", "url",
            "images/" + background);
        row("alternate text", workFile(SectionFiles::altTextFile(0)), text, "img", "alt", "html", read);
        row("font name", fontName, text, "font", "face", "html", read);
        row("description", setting(&PageSettings::pageDescription), text, "meta name=Description", "content", "html",
            read);
        row("keywords", setting(&PageSettings::metaNames), text, "meta name=Keywords", "content", "html", read);
        row("subject", setting(&PageSettings::mailSubject), text, "input name=subject", "value", "html", read);
        row("account", account, text, "input name=qmuname", "value", "html", read);
        row("recipient", setting(&PageSettings::responseEmail), text, "input name=recipient", "value", "html", read);
        row("form action", setting(&PageSettings::scriptPath), text, "form method", "action", "html", read);
        // Both rows set the page width; one reads it on the page's table, the other on each
        // section's table, which carries a cellspacing attribute.
        row("page width", setting(&PageSettings::pageWidth), text, "table", "width", "html", read);
        row("section width", setting(&PageSettings::pageWidth), text, "table cellspacing", "width", "html", read);
        row("text box name", prompt("TEXTBOX"), text, "input type=text", "name", "html", masked);
        row("text area name", prompt("TEXT AREA"), text, "textarea", "name", "html", masked);
        row("check box name", prompt("CHECKBOX"), text, "input type=checkbox", "name", "html", masked);
        row("option button value", optionButton(2), text, "input type=radio", "value", "html", masked);
        row("option button group", optionButton(3), text, "input type=radio", "name", "html", masked);
        // An empty name or group still gives the attribute, empty, rather than dropping it.
        row("text box without a name", prompt("TEXTBOX"), "", "input type=text", "name", "html", "");
        row("option button without a group", optionButton(3), "", "input type=radio", "name", "html", "");
        row("required list", prompt("TEXTBOX"), text, "input name=required", "value", "html", masked);
        // The sort list joins "order:" with the field names in section order; "Size" is the option
        // button's group from slot 2, so the text box's name comes first.
        row("sort list", prompt("TEXTBOX"), text, "input name=sort", "value", "html", "order:" + masked + ",Size");
        row("scripted sort list", onBothPage(prompt("TEXTBOX")), text, "input name=sort", "value", "script",
            "order:" + masked + ",Size");
        row("scripted sort list, a field name of script markup", onBothPage(prompt("TEXTBOX")), scriptPrompt,
            "input name=sort", "value", "script", "order:" + scriptMarkup + ",Size");
        // Here the text box keeps the name "Name", so the group text lands second, after "Name,".
        row("scripted sort list, a group name of script markup", onBothPage(optionButton(3)), scriptMarkup,
            "input name=sort", "value", "script", "order:Name," + scriptMarkup);
        row("section name", workFile(anchor), text, "a name", "name", "html", read);
        row("section name in quotes", workFile(anchor), "'top'", "a name", "name", "html", "'top'");
        row("design link address", linkRecord(SectionFiles::linkFile(0), true), text, "a target", "href", "html", read);
        row("design link target", linkRecord(SectionFiles::linkFile(0), false), text, "a target", "target", "html",
            read);
        row("shop item link address", linkRecord(SectionFiles::linkFile(3), true), text, "a target", "href", "html",
            read);
        row("shop item link target", linkRecord(SectionFiles::linkFile(3), false), text, "a target", "target", "html",
            read);
        row("image link address", imageLink(true), text, "a target", "href", "html", read);
        row("image link target", imageLink(false), text, "a target", "target", "html", read);
        // A shop item's texts keep what the item editor lets through, and the
        // cart call is read as "item|price|amount field".
        const QByteArray code = "abcd39";       // letters and digits only
        // Expected values traced from the text: only letters and digits survive in the code
        // ("abcd39"); the description drops the quote, ">", "#", ";" and "'" but keeps the blank,
        // the tab and "&"; the price keeps digits, "." and "%", leaving "39".
        const QByteArray described = "ab c\td&39"; // no quote, ">", "#", ";" or "'"
        row("shop item code", shopItem(1), text, "input type=button", "name", "html", "Codeadd" + code);
        row("shop item amount field", shopItem(1), text, "input size=3", "name", "html", "Codeamount" + code);
        row("shop item code in the cart call", shopItem(1), text, "input type=button", "onclick", "call",
            "Item " + code + ": Mugs in our shop|1.00|" + code);
        row("shop item description in the cart call", shopItem(2), text, "input type=button", "onclick", "call",
            "Item A1: " + described + "|1.00|A1");
        row("shop item price in the cart call", shopItem(3), text, "input type=button", "onclick", "call",
            "Item A1: Mugs in our shop|39|A1");
    }
    void textsStayWholeInTheirAttributes()
    {
        QFETCH(Placing, placing);
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, tag);
        QFETCH(QByteArray, attribute);
        QFETCH(QByteArray, reading);
        QFETCH(QByteArray, expected);
        // The tag the row looks at, read from the page written with `t` in
        // the row's place; an output run, so that a picture is copied.
        auto writtenTag = [&](const QByteArray &t, const QString &outputFolder) -> std::optional<PageTags::Tag> {
            // Writes the whole baseline page (a design section with picture, alternate text and
            // image link, a text box, an option button in the group Size, a shop item), applies
            // the row's placing, then returns the first tag whose name is the first word of `tag`
            // and which, when asked, has the attribute with the stated value. A failed write, an
            // unreadable file or no match gives nullopt.
            SiteFixture site;
            site.state.outputFolder = outputFolder;
            // OutputRunning makes the writer copy pictures into the output folder, which the
            // picture row checks afterwards.
            site.state.timerRequest = OutputRunning;
            PageSettings &settings = site.page.settings;
            settings.scriptPath = "/cgi-bin/form/FormMail.pl";
            settings.responseEmail = "orders@example.com";
            settings.mailSubject = "Order";
            settings.pageDescription = "Mugs";
            settings.metaNames = "mugs";
            PageWriteOptions options;
            options.pageType = "Order Page";
            options.hostedAccountName = "acct";
            site.full(0);
            site.designSection(0, "Visit our shop");
            site.logoAtLeft(0);
            site.writeWork(SectionFiles::altTextFile(0), "Logo");
            site.writeWork(SectionFiles::imageLinkFile(0), "offers.html");
            site.full(1);
            site.inputField(1, "TEXTBOX", "Name", "YES");
            site.full(2);
            site.inputField(2, "OPTION BUTTON", "Small", "Size");
            site.full(3);
            site.shopItem(3, "A1", "Mugs in our shop", "1.00");
            placing(site, options, t);
            PageWriteResult result;
            if (!WritePageHtml(site.page, site.state, options, &result))
                return std::nullopt;
            QByteArray html;
            if (!Files::readAll(result.filePath, &html))
                return std::nullopt;
            // For rows read as "script", the tags searched come from PageTags::writtenByScript
            // applied to the page, not from the page's own markup.
            if (reading == "script")
                html = PageTags::writtenByScript(html);
            const QByteArrayList wanted = tag.split(' ');
            for (const PageTags::Tag &found : PageTags::read(html)) {
                if (found.name != wanted[0])
                    continue;
                if (wanted.size() > 1) {
                    const QByteArrayList pair = wanted[1].split('=');
                    if (!found.has(pair[0]) || (pair.size() > 1 && found.value(pair[0]) != pair[1]))
                        continue;
                }
                return found;
            }
            return std::nullopt;
        };
        // The comparison page gets only the text's letters and digits; for "a\"b >c\td&#39;" that
        // is "abcd39", a value that cannot alter the tag.
        QByteArray plain;
        for (const char c : text)
            if (PageTags::isAlnum(c))
                plain += c;
        // Two separate folders, so the second run's picture copies cannot be mistaken for the
        // first's.
        QTemporaryDir plainRun, run;
        const std::optional<PageTags::Tag> before = writtenTag(plain, plainRun.path());
        const std::optional<PageTags::Tag> after = writtenTag(text, run.path());
        QVERIFY(before);
        QVERIFY2(after, "the tag is not in the page");
        // Equal lists of attribute names mean the text neither closed its attribute early nor
        // added an attribute of its own.
        QCOMPARE(after->names(), before->names());
        QByteArray value = after->value(attribute);
        if (reading == "url") {
            value = PageTags::urlPath(value);
        } else if (reading == "call") {
            // The script the click runs: one call of three plain string
            // arguments, the last naming the item's amount field.
            static const QRegularExpression call(QStringLiteral(
                "^addToCart\\('([^'\\\\]*)','([^'\\\\]*)', document\\.qmorder\\.Codeamount([A-Za-z0-9]*)\\.value\\)$"));
            // The click must run one addToCart call whose two string arguments hold no apostrophe
            // or backslash, then read the amount field named by letters and digits; the three
            // parts are joined by "|" to compare with the row's expected value.
            const QRegularExpressionMatch m = call.match(QString::fromLatin1(value));
            QVERIFY2(m.hasMatch(), value.constData());
            value = m.captured(1).toLatin1() + '|' + m.captured(2).toLatin1() + '|' + m.captured(3).toLatin1();
        }
        QCOMPARE(value, expected);
        // Only the readable picture row has a file to copy; it must land in the output's images
        // folder under the file name its raw bytes map to.
        if (QTest::currentDataTag() == QByteArray("picture")) {
            // Copied under its own name.
            QByteArray copied;
            QVERIFY(Files::readAll(run.path() + "/images/" + FileNames::fromBytes(text), &copied));
            QVERIFY(copied.startsWith("GIF89a"));
        }
    }

    // With a response address beginning with a blank, qmval2 receives the mail subject, qmval3 the
    // currency's code, the library gets the dollar reference, and the recipient value is written
    // without quotes.
    void merchantAccountFillsScriptValues()
    {
        SiteFixture site;
        site.page.settings.currency = "$ : US Dollar : USD";
        site.page.settings.responseEmail = " worldpay configured";
        site.page.settings.mailSubject = "12345";
        site.page.settings.scriptPath = "https://pay.example/purchase";
        site.full(0);
        site.shopItem(0, "A1", "Mug", "1.00");
        site.full(1);
        site.inputField(1, "TEXTBOX", "Name", "YES");
        const QByteArray html = site.html("acct");
        QVERIFY(html.contains("qmval2=\"12345\";\r\nqmval3=\"USD\";\r\n"));
        QVERIFY(html.contains("[library part 1:\"&#036;\";library part 2]"));
        // The marker goes unquoted into recipient; a merchant "Both" page has no sort field.
        QVERIFY(html.contains("<input type=hidden name=qmuname value=\"acct\">\r\n"
                              "<input type=hidden name=recipient value= worldpay configured>\r\n"
                              "<input type=hidden name=subject value=\"12345\">\r\n"
                              "<input type=hidden name=required value=Name>\r\n\r\n</form>"));
        QVERIFY(!html.contains("name=sort"));
    }

    // The head's title, description and keywords lines: each is there as soon
    // as its text holds one character, and only then.
    void headLinesOfShortTexts_data()
    {
        QTest::addColumn<QByteArray>("title");
        QTest::addColumn<QByteArray>("description");
        QTest::addColumn<QByteArray>("keywords");
        QTest::addColumn<QByteArray>("lines"); // between the character set and the generator
        // A one-character description gives its meta line alone; an empty title gives no TITLE
        // line at all.
        QTest::newRow("one-character description")
            << QByteArray() << QByteArray("x") << QByteArray()
            << QByteArray("<META NAME=\"Description\" CONTENT=\"x\">\r\n");
        QTest::newRow("one character each")
            << QByteArray("T") << QByteArray("d") << QByteArray("k")
            << QByteArray("<TITLE>T</TITLE>\r\n<META NAME=\"Description\" CONTENT=\"d\">\r\n"
                          "<META NAME=\"Keywords\" CONTENT=\"k\">\r\n");
        // A single blank counts as a character, so the description line is kept with the blank as
        // its content.
        QTest::newRow("a blank description") << QByteArray() << QByteArray(" ") << QByteArray()
                                             << QByteArray("<META NAME=\"Description\" CONTENT=\" \">\r\n");
        QTest::newRow("none") << QByteArray() << QByteArray() << QByteArray() << QByteArray();
    }
    void headLinesOfShortTexts()
    {
        QFETCH(QByteArray, title);
        QFETCH(QByteArray, description);
        QFETCH(QByteArray, keywords);
        QFETCH(QByteArray, lines);
        SiteFixture site;
        site.page.settings.pageTitle = title;
        site.page.settings.pageDescription = description;
        site.page.settings.metaNames = keywords;
        const QByteArray html = site.html();
        const QByteArray charset = "charset=windows-1252\">\r\n";
        // The lines under test are the bytes after the character-set line and before the generator
        // line; both markers must be found, the second after the first.
        const qsizetype from = html.indexOf(charset);
        const qsizetype to = html.indexOf("<META NAME=\"Generator\"");
        QVERIFY(from > 0 && to > from);
        QCOMPARE(html.mid(from + charset.size(), to - from - charset.size()), lines);
    }

    // Against the empty page: a cleared title drops the TITLE line, the description's quotes
    // become &quot;, the background picture is written as images/paper.gif in place of the bgcolor
    // attribute, and only a blank line is written between the center tags.
    void headAndBody()
    {
        SiteFixture site;
        site.page.settings.pageTitle.clear();
        site.page.settings.pageDescription = "Fine \"mugs\"";
        site.page.settings.metaNames = "mugs, jugs";
        site.page.settings.backgroundImage = "paper.gif";
        site.page.settings.pageWidth = "95%";
        const QByteArray html = site.html();
        const QByteArray expected = "<html>\r\n<head>\r\n"
                                    "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1252\">\r\n"
                                    "<META NAME=\"Description\" CONTENT=\"Fine &quot;mugs&quot;\">\r\n"
                                    "<META NAME=\"Keywords\" CONTENT=\"mugs, jugs\">\r\n"
                                    "<META NAME=\"Generator\" CONTENT=\"Ember-Fen Quillmarket v1.2.4\">\r\n</head>\r\n"
                                    "<body background=\"images/paper.gif\" link=#0000FF vlink=#800080 topmargin=0>\r\n"
                                    "<center>\r\n\r\n</center>\r\n</body>\r\n</html>";
        QCOMPARE(html, expected);
    }

    // The hidden fields of an order form, by the form action.
    void hiddenFields_data()
    {
        // The expected tail is built in the order the writer must keep: account, recipient,
        // subject, the required list when a field is required, then the sort field, the end of the
        // form and the end of the table.
        QTest::addColumn<QByteArray>("pageType");
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QByteArray>("email");
        QTest::addColumn<bool>("withFields");
        QTest::addColumn<QByteArray>("sort");
        const QByteArray scripted = "<script language=JavaScript>\r\ndocument.writeln('<input type=hidden name=sort "
                                    "value=\"order:'+qmval1+'";
        // Traced: "Your name:" becomes Your_name (the blank turned to "_", the colon gone), the
        // E-MAIL field is named E-Mail, and the check box keeps its prompt Bob\'s; the check box
        // is in the sort list but not in the required one.
        QTest::newRow("order page") << QByteArray("Order Page") << QByteArray("/cgi-bin/form/FormMail.pl")
                                    << QByteArray("me@example.com") << true
                                    << QByteArray("<input type=hidden name=sort value=order:Your_name,E-Mail,Bob\\'s>\r\n");
        QTest::newRow("order page without fields") << QByteArray("Order Page") << QByteArray("/x.pl") << QByteArray("m") << false
                                                   << QByteArray();
        // The script path in capitals still counts as the hosted script here, and the lower-case
        // "both" of a later row still counts as that page type.
        QTest::newRow("both, hosted") << QByteArray("Both") << QByteArray("http://host/cgi-bin/form/QMART.PL")
                                      << QByteArray("m") << true
                                      << QByteArray("<input type=hidden name=sort value=order:Your_name,E-Mail,Bob\\'s>\r\n");
        // Where the script writes the sort field, the value starts from qmval1, and each backslash
        // and apostrophe in the names gets one more backslash for the script string, so Bob\'s
        // appears as Bob\\\'s; with no fields the script still writes the field, its list empty.
        QTest::newRow("both, other script") << QByteArray("both") << QByteArray("/cgi-bin/form/FormMail.pl") << QByteArray("m")
                                            << true << scripted + "Your_name,E-Mail,Bob\\\\\\'s\">');\r\n</script>\r\n";
        QTest::newRow("both, other script, no fields") << QByteArray("Both") << QByteArray("/f.pl") << QByteArray("m") << false
                                                       << scripted + "\">');\r\n</script>\r\n";
        // A merchant setting in the response address gives no sort field at all.
        QTest::newRow("both, merchant") << QByteArray("Both") << QByteArray("/f.pl") << QByteArray(" Merchant Configured")
                                        << true << QByteArray();
    }
    void hiddenFields()
    {
        QFETCH(QByteArray, pageType);
        QFETCH(QByteArray, script);
        QFETCH(QByteArray, email);
        QFETCH(bool, withFields);
        QFETCH(QByteArray, sort);
        SiteFixture site;
        site.page.settings.scriptPath = script;
        site.page.settings.responseEmail = email;
        site.page.settings.mailSubject = "Order";
        site.full(0);
        site.shopItem(0, "A1", "Mug", "1.00");
        if (withFields) {
            site.full(1);
            site.inputField(1, "TEXTBOX", "Your name:", "YES");
            site.full(2);
            site.inputField(2, "E-MAIL", "Mail", "YES");
            site.full(3);
            site.inputField(3, "CHECKBOX", "Bob\\'s", "YES");
        }
        PageWriteOptions options;
        options.pageType = pageType;
        options.hostedAccountName = "me";
        PageWriteResult result;
        QVERIFY(WritePageHtml(site.page, site.state, options, &result));
        QByteArray html;
        QVERIFY(Files::readAll(result.filePath, &html));
        const QByteArray fields = "<input type=hidden name=qmuname value=\"me\">\r\n<input type=hidden name=recipient value="
            + email + ">\r\n<input type=hidden name=subject value=\"Order\">\r\n"
            + (withFields ? QByteArray("<input type=hidden name=required value=Your_name,E-Mail>\r\n") : QByteArray()) + sort
            + "\r\n</form>\r\n</table>";
        // On failure the page is shown from 20 bytes before the account field.
        QVERIFY2(html.contains("\r\n\r\n" + fields), html.mid(html.indexOf("name=qmuname") - 20).constData());
        // The state keeps the required list with a trailing comma, and leaves it empty when no
        // field is required.
        QCOMPARE(site.state.requiredFieldList, withFields ? QByteArray("Your_name,E-Mail,") : QByteArray());
    }

    void duplicateCodes_data()
    {
        QTest::addColumn<QByteArrayList>("slots"); // "S:code" shop item, "D:text" design, "I:TEXTBOX" input field
        QTest::addColumn<bool>("bad");
        // An item's code is compared, case ignored, with the codes of earlier items, the captions
        // of earlier design sections and the kinds of earlier input fields; a blank code is bad by
        // itself, and a design section after the item is not compared.
        QTest::newRow("distinct") << QByteArrayList{"S:A1", "S:A2", "D:Hello"} << false;
        QTest::newRow("case differs") << QByteArrayList{"S:ab1", "S:AB1"} << true;
        QTest::newRow("equals a design caption") << QByteArrayList{"D:Mugs", "S:MUGS"} << true;
        QTest::newRow("equals an input keyword") << QByteArrayList{"I:TEXTBOX", "S:textbox"} << true;
        QTest::newRow("blank code in slot 0") << QByteArrayList{"S:"} << true;
        QTest::newRow("design after item is not checked") << QByteArrayList{"S:A1", "D:a1"} << false;
        // A shop item is checked by the code its page holds.
        QTest::newRow("codes equal once blanks go") << QByteArrayList{"S:Blue mug", "S:BLUEMUG"} << true;
        // Traced: "-\" ;" holds no letter or digit, so the held code is blank; "A-1" is held as
        // "A1", equal to the caption "a1"; "A 1", "A-2" and "a\"3" become A1, A2 and a3, all
        // distinct.
        QTest::newRow("code of punctuation only") << QByteArrayList{"S:-\" ;"} << true;
        QTest::newRow("design caption equals a held code") << QByteArrayList{"D:a1", "S:A-1"} << true;
        QTest::newRow("codes distinct once held") << QByteArrayList{"S:A 1", "S:A-2", "S:a\"3"} << false;
    }
    void duplicateCodes()
    {
        QFETCH(QByteArrayList, slots);
        QFETCH(bool, bad);
        SiteFixture site;
        site.state.loadedPageName = "shop.html";
        for (int i = 0; i < slots.size(); ++i) {
            site.full(i);
            const QByteArray text = slots[i].mid(2);
            switch (slots[i][0]) {
            case 'S':
                site.shopItem(i, text, "Mug", "1.00");
                break;
            case 'I':
                site.inputField(i, text, "Name", "NO");
                break;
            default:
                site.designSection(i, text);
            }
        }
        // The first write is a preview: it sets the bad-code flag and the count but lists no page.
        site.html();
        QCOMPARE(site.lastResult.badItemCode, bad);
        QCOMPARE(site.state.duplicateCodesFound, qint16(bad ? 1 : 0));
        QVERIFY(site.state.duplicateCodePages.isEmpty()); // a preview lists no pages
        // During an output run the page is listed; the flag stays until cleared.
        site.state.timerRequest = OutputRunning;
        // Two writes in an output run append the page name twice, each preceded by CR LF, so the
        // list is not reset between writes.
        site.html();
        site.html();
        QCOMPARE(site.state.duplicateCodePages, bad ? QByteArray("\r\nshop.html\r\nshop.html") : QByteArray());
    }

    // The blank line between the two sentences is CR LF twice; qmtool prints the same warning on
    // one line, where that pair shows as two blanks.
    void warningText()
    {
        QCOMPARE(DuplicateCodeWarning("shop.html"),
                 QByteArray("WARNING: shop.html has shopping items with duplicate or blank item codes.\r\n\r\n"
                            "Please correct this as it will cause problems when operating the shopping cart."));
    }

    // 101 slots are filled, yet only 100 section tables are written and the counter stops at 100,
    // so the scan covers the first 100 slots only.
    void slotScan()
    {
        SiteFixture site;
        for (int i = 0; i < 101; ++i)
            site.full(i).bar.visible = false;
        const QByteArray html = site.html();
        QCOMPARE(site.state.currentSection, qint16(100));
        QCOMPARE(html.count("<table border=0 width=595 cellpadding=0 cellspacing=0><tr>\r\n"), 100);
        // A hidden slot ends the page.
        site.page.slot(3).boxVisible = false;
        // With slot 3's box hidden, slots 0 to 2 are written and the counter stops on the hidden
        // slot.
        QCOMPARE(site.html().count("<table border=0 width=595 cellpadding=0 cellspacing=0><tr>\r\n"), 3);
        QCOMPARE(site.state.currentSection, qint16(3));
    }

    // The section number the writer leaves is known before it runs (an
    // output run and the tool go on from it): the first slot not in use, or
    // the one the state held when the page is refused.
    void sectionAfterWritingIsWhatTheWriterLeaves_data()
    {
        QTest::addColumn<int>("sections");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("folder");
        QTest::newRow("no section") << 0 << QByteArray("index.html") << true;
        QTest::newRow("three sections") << 3 << QByteArray("index.html") << true;
        QTest::newRow("every slot") << 101 << QByteArray("index.html") << true;
        QTest::newRow("unsafe name") << 3 << QByteArray("../x.html") << true;
        QTest::newRow("no folder") << 3 << QByteArray("index.html") << false;
    }
    void sectionAfterWritingIsWhatTheWriterLeaves()
    {
        QFETCH(int, sections);
        QFETCH(QByteArray, name);
        QFETCH(bool, folder);
        SiteFixture site;
        for (int i = 0; i < sections; ++i)
            site.full(i);
        site.state.loadedPageName = name;
        if (!folder)
            site.state.outputFolder.clear();
        // The counter is set to 57 first, so a refused page (an unsafe name, no output folder)
        // must leave 57, while a written one leaves the first slot not in use; SectionAfterWriting
        // must predict either case before the write.
        site.state.currentSection = 57;
        const qint16 expected = SectionAfterWriting(site.page, site.state);
        WritePageHtml(site.page, site.state, {});
        QCOMPARE(site.state.currentSection, expected);
    }

    // Box position and width are in the slots' own units: 9240 wide at 0 is a full-width section,
    // 4620 at 0 the left half and 4620 at 4620 the right half, each opening its own table markup;
    // any other width writes only two line ends.
    void writerChosenByBox_data()
    {
        QTest::addColumn<float>("left");
        QTest::addColumn<float>("width");
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("full") << 0.0f << 9240.0f << QByteArray("<table border=0 width=595 cellpadding=0 cellspacing=0><tr>\r\n");
        QTest::newRow("left") << 0.0f << 4620.0f
                              << QByteArray("<table border=0 width=595 cellpadding=0 cellspacing=0><tr><td width=50% valign=top>\r\n");
        QTest::newRow("right") << 4620.0f << 4620.0f << QByteArray("</td><td width=50% valign=top>\r\n");
        QTest::newRow("other width") << 0.0f << 4000.0f << QByteArray("\r\n\r\n");
    }
    void writerChosenByBox()
    {
        QFETCH(float, left);
        QFETCH(float, width);
        QFETCH(QByteArray, start);
        SiteFixture site;
        SectionSlot &s = site.full(0);
        s.boxLeft = left;
        s.boxWidth = width;
        // The anchor file "sid0.tmp" puts "<a name=top></a>" ahead of the section, so the expected
        // start is checked right after it.
        site.writeWork("sid0.tmp", "top");
        const QByteArray html = site.html();
        QVERIFY2(site.sections(html).startsWith("<a name=top></a>" + start), html.constData());
        if (width == 4000.0f)
            QCOMPARE(site.sections(html), QByteArray("<a name=top></a>\r\n\r\n"));
    }

    // The page name, a mail subject holding "</script>" and line ends, and a backslash as currency
    // symbol all go into script strings: quotes and apostrophes get a backslash, the "<" of the
    // end tag becomes \x3C so the element cannot close early, CR LF become \r\n, and the backslash
    // is doubled.
    void scriptTextsAreEscaped()
    {
        SiteFixture site;
        site.state.loadedPageName = "Bob's \"best\".html";
        site.page.settings.currency = "\\ : Odd : ODD";
        // This merchant setting makes qmval2 carry the mail subject, so its escaping can be
        // checked.
        site.page.settings.responseEmail = " Merchant Configured";
        site.page.settings.mailSubject = "id'1</script>\r\n";
        site.full(0);
        site.shopItem(0, "A1", "Mug", "1.00");
        const QByteArray html = site.html();
        QVERIFY(html.contains("thispage=\"Bob\\'s \\\"best\\\".html\";\r\n"));
        QVERIFY(html.contains("qmval2=\"id\\'1\\x3C/script>\\r\\n\";\r\n"));
        QVERIFY(html.contains("[library part 1:\"\\\\\";library part 2]"));
    }

    // In the cart call the apostrophe and the quotes are removed and the CR LF becomes one blank,
    // so "Bob's \"big\"\r\njug" reads Bobs big jug; the "%" of the price stays.
    void shopItemCallNeverBreaksTheScript()
    {
        SiteFixture site;
        site.full(0);
        site.shopItem(0, "A1", "Blue mug", "4.50");
        site.full(1);
        site.shopItem(1, "B2", "Bob's \"big\"\r\njug", "10%");
        const QByteArray html = site.html();
        QVERIFY(html.contains("onclick=\"addToCart('Item A1: Blue mug','4.50', document.qmorder.CodeamountA1.value)\">"));
        QVERIFY(html.contains("onclick=\"addToCart('Item B2: Bobs big jug','10%', document.qmorder.CodeamountB2.value)\">"));
    }

    // A section made a shop item keeps the texts it had, and a project file
    // may hold anything: the page holds the code, the description and the
    // price as the shop-item editor would have left them, so that the amount
    // field's name and the Add To Cart call stay well formed.
    void shopItemTextsAreHeldToTheirCharacters_data()
    {
        // The raw code, description and price first, then what the page shows for each.
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QByteArray>("description");
        QTest::addColumn<QByteArray>("price");
        QTest::addColumn<QByteArray>("name");      // the code as the page holds it
        QTest::addColumn<QByteArray>("itemText");  // the description in the item cell
        QTest::addColumn<QByteArray>("callText");  // the description in the cart call
        QTest::addColumn<QByteArray>("priceText"); // the price in its cell and the call
        // Traced: "A1\" onfocus=\"x" keeps its letters and digits, A1onfocusx, so no onfocus
        // attribute can form; "Mug&#39;);window.hit=1;//" loses "#", ";" and "'", becoming
        // Mug&39)window.hit=1//, no longer a character reference; "$1,234.50 'x" keeps digits and
        // the point, 1234.50.
        QTest::newRow("blank in the code") << QByteArray("Blue mug") << QByteArray("Mug") << QByteArray("4.50")
                                           << QByteArray("Bluemug") << QByteArray("Mug") << QByteArray("Mug")
                                           << QByteArray("4.50");
        QTest::newRow("quote in the code") << QByteArray("A1\" onfocus=\"x") << QByteArray("Mug") << QByteArray("4.50")
                                           << QByteArray("A1onfocusx") << QByteArray("Mug") << QByteArray("Mug")
                                           << QByteArray("4.50");
        QTest::newRow("junk of every kind in the code")
            << QByteArray("a\"b >c\td&#39;") << QByteArray("Mug") << QByteArray("4.50") << QByteArray("abcd39")
            << QByteArray("Mug") << QByteArray("Mug") << QByteArray("4.50");
        QTest::newRow("character reference in the description")
            << QByteArray("A1") << QByteArray("Mug&#39;);window.hit=1;//") << QByteArray("4.50") << QByteArray("A1")
            << QByteArray("Mug&39)window.hit=1//") << QByteArray("Mug&39)window.hit=1//") << QByteArray("4.50");
        // In the item cell the line break stays, while in the call it becomes a blank; the
        // apostrophe, "<", ">", the comma, the braces and the quotes go, and "&" stays.
        QTest::newRow("apostrophes, markup and a line break in the description")
            << QByteArray("A1") << QByteArray("Bob's <b>big</b>\r\njug, {new} & \"cheap\"") << QByteArray("4.50")
            << QByteArray("A1") << QByteArray("Bobs bbig/b\r\njug new & cheap")
            << QByteArray("Bobs bbig/b jug new & cheap") << QByteArray("4.50");
        QTest::newRow("junk in the price") << QByteArray("A1") << QByteArray("Mug") << QByteArray("$1,234.50 'x")
                                           << QByteArray("A1") << QByteArray("Mug") << QByteArray("Mug")
                                           << QByteArray("1234.50");
    }
    void shopItemTextsAreHeldToTheirCharacters()
    {
        QFETCH(QByteArray, code);
        QFETCH(QByteArray, description);
        QFETCH(QByteArray, price);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, itemText);
        QFETCH(QByteArray, callText);
        QFETCH(QByteArray, priceText);
        SiteFixture site;
        site.full(0);
        site.shopItem(0, code, description, price);
        const QByteArray html = site.html();
        QVERIFY2(html.contains("<INPUT TYPE=\"hidden\" NAME=\"Codeamount" + name + "\" VALUE=\"1\" SIZE=\"3\">"),
                 html.constData());
        QVERIFY2(html.contains("<INPUT TYPE=\"button\" NAME=\"Codeadd" + name
                               + "\" VALUE=\"Add To Cart\" onclick=\"addToCart('Item " + name + ": " + callText + "','"
                               + priceText + "', document.qmorder.Codeamount" + name + ".value)\">"),
                 html.constData());
        // The item cell shows the held code and description; the price cell shows the currency
        // symbol the page settings give, before the held price.
        QVERIFY(html.contains("Item " + name + ": <font face=\"Arial\" size=2 color=#000000>" + itemText + "</td>"));
        QVERIFY(html.contains("color=#000000>" + CurrencySymbol(site.page.settings.currency) + priceText + "</td>"));

        // Read back as a browser reads them: every INPUT tag holds the four
        // attributes written, and the call names the amount field that is there.
        static const QRegularExpression tag(
            QStringLiteral("<INPUT((?: [A-Za-z]+=(?:\"[^\"]*\"|[^\\s\"'>]+))*)>"));
        // An attribute matches only when it is quoted or a bare run without blanks, quotes or ">",
        // so a tag that a stray character breaks is not read as whole.
        static const QRegularExpression attribute(QStringLiteral(" ([A-Za-z]+)=(?:\"([^\"]*)\"|([^\\s\"'>]+))"));
        // The item text may hold no apostrophe, backslash or line end, and the price only digits,
        // points and "%", so the call is read exactly as the page writes it.
        static const QRegularExpression call(QStringLiteral(
            "^addToCart\\('Item ([A-Za-z0-9]*): [^'\\\\\\r\\n]*','[0-9.%]*', document\\.qmorder\\.Codeamount([A-Za-z0-9]*)\\.value\\)$"));
        const QString page = QString::fromLatin1(html);
        // Exactly two INPUT tags, the amount field and the button, and each must carry its four
        // attribute names in the order the loop checks.
        QCOMPARE(page.count(QStringLiteral("<INPUT")), 2);
        QStringList names;
        QString onclick;
        for (auto it = tag.globalMatch(page); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            QStringList keys;
            for (auto a = attribute.globalMatch(m.captured(1)); a.hasNext();) {
                const QRegularExpressionMatch am = a.next();
                keys << am.captured(1);
                if (am.captured(1) == QLatin1String("NAME"))
                    names << am.captured(2);
                if (am.captured(1) == QLatin1String("onclick"))
                    onclick = am.captured(2);
            }
            QVERIFY2(keys == QStringList({"TYPE", "NAME", "VALUE", "SIZE"})
                         || keys == QStringList({"TYPE", "NAME", "VALUE", "onclick"}),
                     qPrintable(m.captured(0)));
        }
        // The amount field comes before the button, and both names are a fixed prefix plus the
        // held code.
        QCOMPARE(names, QStringList({"Codeamount" + QString::fromLatin1(name), "Codeadd" + QString::fromLatin1(name)}));
        // No character reference the browser would decode before the script runs.
        QVERIFY2(!onclick.contains(QLatin1Char('#')) && !onclick.contains(QLatin1Char(';')), qPrintable(onclick));
        const QRegularExpressionMatch m = call.match(onclick);
        QVERIFY2(m.hasMatch(), qPrintable(onclick));
        // The code in the item text and the amount field the call reads must both be the held
        // code.
        QCOMPARE(m.captured(1), QString::fromLatin1(name));
        QCOMPARE(m.captured(2), QString::fromLatin1(name));
    }

    // Half of the page width is written with its unit kept and a point as decimal mark: 595 gives
    // 297.5, 600 gives 300 with no fraction, 95% gives 47.5%, and a width with no number is
    // written as it is.
    void halfWidthIsWrittenWithPointWhateverTheLocale_data()
    {
        QTest::addColumn<QByteArray>("width");
        QTest::addColumn<QByteArray>("half");
        QTest::newRow("pixels") << QByteArray("595") << QByteArray("297.5");
        QTest::newRow("even") << QByteArray("600") << QByteArray("300");
        QTest::newRow("percentage") << QByteArray("95%") << QByteArray("47.5%");
        QTest::newRow("no number") << QByteArray("wide") << QByteArray("wide");
    }
    void halfWidthIsWrittenWithPointWhateverTheLocale()
    {
        QFETCH(QByteArray, width);
        QFETCH(QByteArray, half);
        // Run once more by CTest with LC_ALL=de_DE.UTF-8, where the system
        // writes numbers with a decimal comma.
        if (qgetenv("LC_ALL").startsWith("de_"))
            QCOMPARE(Numbers::systemDecimalSeparator(), QChar(','));
        // A half-width section with its bar shown and one line of HTML writes a rule of half the
        // page width, which must equal what HalfPageWidth gives for the same setting.
        SiteFixture site;
        site.page.settings.pageWidth = width;
        site.half(0, false).bar.visible = true;
        site.plainHtml(0, "x");
        const QByteArray html = site.html();
        QVERIFY2(html.contains("<hr width=" + half + ">\r\n"), html.constData());
        QCOMPARE(HalfPageWidth(width), half);
    }

    // Each name would leave the folder, hold a path separator, name no file or hold a control
    // byte; the writer refuses it before writing anything.
    void unsafePageNameIsNotWritten_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("slash") << QByteArray("../evil.html");
        QTest::newRow("backslash") << QByteArray("a\\b.html");
        QTest::newRow("dot dot") << QByteArray("..");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("control byte") << QByteArray("a\nb.html");
    }
    void unsafePageNameIsNotWritten()
    {
        QFETCH(QByteArray, name);
        SiteFixture site;
        site.state.loadedPageName = name;
        PageWriteResult result;
        QVERIFY(!WritePageHtml(site.page, site.state, {}, &result));
        QVERIFY(!result.written);
        QVERIFY(result.error.contains("cannot be used as a file name"));
        // No file at all in the fixture's root shows that nothing was written under any name.
        QCOMPARE(QDir(site.root.path()).entryList(QDir::Files).size(), 0);
    }

    // A folder that does not exist cannot take the page; the writer fails and its error names the
    // page file.
    void unwritableFolderIsReported()
    {
        SiteFixture site;
        site.state.outputFolder = site.root.path() + "/missing/folder";
        PageWriteResult result;
        QVERIFY(!WritePageHtml(site.page, site.state, {}, &result));
        QVERIFY(!result.written);
        QVERIFY(result.error.contains("index.html"));
    }

    // With the output folder cleared, the writer refuses the page and says there is none.
    void noOutputFolderIsReported()
    {
        SiteFixture site;
        site.full(0);
        site.cartDisplay(0);
        site.state.outputFolder.clear();
        PageWriteResult result;
        QVERIFY(!WritePageHtml(site.page, site.state, {}, &result));
        QVERIFY(result.error.contains("No output folder"));
    }

    // Replacing keeps the old file's permissions: set to owner read-write and group read, they are
    // the same after "new" is written.
    void outputFileIsReplacedWhole()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("page.html");
        SiteFixture::writeTo(path, "old");
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        QString error;
        QVERIFY(WriteOutputFile(path, "new", &error));
        QByteArray bytes;
        QVERIFY(Files::readAll(path, &bytes));
        QCOMPARE(bytes, QByteArray("new"));
        const QFile::Permissions posix = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
            | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(QFile::permissions(path) & posix, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        // A target that cannot be replaced stays as it was, and no part file is left.
        QDir().mkpath(dir.filePath("folder.html"));
        QVERIFY(!WriteOutputFile(dir.filePath("folder.html"), "x", &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(QFileInfo(dir.filePath("folder.html")).isDir());
        // A parent folder that does not exist fails too; afterwards the folder holds only the
        // blocking folder and the first page, so neither failure left a file behind.
        QVERIFY(!WriteOutputFile(dir.filePath("missing/page.html"), "x", &error));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList({"folder.html", "page.html"}));
    }

    // During an output run the pictures of a page are copied side by side,
    // yet the failed copies are noted in section order, as files the page
    // lacks and not as messages (the run tells them once); a section picture
    // named like a cart picture is still replaced by the cart's when the cart
    // display comes after it.
    void pictureCopiesAreReportedInSectionOrder()
    {
        // Six sections each show a picture, one named like the cart's del.gif, and a cart display
        // follows in slot 6; b.jpg gets its own short bytes, the rest the same GIF bytes.
        SiteFixture site;
        QTemporaryDir out;
        site.state.outputFolder = out.path();
        site.state.timerRequest = OutputRunning;
        const QByteArray gif = QByteArray("GIF89a") + QByteArray("\x10\x00\x08\x00", 4) + QByteArray(64, 'x');
        const QList<QByteArray> names = {"a.gif", "b.jpg", "c.gif", "d.gif", "del.gif", "e.gif"};
        for (int i = 0; i < names.size(); ++i) {
            site.full(i);
            site.designSection(i, "Section " + QByteArray::number(i));
            site.page.slot(i).bar.caption = names[i];
            site.writeImage(names[i], names[i] == "b.jpg" ? QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00 broken", 18) : gif);
        }
        site.full(6);
        site.cartDisplay(6);
        // Folders in the way of two of the copies.
        QDir().mkpath(out.path() + "/images/a.gif");
        QDir().mkpath(out.path() + "/images/d.gif");
        // With folders in place of a.gif and d.gif the page is still written; those two copies
        // appear only in the unwritten list, in section order, each with an error naming its path,
        // and exactly one message is raised, carrying ImageFileErrorTitle.
        site.html();
        QVERIFY(site.lastResult.written);
        QStringList seen;
        // Each message is cut to its title and the text before the first colon.
        for (const OutputMessage &m : site.lastResult.messages)
            seen << (m.title.isEmpty() ? QString() : m.title + ": ") + m.text.section(QLatin1Char(':'), 0, 0);
        QCOMPARE(seen.size(), 1);
        QVERIFY2(seen[0].startsWith(ImageFileErrorTitle), qPrintable(seen.join('|')));
        QStringList unwritten;
        for (const UnwrittenFile &file : site.lastResult.unwritten) {
            QVERIFY2(file.error.contains(file.path), qPrintable(file.error));
            unwritten << file.path;
        }
        QCOMPARE(unwritten, (QStringList{out.path() + "/images/a.gif", out.path() + "/images/d.gif"}));
        QByteArray copied;
        QVERIFY(Files::readAll(out.path() + "/images/c.gif", &copied));
        QCOMPARE(copied, gif);
        // del.gif holds the work root's cart picture, not the section's GIF, since the cart
        // display comes later.
        QVERIFY(Files::readAll(out.path() + "/images/del.gif", &copied));
        QCOMPARE(copied, QByteArray("GIF89a del"));
    }

    // Text the working folder keeps for a section file that could not take
    // it, the file never on disk: the page holds it, for every kind of
    // section file the writer reads.
    void keptTextOfAFileNeverWrittenIsInThePage_data()
    {
        // Each row names a work file of slot 0 and the text kept for it; the page must show that
        // text in the form the writer gives it.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("kept");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("paragraph") << "02.tmp" << QByteArray("Typed while the disk was full")
                                   << QByteArray("Typed while the disk was full");
        QTest::newRow("anchor") << "sid0.tmp" << QByteArray("welcome") << QByteArray("<a name=welcome></a>");
        QTest::newRow("links") << "url0.tmp" << QByteArray("Welcome\x01" "start.html\x02")
                               << QByteArray("<a href=\"start.html\">Welcome</a>");
        QTest::newRow("picture link") << "img0.tmp" << QByteArray("big.html") << QByteArray("<a href=\"big.html\">");
        QTest::newRow("alternate text") << "alt0.tmp" << QByteArray("Our logo") << QByteArray("Our logo");
    }
    void keptTextOfAFileNeverWrittenIsInThePage()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, kept);
        QFETCH(QByteArray, written);
        SiteFixture site;
        site.full(0);
        site.designSection(0, "Welcome");
        // Paragraph 2 and the picture at the left are shown, so that the paragraph, picture link
        // and alternate text rows have a place in the page.
        site.page.slot(0).paragraph(2).visible = true;
        site.logoAtLeft(0);
        {
            // While this object lives, writing the row's file fails, and
            // WorkFolder::OnFailure::Keep keeps the text in the work folder object; the object is
            // destroyed before the page is written.
            const FileSizeLimit full(4);
            QVERIFY(!site.state.work.writeFile(file, kept, WorkFolder::OnFailure::Keep));
        }
        // The file is not on disk and is the only one listed as unwritten, so the page can get the
        // text only from what the work folder kept; no message is raised for it.
        QVERIFY(!QFileInfo::exists(site.state.work.filePath(file)));
        QCOMPARE(site.state.work.unwrittenFiles(), QStringList{file});
        const QByteArray html = site.html();
        QVERIFY(site.lastResult.written);
        QVERIFY2(html.contains(written), html.constData());
        QVERIFY(site.lastResult.messages.isEmpty());
    }

    // The cart pictures come from the work root: one missing there is not
    // written (an empty one would pass for it) and is among the files the
    // page lacks; the other is written.
    void missingCartPictureIsNotWritten_data()
    {
        // Run once as a preview and once during an output run.
        QTest::addColumn<bool>("outputRun");
        QTest::newRow("preview") << false;
        QTest::newRow("output run") << true;
    }
    void missingCartPictureIsNotWritten()
    {
        QFETCH(bool, outputRun);
        SiteFixture site;
        QTemporaryDir out;
        site.state.outputFolder = out.path();
        if (outputRun)
            site.state.timerRequest = OutputRunning;
        const QString source = site.state.work.workRoot() + "/cart.gif";
        // With cart.gif gone from the work root there is nothing to copy: the target is never
        // created, not even empty, and the one unwritten entry names the target with an error
        // beginning "Cannot read" and the source path; a preview also raises one message, an
        // output run none.
        QVERIFY(QFile::remove(source));
        site.full(0);
        site.cartDisplay(0);
        site.html();
        QVERIFY(site.lastResult.written);
        const QString target = out.path() + "/images/cart.gif";
        QCOMPARE(site.lastResult.unwritten.size(), 1);
        QCOMPARE(site.lastResult.unwritten[0].path, target);
        QVERIFY2(site.lastResult.unwritten[0].error.startsWith("Cannot read " + source + ": "),
                 qPrintable(site.lastResult.unwritten[0].error));
        QCOMPARE(site.lastResult.messages.size(), outputRun ? 0 : 1);
        QVERIFY(!QFileInfo::exists(target));
        QByteArray del;
        // The other cart picture, still in the work root, is copied.
        QVERIFY(Files::readAll(out.path() + "/images/del.gif", &del));
        QCOMPARE(del, QByteArray("GIF89a del"));
    }

    // The heaviest pages people make are linked whole, every record in every
    // paragraph, byte for byte as the records applied one after the other
    // link them: many records to many words, long paragraphs with every word
    // twice, and one paragraph naming hundreds of partners.
    void heavyRealPagesAreLinkedWhole_data()
    {
        // Columns: sections filled, bytes of each paragraph (0 for 120 random words), link records
        // in each section's file, address length, the first record's address length, and the
        // number of links the page must hold.
        QTest::addColumn<int>("sections");
        QTest::addColumn<int>("paragraphBytes"); // about; 0: 120 words
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("addressBytes");
        QTest::addColumn<int>("firstAddressBytes"); // the first record's
        QTest::addColumn<int>("links");
        // Traced counts: 100 sections of three 120-word paragraphs, every word a record, give 100
        // × 3 × 120 = 36000 links; each of 100 words twice in each of 300 paragraphs gives 60000;
        // one section whose first paragraph names each of 600 partners once gives 600.
        QTest::newRow("30 words, a record each, 120 words a paragraph") << 100 << 0 << 30 << 40 << 40 << 36000;
        QTest::newRow("100 records, each twice in paragraphs of 27,500 bytes") << 100 << 27500 << 100 << 35 << 35
                                                                               << 60000;
        // The most work a page's links can take: paragraphs of 28,000 bytes
        // and the first record's links adding nearly all the page's 16 MiB,
        // so every record after it goes through a long text.
        QTest::newRow("the heaviest: a long address first") << 100 << 28000 << 100 << 40 << 22500 << 60000;
        QTest::newRow("one paragraph naming 600 partners") << 1 << 0 << 600 << 100 << 100 << 600;
    }
    void heavyRealPagesAreLinkedWhole()
    {
        QFETCH(int, sections);
        QFETCH(int, paragraphBytes);
        QFETCH(int, records);
        QFETCH(int, addressBytes);
        QFETCH(int, firstAddressBytes);
        QFETCH(int, links);
        SiteFixture site;
        // A fixed seed makes the paragraphs the same on every run.
        QRandomGenerator random(7);
        // Words no other word holds: "w" and a number, or two names for a
        // partner.
        QList<QByteArray> words;
        static const char *first[] = {"Alder", "Birch", "Cedar", "Damson", "Elder", "Fennel", "Gorse", "Hazel",
                                      "Iris", "Juniper", "Kale", "Larch", "Maple", "Nettle", "Oak", "Poppy",
                                      "Quince", "Rowan", "Sorrel", "Thyme", "Ulmus", "Vetch", "Willow", "Yarrow"};
        static const char *second[] = {"Mill", "Farm", "Bakery", "Dairy", "Orchard", "Press", "Apiary", "Forge",
                                       "Garden", "Smokery", "Brewery", "Creamery", "Grange", "Meadow", "Vineyard",
                                       "Kitchen", "Market", "Pantry", "Larder", "Yard", "Barn", "Croft", "Wharf",
                                       "Lodge", "Works"};
        // For 600 records the word pairs first name r % 24 with second name r / 24: 24 × 25 = 600
        // distinct pairs, so no partner's name is another's.
        for (int r = 0; r < records; ++r)
            words << (records == 600 ? QByteArray(first[r % 24]) + ' ' + second[r / 24]
                                     : "w" + QByteArray::number(100 + r));
        QByteArray linkFile;
        QList<QByteArray> addresses;
        for (int r = 0; r < records; ++r) {
            QByteArray address = "https://partners.example.com/" + QByteArray::number(r) + "/";
            const int bytes = r == 0 ? firstAddressBytes : addressBytes;
            // The "p" padding makes each address exactly `bytes` long, counting the five bytes of
            // ".html", once `bytes` exceeds the prefix plus five; otherwise no padding is added.
            address += QByteArray("p").repeated(qMax(0, bytes - int(address.size()) - 5)) + ".html";
            addresses << address;
            // One link file serves every section: word, \x01, address and \x02 for each record in
            // order.
            linkFile += words[r] + '\x01' + address + '\x02';
        }
        QList<QByteArray> texts;
        for (int i = 0; i < sections; ++i) {
            site.full(i);
            for (int n = 1; n <= 3; ++n) {
                QByteArray text;
                if (records == 600 && n == 1) {
                    text = "Our partners:";
                    for (const QByteArray &w : words)
                        text += "\r\n" + w + ", since " + QByteArray::number(1950 + random.bounded(70));
                } else if (records == 600) {
                    text = "Ask them about our shop.";
                } else if (paragraphBytes == 0) {
                    for (int k = 0; k < 120; ++k)
                        text += (k ? " " : "") + words[random.bounded(records)];
                } else {
                    // Every record's word twice, at random places among plain words.
                    text = WordsTwiceAmong(random, words, {"bread"}, paragraphBytes);
                }
                site.paragraph(i, n, text);
                texts << text;
            }
            site.writeWork(SectionFiles::linkFile(i), linkFile);
        }
        const QByteArray html = site.html();
        QVERIFY(site.lastResult.written);
        // No bound was reached and no record left out, and the count of closing anchors equals the
        // expected links.
        QCOMPARE(int(site.lastResult.linkBoundsReached), int(NoLinkBound));
        QVERIFY(site.lastResult.leftOutLinks.isEmpty());
        QCOMPARE(html.count("</a>"), links);
        // The first and the last paragraph as the records, applied one after
        // the other with nothing left out, link them.
        for (const QByteArray &text : {texts.first(), texts.last()}) {
            // Applying the records one by one with InsertWordLinks, then escaping for HTML, gives
            // exactly the text the page must hold; checked for the first and the last paragraph.
            QByteArray linked = text;
            for (int r = 0; r < records; ++r)
                linked = InsertWordLinks(linked, addresses[r], words[r]);
            QVERIFY(html.contains(EscapeHtmlText(linked)));
        }
    }

    // The names of left-out records, one line a section, as every message
    // and qmtool give them: control bytes of the words escaped (a NUL would
    // end the line), long words cut short; and the bounds they met.
    void leftOutLinkNames_data()
    {
        // Each case passes LeftOutLinkNames one entry for section index 2, record 1; the section
        // shows as 3, counted from one.
        QTest::addColumn<QByteArray>("words");
        QTest::addColumn<qsizetype>("count");
        QTest::addColumn<QString>("name");
        // A count of 1 names the word alone, and 3000 adds "and 2999 more". Control bytes become
        // lowercase \x escapes, Windows-1252 letters show as their characters, and a word of 50
        // bytes is cut to 40 followed by "...".
        QTest::newRow("one") << QByteArray("summer sale") << qsizetype(1)
                             << QStringLiteral("shop.html, section 3, link \"summer sale\"");
        QTest::newRow("and more") << QByteArray("x") << qsizetype(3000)
                                  << QStringLiteral("shop.html, section 3, link \"x\" and 2999 more");
        QTest::newRow("control bytes") << QByteArray("a\0b\tc\r\nd\x7F", 9) << qsizetype(1)
                                       << QStringLiteral("shop.html, section 3, link \"a\\x00b\\x09c\\x0d\\x0ad\\x7f\"");
        QTest::newRow("Windows-1252") << QByteArray("caf\xE9 \x80") << qsizetype(1)
                                      << QStringLiteral("shop.html, section 3, link \"caf\u00E9 \u20AC\"");
        QTest::newRow("cut short") << QByteArray(50, 'w') << qsizetype(2)
                                   << QStringLiteral("shop.html, section 3, link \"%1...\" and 1 more").arg(QString(40, 'w'));
        // The five bytes the code page leaves undefined are no characters to
        // show; a cut never splits an escape.
        QTest::newRow("undefined bytes") << QByteArray("a\x81\x8D\x8F\x90\x9D") << qsizetype(1)
                                         << QStringLiteral("shop.html, section 3, link \"a\\x81\\x8d\\x8f\\x90\\x9d\"");
        // 39 letters and the \x01 escape make 40 characters, so the cut comes after the whole
        // escape and the \x02 byte is dropped.
        QTest::newRow("cut after an escape") << QByteArray(39, 'w') + QByteArray("\x01\x02", 2) << qsizetype(1)
                                             << QStringLiteral("shop.html, section 3, link \"%1\\x01...\"").arg(QString(39, 'w'));
    }
    void leftOutLinkNames()
    {
        QFETCH(QByteArray, words);
        QFETCH(qsizetype, count);
        QFETCH(QString, name);
        const QStringList names = LeftOutLinkNames("shop.html", {LeftOutLink{2, 1, words, count}});
        QCOMPARE(names, QStringList{name});
        // Every character of the name is at least a blank and lies outside DEL and the C1 range,
        // so none can break the line.
        for (const QChar c : names.first())
            QVERIFY(c.unicode() >= 0x20 && (c.unicode() < 0x7F || c.unicode() > 0x9F));
    }
    void leftOutLinkNamesKeepThePageName()
    {
        // The page name holds "%2"; it must come through as it is, not be taken as a QString::arg
        // placeholder.
        QCOMPARE(LeftOutLinkNames("50%2off.html", {LeftOutLink{0, 0, "tea", 1}}),
                 QStringList{QStringLiteral("50%2off.html, section 1, link \"tea\"")});
    }
    // The reason names whichever bounds were met, both joined by "and"; with none reached it is
    // empty.
    void leftOutLinksReason()
    {
        const QString what = QStringLiteral("They were left out because the link files of their sections would make the page %1. "
                                            "Remove or shorten those links in the Link Manager.");
        QCOMPARE(LeftOutLinksReason(LinkGrowthBound), what.arg(QStringLiteral("too large")));
        QCOMPARE(LeftOutLinksReason(LinkWorkBound), what.arg(QStringLiteral("too slow to write")));
        QCOMPARE(LeftOutLinksReason(LinkGrowthBound | LinkWorkBound), what.arg(QStringLiteral("too large and too slow to write")));
        QCOMPARE(LeftOutLinksReason(NoLinkBound), QString());
    }

    // Link records the page has no room for: the page is written without
    // them and they are named, once; outside an output run in one message,
    // during one only in the result (the run names them at its end).
    void linksLeftOutAreNamed_data()
    {
        QTest::addColumn<bool>("outputRun");
        QTest::newRow("preview") << false;
        QTest::newRow("output run") << true;
    }
    void linksLeftOutAreNamed()
    {
        QFETCH(bool, outputRun);
        SiteFixture site;
        if (outputRun)
            site.state.timerRequest = OutputRunning;
        // The first record links "shop"; ten more each link "a" to an address of 8000 bytes. Each
        // design section holds the word "a" 100 times, so one such record could add 100 × 8000
        // bytes of addresses.
        QByteArray links = "shop\x01shop.html\x02";
        for (int i = 0; i < 10; ++i)
            links += "a\x01" + QByteArray("a ").repeated(4000) + "\x02";
        for (int i = 0; i < 2; ++i) {
            site.full(i);
            site.designSection(i, QByteArray("a shop ").repeated(100));
            site.writeWork(SectionFiles::linkFile(i), links);
        }
        site.full(2);
        // The third section is a shop item whose description holds the same words and which has
        // the same link file.
        site.shopItem(2, "A1", "a shop", "1.00");
        site.writeWork(SectionFiles::linkFile(2), links);
        const QByteArray html = site.html();
        QVERIFY(site.lastResult.written);
        QVERIFY(html.contains("href=\"shop.html\">shop<"));
        // The page stays under twice LinkedGrowthLimit although ten records that each multiply the
        // text were offered.
        QVERIFY(html.size() < 2 * LinkedGrowthLimit);
        const QList<LeftOutLink> &left = site.lastResult.leftOutLinks;
        QCOMPARE(site.lastResult.linkBoundsReached, LinkBounds(LinkGrowthBound));
        // One entry a section, for its first record left out and how many.
        QList<int> sections;
        for (const LeftOutLink &link : left) {
            // Record 0, "shop", is linked, so the first record left out is 1 or later; the count
            // covers that record and those after it, at most 10 − record + 1.
            QVERIFY(link.record >= 1);
            QCOMPARE(link.words, QByteArray("a"));
            QVERIFY(link.count >= 1 && link.count <= 10 - link.record + 1);
            sections << link.section;
        }
        QVERIFY(!sections.isEmpty());
        // No section appears twice: one entry per section.
        QCOMPARE(QSet<int>(sections.begin(), sections.end()).size(), sections.size());
        const QStringList names = LeftOutLinkNames("index.html", left);
        QCOMPARE(names.size(), left.size());
        const LeftOutLink &first = left.first();
        QCOMPARE(names.first(), QStringLiteral("index.html, section %1, link \"a\"%2")
                                    .arg(first.section + 1)
                                    .arg(first.count > 1 ? QStringLiteral(" and %1 more").arg(first.count - 1) : QString()));
        // The preview message begins with its heading and the first name and ends, after a blank
        // line, with the reason for the growth bound.
        if (outputRun) {
            QVERIFY(site.lastResult.messages.isEmpty());
        } else {
            QCOMPARE(site.lastResult.messages.size(), 1);
            const QString text = site.lastResult.messages[0].text;
            QVERIFY2(text.startsWith(QStringLiteral("These links were left out of the page:\r\n") + names.first()),
                     qPrintable(text));
            QVERIFY(text.endsWith(QStringLiteral("\r\n\r\n") + LeftOutLinksReason(LinkGrowthBound)));
        }
    }

    // With the library's second file gone the page is still written: the library text stops after
    // its first part and the currency symbol, the head follows at once, and one message names the
    // missing file.
    void missingLibraryIsReportedAndTheRestWritten()
    {
        SiteFixture site;
        QFile::remove(site.state.work.workRoot() + "/qmdat2.qmj");
        site.full(0);
        site.shopItem(0, "A1", "Mug", "1.00");
        const QByteArray html = site.html();
        QVERIFY(site.lastResult.written);
        QVERIFY(html.contains("[library part 1:\"&#163;<head>"));
        QCOMPARE(site.lastResult.messages.size(), 1);
        QVERIFY(site.lastResult.messages[0].text.contains("qmdat2.qmj"));
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication with no GUI; the moc include supplies
// the meta-object code for a Q_OBJECT class declared in this source file.
QTEST_GUILESS_MAIN(TestPageWriter)
#include "test_pagewriter.moc"
