// The section writers: every kind in full width and both halves, byte for byte.
#include "outputfixture.h"

#include "model/files.h"
#include "output/designcontent.h"
#include "output/outputcontext.h"
#include "output/outputimages.h"
#include "output/sectionwriter.h"

#include <QtTest>

namespace {

// What a writer appends for slot i of the fixture's page.
QByteArray sectionBytes(SiteFixture &site, int i, QList<OutputMessage> *messages = nullptr)
{
    // Builds a fresh context on the fixture's page and working folder, so ctx.out holds only what
    // this call writes. The output folder and run flag come from the fixture state, which means
    // images are copied only when timerRequest is OutputRunning. The currency symbol "&#036;" is
    // what the price cells in shopItemPrice and shopItemFullWidth start with.
    OutputContext ctx(site.page, site.state.work);
    ctx.outputFolder = site.state.outputFolder;
    ctx.outputRun = site.state.timerRequest == OutputRunning;
    ctx.currencySymbol = "&#036;";
    // WriteSectionHtml picks the section kind and writes the section's whole table, opening and
    // closing tags included.
    WriteSectionHtml(ctx, i);
    // Messages such as image errors are gathered on the context during the write and handed out
    // only when the caller asks for them.
    if (messages)
        *messages = ctx.messages;
    return ctx.out;
}

QByteArray designBody(SiteFixture &site, int i)
{
    // Same setup as sectionBytes but with no currency symbol. It calls WriteDesignContent
    // directly, so the expected bytes cover only the design body inside the section's outer table.
    OutputContext ctx(site.page, site.state.work);
    ctx.outputFolder = site.state.outputFolder;
    ctx.outputRun = site.state.timerRequest == OutputRunning;
    WriteDesignContent(ctx, i);
    return ctx.out;
}

QByteArray gif(int width, int height)
{
    // A GIF signature followed by width and height as little-endian 16-bit values, then three zero
    // bytes. For example, gif(120, 60) puts bytes 120, 0, 60, 0 after "GIF89a", and the writer
    // reports that as width=120 height=60 in the img tag.
    QByteArray b("GIF89a");
    b.append(char(width & 0xFF)).append(char(width >> 8)).append(char(height & 0xFF)).append(char(height >> 8));
    return b + QByteArray(3, '\0');
}

// The font line that opens a design paragraph of font size 12 in default black, shared by several
// expected bodies below.
const QByteArray arial12 = "   <font face=\"Arial\" size=3 color=#000000>\r\n    ";

// A design section with one bold paragraph 'Hello' and the image 'logo.gif'.
void logoSection(SiteFixture &site, int i, float imageLeft)
{
    // The paragraph is 5000 wide, which rightImageCell treats as not wider than the picture's
    // column. imageLeft alone decides where the picture goes, as imagePlacement shows. The link
    // and alt-text files supply the href "offers.html" and alt "Logo" seen in the expected bodies.
    site.full(i);
    site.designSection(i, "Hello");
    Paragraph &p = site.page.slot(i).paragraph(1);
    p.bold = true;
    p.fontSize = 12;
    p.width = 5000;
    site.page.slot(i).bar.caption = "logo.gif";
    site.page.slot(i).image.left = imageLeft;
    site.writeImage("logo.gif", gif(120, 60));
    site.writeWork(SectionFiles::imageLinkFile(i), "offers.html");
    site.writeWork(SectionFiles::altTextFile(i), "Logo");
}

} // namespace

class TestSectionWriters : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row gives paragraph 1's text, the image caption and whether the button carries the shop
    // mark, and expects the opening bytes of the kind that should win. The first three rows set
    // the order: html marker over cart, cart over input keyword, input keyword over shop item.
    void kindPrecedence_data()
    {
        QTest::addColumn<QByteArray>("paragraph1");
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<bool>("shopMark");
        QTest::addColumn<QByteArray>("start");
        // The opening a plain html section writes, the same one plainHtmlBytesUnchanged checks in
        // full.
        const QByteArray plain = "<table border=0 width=595 cellpadding=0 cellspacing=0><tr><td valign=top>\r\n\r\n";
        QTest::newRow("html before cart") << QByteArray("<!--html-->x") << QByteArray("Display_Shopping_Cart.gif") << false
                                          << plain;
        QTest::newRow("cart before input")
            << QByteArray("TEXTBOX") << QByteArray("Display_Shopping_Cart.gif") << true
            << QByteArray("<table border=0 width=595 cellpadding=0 cellspacing=0><tr><td valign=top>\r\n<table border=0 cellpadding=3");
        QTest::newRow("input before item") << QByteArray("TEXTBOX") << QByteArray() << true
                                           << QByteArray("<table border=0 width=595 cellpadding=0 cellspacing=0><td>\r\n");
        // Input keywords match only exactly, in capitals with no trailing blank. A near miss falls
        // through to the design opening, which ends in "<tr>".
        QTest::newRow("lower case is no keyword") << QByteArray("textbox") << QByteArray() << false
                                                  << QByteArray("<table border=0 width=595 cellpadding=0 cellspacing=0><tr>\r\n");
        QTest::newRow("trailing blank is no keyword") << QByteArray("TEXTBOX ") << QByteArray() << false
                                                      << QByteArray("<table border=0 width=595 cellpadding=0 cellspacing=0><tr>\r\n");
        // The html marker is also matched case for case; "<!--HTML-->" makes a design section.
        QTest::newRow("marker in capitals is no html") << QByteArray("<!--HTML-->x") << QByteArray() << false
                                                       << QByteArray("<table border=0 width=595 cellpadding=0 cellspacing=0><tr>\r\n");
        // With no keyword and no cart image, the shop mark alone gives the shop item opening with
        // cellpadding=3.
        QTest::newRow("shop item") << QByteArray("A1") << QByteArray() << true
                                   << QByteArray("<table border=0 width=595 cellpadding=3 cellspacing=0>\r\n");
    }
    void kindPrecedence()
    {
        QFETCH(QByteArray, paragraph1);
        QFETCH(QByteArray, image);
        QFETCH(bool, shopMark);
        QFETCH(QByteArray, start);
        SiteFixture site;
        site.full(0);
        site.paragraph(0, 1, paragraph1);
        site.page.slot(0).bar.caption = image;
        // The shop mark is given only where the row asks, so the html and lower-case rows show
        // that the mark does not override their kinds.
        if (shopMark)
            site.page.slot(0).button.caption = Marks::ShopItemCaption;
        const QByteArray out = sectionBytes(site, 0);
        // Only the start is compared, since that is where the kinds differ. On failure the whole
        // output is printed.
        QVERIFY2(out.startsWith(start), out.constData());
    }

    // The full-width text box of the example: prompt 'Your name:', required.
    void fullWidthTextBox()
    {
        // Paragraph 2 holds the prompt and font size 12 gives size=3. The context here has no
        // output folder or currency, since a text box needs neither.
        SiteFixture site;
        site.full(0);
        site.inputField(0, "TEXTBOX", "Your name:", "YES");
        site.page.slot(0).paragraph(2).fontSize = 12;
        OutputContext ctx(site.page, site.state.work);
        WriteSectionHtml(ctx, 0);
        // The prompt "Your name:" is expected as the field name Your_name, with the blank as an
        // underscore and the colon dropped. The prompt sits right-aligned in a 40% cell and the
        // control in a 60% cell.
        const QByteArray expected = "<table border=0 width=595 cellpadding=0 cellspacing=0><td>\r\n"
                                    "<table border=0 width=100% cellpadding=1 cellspacing=0>\r\n"
                                    "<td align=left valign=middle width=40%>\r\n"
                                    "<font face=\"Arial\" size=3 color=#000000>\r\n"
                                    "<p align=right>Your name:</td>\r\n"
                                    "<td align=left valign=bottom width=60%>\r\n"
                                    "<input type=text name=Your_name size=35></td></table></td></table>";
        QCOMPARE(ctx.out, expected);
        // Paragraph 3 "YES" puts the name on the required list. Both lists end each name with a
        // comma.
        QCOMPARE(ctx.requiredFieldList, QByteArray("Your_name,"));
        QCOMPARE(ctx.sortFieldList, QByteArray("Your_name,"));
    }

    void inputFieldLists_data()
    {
        // Each entry is split on '|' into the input keyword, the prompt and paragraph 3. For
        // option buttons paragraph 3 is the group name; for the other input kinds it is the
        // required flag.
        QTest::addColumn<QByteArrayList>("fields"); // keyword|prompt|paragraph 3
        QTest::addColumn<QByteArray>("required");
        QTest::addColumn<QByteArray>("sort");
        QTest::addColumn<QByteArrayList>("controls");
        // E-MAIL fields are always named E-Mail whatever their prompt. The sort list gets the name
        // once per field, and the required list only for the field marked YES.
        QTest::newRow("e-mail named whatever its prompt")
            << QByteArrayList{"E-MAIL|Your address|YES", "E-MAIL|Work mail|NO"} << QByteArray("E-Mail,")
            << QByteArray("E-Mail,E-Mail,")
            << QByteArrayList{"<input type=text name=E-Mail size=35>", "<input type=text name=E-Mail size=35>"};
        // Only the exact text YES marks a field required, and in this row even the checkbox with
        // YES stays off the required list. A text area is written with cols=40 rows=4.
        QTest::newRow("only exact YES is required")
            << QByteArrayList{"TEXTBOX|A|Yes", "TEXT AREA|B|yes", "TEXTBOX|C|NO", "CHECKBOX|D|YES"} << QByteArray()
            << QByteArray("A,B,C,D,")
            << QByteArrayList{"<input type=text name=A size=35>", "<textarea name=B cols=40 rows=4></textarea>",
                              "<input type=text name=C size=35>", "<input type=checkbox name=D value=YES>"};
        // An option button is named after its group and takes its prompt as its value. Only the
        // first button of a new group is checked, and the group joins the sort list once. Group
        // names compare case for case, so "size" starts a second group.
        QTest::newRow("radio group once")
            << QByteArrayList{"OPTION BUTTON|Small|Size", "OPTION BUTTON|Large|Size", "OPTION BUTTON|Red|size"}
            << QByteArray() << QByteArray("Size,size,")
            << QByteArrayList{"<input type=radio checked name=Size value=Small>", "<input type=radio name=Size value=Large>",
                              "<input type=radio checked name=size value=Red>"};
        // A group whose name is already on the sort list as a field is not added again, and its
        // button is not checked.
        QTest::newRow("group named like a field")
            << QByteArrayList{"TEXTBOX|Colour|NO", "OPTION BUTTON|Blue|Colour"} << QByteArray() << QByteArray("Colour,")
            << QByteArrayList{"<input type=text name=Colour size=35>", "<input type=radio name=Colour value=Blue>"};
        // Names are compared as whole comma-separated entries: "Size" does not match "Size?". The
        // third button's group "Size?" matches the text field already on the list, so it is
        // neither checked nor added.
        QTest::newRow("group compared as a whole entry")
            << QByteArrayList{"TEXTBOX|Size?|NO", "OPTION BUTTON|S|Size", "OPTION BUTTON|M|Size?"} << QByteArray()
            << QByteArray("Size?,Size,")
            << QByteArrayList{"<input type=text name=Size? size=35>", "<input type=radio checked name=Size value=S>",
                              "<input type=radio name=Size? value=M>"};
        // A submit button adds to neither list, and its value is always "Send Form" whatever its
        // prompt. Its control cell is 1% wide, as inputFieldLists checks.
        QTest::newRow("submit adds nothing") << QByteArrayList{"SUBMIT BUTTON|Send|YES"} << QByteArray() << QByteArray()
                                             << QByteArrayList{"<input type=submit value=\"Send Form\">"};
        // An empty name is written "": bare, a browser would take the next
        // attribute as its value and post the field as "size=35".
        QTest::newRow("empty prompt") << QByteArrayList{"TEXTBOX||YES"} << QByteArray(",") << QByteArray(",")
                                      << QByteArrayList{"<input type=text name=\"\" size=35>"};
        // A name a browser would cut short is quoted whole; the lists keep
        // the names as they are.
        QTest::newRow("prompt a browser would cut")
            << QByteArrayList{"TEXTBOX|Age (>18):|YES", "CHECKBOX|Gift\twrap|NO", "OPTION BUTTON|Yes|Over 18?>",
                              "OPTION BUTTON||Over 18?>"}
            << QByteArray("Age_>18,") << QByteArray("Age_>18,Gift\twrap,Over_18?>,")
            << QByteArrayList{"<input type=text name=\"Age_>18\" size=35>", "<input type=checkbox name=\"Gift\twrap\" value=YES>",
                              "<input type=radio checked name=\"Over_18?>\" value=Yes>",
                              "<input type=radio name=\"Over_18?>\" value=>"};
        // A CR LF in the prompt becomes one underscore in the name. In the row above, the tab is
        // kept and the name is quoted. The second button of the already-seen group "Over 18?>" is
        // unchecked and has an empty value.
        QTest::newRow("prompt with a line break") << QByteArrayList{"TEXTBOX|Name\r\nplease|NO"} << QByteArray()
                                                  << QByteArray("Name_please,")
                                                  << QByteArrayList{"<input type=text name=Name_please size=35>"};
    }
    // Every field gets its own full-width slot, in order. All of them are written through one
    // context, so the required and sort lists build up across sections exactly as on a real page.
    void inputFieldLists()
    {
        QFETCH(QByteArrayList, fields);
        QFETCH(QByteArray, required);
        QFETCH(QByteArray, sort);
        QFETCH(QByteArrayList, controls);
        SiteFixture site;
        for (int i = 0; i < fields.size(); ++i) {
            const QByteArrayList parts = fields[i].split('|');
            site.full(i);
            site.inputField(i, parts[0], parts[1], parts[2]);
        }
        OutputContext ctx(site.page, site.state.work);
        for (int i = 0; i < fields.size(); ++i) {
            // The size of ctx.out before each write marks where that section's bytes begin.
            const qsizetype before = ctx.out.size();
            WriteSectionHtml(ctx, i);
            const QByteArray section = ctx.out.mid(before);
            // The control must be followed right away by the closing of the inner and outer
            // tables.
            QVERIFY2(section.contains(">\r\n" + controls[i] + "</td></table></td></table>"), section.constData());
            const bool submit = fields[i].startsWith("SUBMIT");
            // Cell widths and alignment depend on the kind: the submit control cell is 1% and the
            // others 60%, and a text area's prompt cell is top-aligned where the others are
            // middle.
            QVERIFY(section.contains(submit ? "valign=bottom width=1%>" : "valign=bottom width=60%>"));
            QVERIFY(section.contains(fields[i].startsWith("TEXT AREA") ? "valign=top width=40%>" : "valign=middle width=40%>"));
        }
        QCOMPARE(ctx.requiredFieldList, required);
        QCOMPARE(ctx.sortFieldList, sort);
    }

    void inputFieldPromptStyleAndColour()
    {
        SiteFixture site;
        // full(0) returns the slot, and a visible bar makes the writer add the closing rule "<hr
        // width=595>".
        site.full(0).bar.visible = true;
        site.inputField(0, "TEXTBOX", "50% \"off\"", "NO");
        Paragraph &p = site.page.slot(0).paragraph(2);
        p.bold = p.italic = p.underline = true;
        p.fontSize = 13.5f;
        // Paragraph 2's back colour goes on the section's outer table as bgcolor=#FFFF00. Its fore
        // colour becomes the font colour #000080, and size 13.5 becomes size=4.
        p.backColor = Colors::fromRgb(255, 255, 0);
        p.foreColor = Colors::fromRgb(0, 0, 128);
        const QByteArray out = sectionBytes(site, 0);
        QVERIFY2(out.startsWith("<table bgcolor=#FFFF00 border=0 width=595 cellpadding=0 cellspacing=0><td>\r\n"), out.constData());
        // The prompt is escaped, % as &#037; and quotes as &quot;. The styles open u, i, b in that
        // order and close in reverse.
        QVERIFY(out.contains("<font face=\"Arial\" size=4 color=#000080>\r\n<p align=right><u><i><b>50&#037; &quot;off&quot;"
                             "</b></i></u></td>\r\n"));
        // In the field name the percent sign and quotes are dropped and the blank becomes an
        // underscore.
        QVERIFY(out.contains("name=50_off size=35>"));
        QVERIFY(out.endsWith("</td></table></td></table>\r\n<hr width=595>\r\n"));
    }

    void shopItemPrice_data()
    {
        QTest::addColumn<QByteArray>("price");
        QTest::addColumn<QByteArray>("cell");
        // A plain price gets the currency symbol in front. A price ending in % is shown as a share
        // "of total" with no symbol, but a lone "%" is treated as money. The cart call always gets
        // the price unchanged.
        QTest::newRow("money") << QByteArray("4.50") << QByteArray("&#036;4.50</td>");
        QTest::newRow("share of the total") << QByteArray("10%") << QByteArray("10%<br>of&nbsp;total</td>");
        QTest::newRow("percent sign alone") << QByteArray("%") << QByteArray("&#036;%</td>");
    }
    void shopItemPrice()
    {
        QFETCH(QByteArray, price);
        QFETCH(QByteArray, cell);
        SiteFixture site;
        site.full(0);
        site.shopItem(0, "A1", "Mug", price);
        const QByteArray out = sectionBytes(site, 0);
        QVERIFY2(out.contains("<font face=\"Arial\" size=2 color=#000000>" + cell), out.constData());
        QVERIFY(out.contains("addToCart('Item A1: Mug','" + price + "', document.qmorder.CodeamountA1.value)"));
    }

    void shopItemFullWidth()
    {
        SiteFixture site;
        // showQtyBox=1 adds the Qty input in front of the Add To Cart button.
        site.page.settings.showQtyBox = 1;
        site.full(0);
        site.shopItem(0, "A1", "Blue mug", "4.50");
        SectionSlot &s = site.page.slot(0);
        // Paragraph 1's bold and underline style only the "Item A1: " label, not the description.
        // Paragraph 3's back colour colours both the price cell and the button cell.
        s.paragraph(1).bold = s.paragraph(1).underline = true;
        s.paragraph(3).backColor = Colors::fromRgb(0xEE, 0xEE, 0xEE);
        // The item code A1 is added to the names of the quantity and add inputs, and onclick reads
        // the quantity back through document.qmorder.
        const QByteArray expected =
            "<table border=0 width=595 cellpadding=3 cellspacing=0>\r\n"
            "<td align=left valign=top width=88%>\r\n<font face=\"Arial\" size=2 color=#000000>\r\n"
            "<b><u>Item A1: </u></b><font face=\"Arial\" size=2 color=#000000>Blue mug</td>\r\n"
            "<td bgcolor=#EEEEEE align=left valign=top width=12%>\r\n<font face=\"Arial\" size=2 color=#000000>&#036;4.50</td>\r\n"
            "<td bgcolor=#EEEEEE align=right valign=top width=200>\r\n<font face=\"Arial\" size=2 color=#000000>\r\n"
            "Qty:<INPUT TYPE=\"value\" NAME=\"CodeamountA1\" VALUE=\"1\" SIZE=\"3\">"
            "<INPUT TYPE=\"button\" NAME=\"CodeaddA1\" VALUE=\"Add To Cart\" "
            "onclick=\"addToCart('Item A1: Blue mug','4.50', document.qmorder.CodeamountA1.value)\"></td></table>\r\n";
        QCOMPARE(sectionBytes(site, 0), expected);
    }

    void shopItemDescription()
    {
        SiteFixture site;
        site.full(0);
        // An empty item code gives the label "Item : " and input names with no code.
        site.shopItem(0, "", "Tom & Jerry  mugs", "1.00");
        // The page text comes from the file; the cart call from the caption.
        site.writeWork("02.tmp", "Tom & Jerry  mugs from our shop \xA3");
        // Each link record is a word, byte 1, its address and byte 2. The expected output shows
        // the bytes 4 around _top written as quotes, while the description's &, double blank and
        // byte A3 pass unchanged.
        site.writeWork("url0.tmp", "shop\x01shop.html\x04 target=\x04_top\x02");
        const QByteArray out = sectionBytes(site, 0);
        QVERIFY2(out.contains("\r\nItem : <font face=\"Arial\" size=2 color=#000000>Tom & Jerry  mugs from our "
                              "<a href=\"shop.html\" target=\"_top\">shop</a> \xA3</td>"),
                 out.constData());
        QVERIFY(out.contains("NAME=\"Codeamount\" VALUE=\"1\""));
        QVERIFY(out.contains("NAME=\"Codeadd\" VALUE=\"Add To Cart\" onclick=\"addToCart('Item : Tom & Jerry  mugs','1.00', "
                             "document.qmorder.Codeamount.value)\">"));
        // Without a link file, placeholders pass as the file holds them.
        QFile::remove(site.state.work.filePath("url0.tmp"));
        // With the link file gone, the byte 4 in the description is written as it stands.
        site.writeWork("02.tmp", "a\x04" "b");
        QVERIFY(sectionBytes(site, 0).contains("color=#000000>a\x04" "b</td>"));
        // An empty description after a load (no file).
        QFile::remove(site.state.work.filePath("02.tmp"));
        // With no description file, an empty description is written even though the caption still
        // holds text.
        QVERIFY(sectionBytes(site, 0).contains("color=#000000>\r\nItem : <font face=\"Arial\" size=2 color=#000000></td>"));
    }

    void designSectionLeftImage()
    {
        SiteFixture site;
        // At 75 the picture cell comes before the text column, and the picture is wrapped in the
        // link from the link file.
        logoSection(site, 0, 75);
        const QByteArray expected = "\r\n<td width=1% valign=top><a href=\"offers.html\"><img src=\"images/logo.gif\""
                                    " border=0 align=left hspace=5 vspace=3 alt=\"Logo\" width=120 height=60></a></td>\r\n"
                                    "   <td valign=top>\r\n"
                                    "<table border=0 cellpadding=3 cellspacing=0 align=top width=100%><tr><td>\r\n"
                                    + arial12 + "<p align=left><b>Hello</b>\r\n    &nbsp;</td></tr></table>\r\n";
        QCOMPARE(designBody(site, 0), expected);
    }

    void designSectionRightImage()
    {
        SiteFixture site;
        // At 5300 the text column comes first and the picture cell follows it, aligned right.
        logoSection(site, 0, 5300);
        const QByteArray expected = "   <td valign=top>\r\n"
                                    "<table border=0 cellpadding=3 cellspacing=0 align=top width=100%><tr><td>\r\n"
                                    + arial12 + "<p align=left><b>Hello</b>\r\n    &nbsp;</td></tr></table>"
                                    "\r\n</td><td width=1% valign=top><a href=\"offers.html\"><img src=\"images/logo.gif\""
                                    " border=0 align=right hspace=5 vspace=3 alt=\"Logo\" width=120 height=60></a>\r\n\r\n";
        QCOMPARE(designBody(site, 0), expected);
    }

    void designSectionCentredImage()
    {
        SiteFixture site;
        // At 2000 the picture is centred above the paragraph table. With its link file removed it
        // has no anchor, and the tag carries no align, hspace or vspace.
        logoSection(site, 0, 2000);
        QFile::remove(site.state.work.filePath(SectionFiles::imageLinkFile(0)));
        const QByteArray expected = "   <td valign=top>\r\n<center>\r\n<img src=\"images/logo.gif\" alt=\"Logo\" width=120 "
                                    "height=60 border=0>\r\n</center>\r\n"
                                    "<table border=0 cellpadding=3 cellspacing=0 align=top width=100%><tr><td>\r\n";
        QVERIFY2(designBody(site, 0).startsWith(expected), designBody(site, 0).constData());
    }

    void imagePlacement_data()
    {
        // Among these rows only exactly 75 gives left. 60 falls to the right like 5200 and above,
        // and 76 to 5199 give centre.
        QTest::addColumn<float>("left");
        QTest::addColumn<QByteArray>("mark");
        QTest::newRow("75 left") << 75.0f << QByteArray("align=left");
        QTest::newRow("76 centre") << 76.0f << QByteArray("<center>");
        QTest::newRow("5199 centre") << 5199.0f << QByteArray("<center>");
        QTest::newRow("5200 right") << 5200.0f << QByteArray("align=right");
        QTest::newRow("5300 right") << 5300.0f << QByteArray("align=right");
        QTest::newRow("60 right") << 60.0f << QByteArray("align=right");
    }
    void imagePlacement()
    {
        QFETCH(float, left);
        QFETCH(QByteArray, mark);
        SiteFixture site;
        logoSection(site, 0, left);
        QVERIFY(designBody(site, 0).contains(mark));
        // The cart display reads its alignment the same way.
        site.page.slot(0).bar.caption = Marks::CartImageName;
        const QByteArray cartAlign = mark == "<center>" ? "center" : mark.mid(6);
        QVERIFY(sectionBytes(site, 0).contains("<td align=" + cartAlign + "><script"));
    }

    // Where a right image's cell goes among three paragraphs.
    void rightImageCell_data()
    {
        QTest::addColumn<QList<float>>("widths"); // paragraph widths; 0 hidden
        QTest::addColumn<bool>("rightHalf");
        QTest::addColumn<QByteArray>("shape");
        QTest::newRow("none wider") << QList<float>{5000, 5000, 5000} << false << QByteArray("1 2 3 I");
        QTest::newRow("second wider") << QList<float>{5000, 9000, 9000} << false << QByteArray("1 I S 2 3");
        QTest::newRow("third wider") << QList<float>{5000, 5000, 9000} << false << QByteArray("1 2 I S 3");
        QTest::newRow("only one") << QList<float>{5000, 0, 0} << false << QByteArray("1 I");
        // A hidden second paragraph ends the picture's column; the third, wider
        // or not, follows without a spanning row.
        QTest::newRow("second hidden") << QList<float>{5000, 0, 9000} << false << QByteArray("1 I 3");
        // In a right half, the spanning row that takes the wider second paragraph is
        // right-aligned.
        QTest::newRow("second wider, right half") << QList<float>{2000, 4000, 0} << true << QByteArray("1 I R 2");
    }
    void rightImageCell()
    {
        QFETCH(QList<float>, widths);
        QFETCH(bool, rightHalf);
        QFETCH(QByteArray, shape);
        SiteFixture site;
        logoSection(site, 0, 8000);
        if (rightHalf)
            site.half(0, true);
        for (int n = 1; n <= 3; ++n) {
            Paragraph &p = site.page.slot(0).paragraph(n);
            // A zero width hides the paragraph. Each visible one gets a file with its text P1 to
            // P3 so the scan can find it.
            p.visible = widths[n - 1] > 0;
            p.width = widths[n - 1];
            if (p.visible)
                site.writeWork(SectionFiles::paragraphFile(0, n), "P" + QByteArray::number(n));
        }
        const QByteArray body = designBody(site, 0);
        // Reduce the body to the order of its parts.
        QByteArrayList parts;
        // Every offset is tested. "Pn" records its digit, and the longer marks pick out the
        // picture and the two kinds of spanning row. The S and R marks differ after "colspan=2 ",
        // so no offset matches both.
        for (qsizetype i = 0; i < body.size(); ++i) {
            if (body.mid(i, 2) == "P1" || body.mid(i, 2) == "P2" || body.mid(i, 2) == "P3")
                parts << body.mid(i + 1, 1);
            else if (body.mid(i, 8) == "<img src")
                parts << "I";
            else if (body.mid(i, 44) == "</td></tr><tr><td valign=top colspan=2 width")
                parts << "S";
            else if (body.mid(i, 52) == "</td></tr><tr><td valign=top colspan=2 align=right w")
                parts << "R";
        }
        QCOMPARE(parts.join(' '), shape);
    }

    void paragraphTables()
    {
        SiteFixture site;
        site.full(0);
        // Paragraphs whose back colour equals the page background get no bgcolor; only paragraph
        // 2's red is written.
        site.page.settings.backgroundColor = Colors::fromRgb(1, 2, 3);
        SectionSlot &s = site.page.slot(0);
        for (Paragraph &p : s.paragraphs)
            p.backColor = Colors::fromRgb(1, 2, 3);
        site.paragraph(0, 1, "One");
        s.paragraph(1).alignment = AlignCentre;
        s.paragraph(1).fontSize = 7.5f;
        site.paragraph(0, 2, "Two");
        s.paragraph(2).alignment = AlignCentre;
        s.paragraph(2).italic = true;
        s.paragraph(2).backColor = Colors::fromRgb(0xFF, 0, 0);
        site.paragraph(0, 3, "Three");
        s.paragraph(3).alignment = AlignRight;
        s.paragraph(3).fontSize = 13.5f;
        // The expected sizes follow the font sizes: 7.5 gives size=1, the unset size gives 2 and
        // 13.5 gives 4. Centred paragraph 1 opens with "<center>&nbsp;", while centred paragraph 2
        // opens with "<p align=center>". The last table has no line break after it.
        const QByteArray expected =
            "   <td valign=top>\r\n"
            "<table border=0 cellpadding=3 cellspacing=0 align=top width=100%><tr><td>\r\n"
            "   <font face=\"Arial\" size=1 color=#000000>\r\n    <center>&nbsp;One\r\n    &nbsp;</td></tr></table>\r\n"
            "   <table border=0 bgcolor=#FF0000 cellpadding=3 cellspacing=0 align=top width=100%><tr><td>\r\n"
            "   <font face=\"Arial\" size=2 color=#000000>\r\n    <p align=center><i>Two</i>\r\n    &nbsp;</td></tr></table>\r\n"
            "   <table border=0 cellpadding=3 cellspacing=0 align=top width=100%><tr><td>\r\n"
            "   <font face=\"Arial\" size=4 color=#000000>\r\n    <p align=right>Three\r\n    &nbsp;</td></tr></table>";
        QCOMPARE(designBody(site, 0), expected);
    }

    void hiddenParagraphsWithAnImage()
    {
        SiteFixture site;
        logoSection(site, 0, 75);
        Paragraph &p = site.page.slot(0).paragraph(1);
        // A hidden paragraph 1 next to a picture still gets its table, font and bold tags, but no
        // text, no &nbsp; and no bgcolor.
        p.visible = false;
        p.backColor = Colors::fromRgb(0xFF, 0, 0); // never written for a hidden paragraph 1
        // The paragraph file is removed so that no text can come from it.
        QFile::remove(site.state.work.filePath("01.tmp"));
        QVERIFY(designBody(site, 0).endsWith("<table border=0 cellpadding=3 cellspacing=0 align=top width=100%><tr><td>\r\n"
                                             + arial12 + "<p align=left><b></b>\r\n    </td></tr></table>\r\n"));
    }

    void paragraphLinksThenEscaping()
    {
        SiteFixture site;
        site.full(0);
        site.designSection(0, "Visit our shop\r\ntoday \"now\"");
        // Links are put in before escaping, so the anchor's quotes stay raw while the text's
        // quotes become &quot;. The CR LF becomes "&nbsp;<br>".
        site.writeWork("url0.tmp", "shop\x01shop.html\x02");
        QVERIFY(designBody(site, 0).contains("<p align=left>Visit our <a href=\"shop.html\">shop</a>&nbsp;<br>today "
                                             "&quot;now&quot;\r\n"));
        // A last record without its byte 1 links its words to an empty address.
        site.writeWork("url0.tmp", "shop\x01shop.html\x02today");
        QVERIFY(designBody(site, 0).contains("<p align=left>Visit our <a href=\"shop.html\">shop</a>&nbsp;<br>"
                                             "<a href=\"\">today</a> &quot;now&quot;\r\n"));
    }

    void imageCopiedOnlyDuringOutputRun()
    {
        SiteFixture site;
        QTemporaryDir out;
        site.state.outputFolder = out.path();
        logoSection(site, 0, 75);
        // Outside an output run nothing is copied to the output folder.
        sectionBytes(site, 0);
        QVERIFY(!QFile::exists(out.filePath("images/logo.gif")));
        site.state.timerRequest = OutputRunning;
        QDir().mkpath(out.filePath("images"));
        // A stale file under the same name must be overwritten by the copy.
        SiteFixture::writeTo(out.filePath("images/logo.gif"), "old"); // replaced by the copy
        sectionBytes(site, 0);
        QByteArray copied;
        QVERIFY(Files::readAll(out.filePath("images/logo.gif"), &copied));
        QCOMPARE(copied, gif(120, 60));
        // Writing into the working folder itself keeps the picture.
        site.state.outputFolder = site.state.work.path();
        QList<OutputMessage> messages;
        sectionBytes(site, 0, &messages);
        QVERIFY(messages.isEmpty());
        QVERIFY(Files::readAll(site.state.work.imagePath("logo.gif"), &copied));
        QCOMPARE(copied, gif(120, 60));
    }

    void brokenImageMessage()
    {
        SiteFixture site;
        logoSection(site, 0, 75);
        // The writer cannot read a size from these bytes. The img tag ends after alt with no width
        // or height, and one "Image File Error" message is raised.
        site.writeImage("logo.gif", QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00 and nothing more", 27));
        QList<OutputMessage> messages;
        const QByteArray out = sectionBytes(site, 0, &messages);
        QVERIFY(out.contains("alt=\"Logo\"></a>"));
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].title, QStringLiteral("Image File Error"));
    }

    void unsafeImageNameIsNotRead()
    {
        SiteFixture site;
        logoSection(site, 0, 75);
        // A caption that reaches outside the images folder is refused with one message, and no
        // file is read or copied.
        site.page.slot(0).bar.caption = "../secret.gif";
        site.state.timerRequest = OutputRunning;
        QList<OutputMessage> messages;
        sectionBytes(site, 0, &messages);
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages[0].text.contains("cannot be used as a file name"));
    }

    void plainHtmlBytesUnchanged()
    {
        SiteFixture site;
        site.full(0);
        const QByteArray html = "<!--html--><b class=\"x\">50% of $5 \xA3</b>\r\n<i>&amp;</i>";
        // The file holds the text of a plain html section. Its bytes are written between the
        // opening and closing tags with no escaping or line-break changes.
        site.writeWork("01.tmp", html);
        site.page.slot(0).paragraph(1).caption = html;
        site.page.slot(0).paragraph(1).visible = true;
        QCOMPARE(sectionBytes(site, 0), "<table border=0 width=595 cellpadding=0 cellspacing=0><tr><td valign=top>\r\n\r\n" + html
                                            + "\r\n</td></tr></table>\r\n");
        // With the file gone the body is empty even though the caption still holds the html, so
        // only the file supplies the text.
        QFile::remove(site.state.work.filePath("01.tmp"));
        QCOMPARE(sectionBytes(site, 0),
                 QByteArray("<table border=0 width=595 cellpadding=0 cellspacing=0><tr><td valign=top>\r\n\r\n\r\n"
                            "</td></tr></table>\r\n"));
    }

    void cartPicturesRefreshed()
    {
        SiteFixture site;
        QTemporaryDir out;
        site.state.outputFolder = out.path();
        site.full(0);
        // Two cart displays still leave exactly one cart.gif and one del.gif in the output images
        // folder. The html() run reports its messages in lastResult.
        site.cartDisplay(0);
        site.full(1);
        site.cartDisplay(1);
        site.html();
        QVERIFY(site.lastResult.messages.isEmpty());
        QCOMPARE(QDir(out.filePath("images")).entryList(QDir::Files), QStringList({"cart.gif", "del.gif"}));
        QByteArray bytes;
        // The copied del.gif is compared byte for byte.
        QVERIFY(Files::readAll(out.filePath("images/del.gif"), &bytes));
        QCOMPARE(bytes, QByteArray("GIF89a del"));
        // A preview leaves them in the working folder's images folder.
        site.state.outputFolder = site.state.work.path();
        // When writing into the working folder, the cart pictures stay in its images folder.
        site.html();
        QVERIFY(QFile::exists(site.state.work.imagePath("cart.gif")));
        QVERIFY(QFile::exists(site.state.work.imagePath("del.gif")));
    }

    // Every kind in full width and both halves, underlined, against golden files.
    void goldenKinds_data()
    {
        // One row per section kind. Each row places three slots through place(i, i) with visible
        // bars and compares the page's section bytes with that kind's golden file.
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"design", "shopitem", "textbox", "textarea", "checkbox", "optionbutton", "submit", "email",
                                 "plainhtml", "cart"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void goldenKinds()
    {
        QFETCH(QString, kind);
        SiteFixture site;
        site.page.settings.currency = "$ : US Dollar : USD";
        site.page.settings.showQtyBox = 1;
        for (int i = 0; i < 3; ++i) {
            SectionSlot &s = site.place(i, i);
            s.bar.visible = true;
            const QByteArray n = QByteArray::number(i);
            if (kind == "design") {
                site.designSection(i, "Text " + n);
                site.paragraph(i, 2, "More " + n);
                // Paragraph 2 is wider than 5000, so with the left picture the design golden files
                // also cover a wider paragraph.
                s.paragraph(2).width = 9000;
                s.bar.caption = "pic.gif";
                s.image.left = 75;
            } else if (kind == "shopitem") {
                site.shopItem(i, "C" + n, "Item number " + n, "2.5" + n);
            } else if (kind == "plainhtml") {
                site.plainHtml(i, "<p>raw " + n + "</p>");
            } else if (kind == "cart") {
                site.cartDisplay(i);
                s.image.left = 75;
            } else {
                const QByteArray keyword = kind == "textbox" ? "TEXTBOX" : kind == "textarea" ? "TEXT AREA"
                    : kind == "checkbox"                                 ? "CHECKBOX"
                    : kind == "optionbutton"                             ? "OPTION BUTTON"
                    : kind == "submit"                                   ? "SUBMIT BUTTON"
                                                                         : "E-MAIL";
                // Option buttons all share the group "Group". The other input kinds are marked
                // YES, so the golden files also cover the required handling.
                site.inputField(i, keyword, "Prompt " + n, kind == "optionbutton" ? "Group" : "YES");
            }
        }
        site.writeImage("pic.gif", gif(40, 30));
        const QByteArray html = site.sections(site.html());
        const QString golden = QStringLiteral(QM_TEST_DATA "/output/%1.html").arg(kind);
        // With QM_UPDATE_GOLDEN set, the golden file is first rewritten from the current output,
        // so the comparison that follows passes by construction.
        if (qEnvironmentVariableIsSet("QM_UPDATE_GOLDEN"))
            SiteFixture::writeTo(golden, html);
        QByteArray expected;
        // A missing golden file fails the test and prints its path.
        QVERIFY2(Files::readAll(golden, &expected), qPrintable(golden));
        QCOMPARE(html, expected);
    }
};

// QTEST_GUILESS_MAIN runs the test slots under a QCoreApplication with no GUI.
QTEST_GUILESS_MAIN(TestSectionWriters)
#include "test_sectionwriters.moc"
