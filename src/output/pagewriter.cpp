/*
 * Builds a page's HTML from its settings and visible section slots and writes it as one file in
 * the output folder. buildPage appends the parts in a fixed order into the OutputContext's buffer,
 * calling WriteSectionHtml for each slot in use and sharing the required and sort field lists
 * between the context and ProgramState. PageHtml prepares the context, finishes the picture copies
 * and gathers messages, left-out links and the item-code check into a PageWriteResult.
 * WritePageHtml checks the page name and output folder before building anything, then writes the
 * file; the other functions word the messages about left-out links and duplicate codes.
 */
#include "output/pagewriter.h"

#include "model/constants.h"
#include "model/files.h"
#include "model/htmlcolor.h"
#include "model/page.h"
#include "model/programstate.h"
#include "model/sectionfiles.h"
#include "model/sectionkind.h"
#include "model/shopitemfilters.h"
#include "model/win1252.h"
#include "model/workfolder.h"
#include "design/pagetype.h"
#include "output/cartlibrary.h"
#include "output/htmltags.h"
#include "output/outputfile.h"
#include "output/outputimages.h"
#include "output/sectionwriter.h"
#include "output/texttransforms.h"

#include <QDir>
#include <QSet>


namespace {

using HtmlTags::CRLF;
using HtmlTags::ValuePlace;

// The page's texts are Windows-1252 bytes; without this line a browser guesses
// the character set and may show the page and post the order in another one.
const QByteArray CharsetMeta =
    QByteArrayLiteral("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1252\">");

// Case-insensitive equality: texts of different lengths are unequal without being folded, so
// "shopping page" matches "Shopping Page" but " Shopping Page" does not.
bool sameText(const QByteArray &a, const QByteArray &b)
{
    return a.size() == b.size() && TextTransforms::foldCase(a) == TextTransforms::foldCase(b);
}

// A failed read only adds a message and returns whatever bytes the read left, so the page is still
// built without that half of the script.
QByteArray readLibraryHalf(const WorkFolder &work, const QString &name, OutputContext &ctx)
{
    QByteArray bytes;
    QString error;
    if (!Files::readAll(work.workRoot() + QLatin1Char('/') + name, &bytes, &error))
        ctx.report(QStringLiteral("Cannot read the cart script %1: %2").arg(name, error));
    return bytes;
}

// Drops the last byte, for example "qty,name," becomes "qty,name"; it is applied to the field
// lists just before they go into a hidden field.
QByteArray dropLastChar(const QByteArray &list)
{
    return list.left(list.size() - 1);
}

// Appends to ctx.out and returns a copy of it; badCode is only ever set to true, so the caller
// must start it at false.
QByteArray buildPage(const Page &page, ProgramState &state, const PageWriteOptions &options, OutputContext &ctx,
                     bool *badCode)
{
    const PageSettings &settings = page.settings;
    const QByteArray &pageName = state.loadedPageName;
    // An empty type in the options falls back to the page's own type; any other text is matched
    // without regard to case against the four names below.
    const QByteArray pageType = options.pageType.isEmpty() ? SetPageType(page) : options.pageType;
    const bool plain = sameText(pageType, QByteArrayLiteral("Plain Page"));
    const bool shopping = sameText(pageType, QByteArrayLiteral("Shopping Page"));
    const bool orderPage = sameText(pageType, QByteArrayLiteral("Order Page"));
    const bool both = sameText(pageType, QByteArrayLiteral("Both"));
    const bool orderForm = orderPage || both;
    // Both markers begin with a space, so an address the user types in does not match them.
    const bool merchant = sameText(settings.responseEmail, QByteArrayLiteral(" Merchant Configured"))
        || sameText(settings.responseEmail, QByteArrayLiteral(" Worldpay Configured"));
    // The script is taken as hosted when its path ends in "qmart.pl", in any case.
    const bool hosted = TextTransforms::foldCase(settings.scriptPath).endsWith("qmart.pl");
    const QByteArray W = HtmlTags::unquotedValue(settings.pageWidth, ValuePlace::BeforeAttribute);
    // A width such as "760" gets a table of that width; a width such as "100%" gets no table at
    // all.
    const bool widthTable = !settings.pageWidth.endsWith('%');

    // 1 empty the field lists
    state.requiredFieldList.clear();
    state.sortFieldList.clear();
    ctx.requiredFieldList.clear();
    ctx.sortFieldList.clear();

    // 3 a cart display among the slots in use
    bool cartDisplay = false;
    // The scan stops at the first slot whose box is hidden, so with slots 0 and 1 shown and slot 2
    // hidden, slot 3 is never looked at; the section loop below stops the same way.
    for (int i = 0; i < Slots::MaxStored && page.slot(i).boxVisible; ++i) {
        if (sameText(page.slot(i).imageFile(), Marks::CartImageName)) {
            cartDisplay = true;
            break;
        }
    }

    QByteArray &out = ctx.out;
    // A size estimate only: 16384 bytes plus 2048 for each stored section.
    out.reserve(16384 + 2048 * page.storedSectionCount());
    out += "<html>" + CRLF;
    // Marks the end of the html tag so the character-set line can be inserted there once it is
    // known whether anything precedes the head.
    const qsizetype afterHtml = out.size();
    // 2 the order-form opener
    bool opener = false;
    // A shopping page, or a plain page with a cart display, gets a form with no method or action;
    // only order forms post to the script path.
    if (shopping || (plain && cartDisplay)) {
        out += "<form name=qmorder>" + CRLF;
        opener = true;
    } else if (orderForm) {
        out += "<FORM name=qmorder method=post action="
            + HtmlTags::unquotedValue(settings.scriptPath, ValuePlace::LastInTag) + ">" + CRLF;
        opener = true;
    }
    // 3 the cart script block
    if (shopping || both || cartDisplay) {
        out += "<script language=JavaScript>" + CRLF + "//<!--" + CRLF;
        out += "thispage=\"" + EscapeJavaScriptText(pageName) + "\";" + CRLF;
        out += "qmval1=\"\";" + CRLF;
        out += "qmval2=\"" + (merchant ? EscapeJavaScriptText(settings.mailSubject) : QByteArray()) + "\";" + CRLF;
        out += "qmval3=\"" + (merchant ? EscapeJavaScriptText(CurrencyCode(settings.currency)) : QByteArray()) + "\";"
            + CRLF;
        out += "//-->" + CRLF + "</script>" + CRLF;
        // The escaped currency symbol is spliced between the two library files, so they must be
        // read and appended in this order.
        out += readLibraryHalf(state.work, CartLibrary::ScriptFile1, ctx);
        out += EscapeJavaScriptText(ctx.currencySymbol);
        out += readLibraryHalf(state.work, CartLibrary::ScriptFile2, ctx);
    }
    // 4 the head
    // Browsers look for the character set only near the top of the page: with
    // the form opener or the cart script above the head it is declared before
    // them as well.
    if (out.size() > afterHtml)
        out.insert(afterHtml, CharsetMeta + CRLF);
    out += "<head>" + CRLF;
    out += CharsetMeta + CRLF;
    if (!settings.pageTitle.isEmpty())
        out += "<TITLE>" + settings.pageTitle + "</TITLE>" + CRLF;
    if (!settings.pageDescription.isEmpty())
        out += "<META NAME=\"Description\" CONTENT=\"" + HtmlTags::quotedValue(settings.pageDescription) + "\">" + CRLF;
    if (!settings.metaNames.isEmpty())
        out += "<META NAME=\"Keywords\" CONTENT=\"" + HtmlTags::quotedValue(settings.metaNames) + "\">" + CRLF;
    out += "<META NAME=\"Generator\" CONTENT=\"" + GeneratorTag + "\">" + CRLF;
    out += "</head>" + CRLF;
    // 5 the body start
    out += "<body";
    // A background image takes the place of the background colour; the two are never both written.
    if (!settings.backgroundImage.isEmpty())
        out += " background=\"images/" + HtmlTags::urlFileName(settings.backgroundImage) + "\"";
    else
        out += " bgcolor=" + HtmlColor(settings.backgroundColor);
    out += " link=" + HtmlColor(settings.linkColor) + " vlink=" + HtmlColor(settings.visitedLinkColor)
        + " topmargin=0>" + CRLF + "<center>" + CRLF;
    // 6 the width table
    if (widthTable)
        out += "<table width=" + W + ">" + CRLF;
    // 7 the sections
    QSet<QByteArray> seenCodes;
    int i = 0;
    // i is declared outside the loop so that afterwards it is the first slot not in use, the same
    // value SectionAfterWriting counts; state.currentSection holds i while each section is
    // written.
    for (; i < Slots::MaxStored && page.slot(i).boxVisible; ++i) {
        state.currentSection = qint16(i);
        const SectionSlot &s = page.slot(i);
        // A shop item is checked by the code its page holds: letters and digits only.
        const QByteArray &caption = s.paragraph(1).caption;
        // Shop-item sections are compared by the code filtered out of their first caption, and
        // other sections by the whole caption, both case-folded, so "AB1" and "ab1" count as
        // duplicates.
        const bool itemCode = SectionKinds::writerKind(s) == SectionKind::ShopItemSection;
        const QByteArray code = TextTransforms::foldCase(itemCode ? ShopItemFilters::code(caption) : caption);
        if (SectionKinds::hasShopItemMark(s) && (code.isEmpty() || seenCodes.contains(code)))
            *badCode = true;
        // Every section's code is recorded, but only a section with the shop-item mark can flag a
        // blank or repeated one.
        seenCodes.insert(code);
        WriteSectionHtml(ctx, i);
        out += CRLF + CRLF;
    }
    state.currentSection = qint16(i);
    // The lists emptied at the start now hold what the sections added.
    state.requiredFieldList = ctx.requiredFieldList;
    state.sortFieldList = ctx.sortFieldList;
    // 8 the hidden fields and the form closer
    if (opener) {
        // Only order forms get hidden fields; a shopping form is simply closed.
        if (orderForm) {
            out += "<input type=hidden name=qmuname value=\"" + HtmlTags::quotedValue(options.hostedAccountName) + "\">";
            // The merchant markers are the program's own fixed texts and keep
            // the unquoted form its pages have always had; a typed address
            // is written whole.
            const QByteArray recipient =
                merchant ? settings.responseEmail
                         : HtmlTags::unquotedValue(settings.responseEmail, ValuePlace::LastInTag);
            out += CRLF + "<input type=hidden name=recipient value=" + recipient + ">" + CRLF;
            out += "<input type=hidden name=subject value=\"" + HtmlTags::quotedValue(settings.mailSubject) + "\">" + CRLF;
            if (!ctx.requiredFieldList.isEmpty())
                out += "<input type=hidden name=required value="
                    + HtmlTags::unquotedValue(dropLastChar(ctx.requiredFieldList), ValuePlace::LastInTag) + ">" + CRLF;
            // A hosted script or an Order Page gets a fixed sort field; a Both page posting
            // elsewhere builds it in JavaScript after qmval1; a merchant-configured Both page gets
            // no sort field.
            if (hosted || orderPage) {
                if (!ctx.sortFieldList.isEmpty())
                    out += "<input type=hidden name=sort value="
                        + HtmlTags::unquotedValue("order:" + dropLastChar(ctx.sortFieldList), ValuePlace::LastInTag)
                        + ">" + CRLF;
            } else if (!merchant) {
                out += "<script language=JavaScript>" + CRLF;
                // The list is first quoted for the attribute and then escaped for the JavaScript
                // string, since it ends up inside both.
                out += "document.writeln('<input type=hidden name=sort value=\"order:'+qmval1+'"
                    + EscapeJavaScriptText(HtmlTags::quotedValue(dropLastChar(ctx.sortFieldList))) + "\">');" + CRLF;
                out += "</script>" + CRLF;
            }
        }
        out += CRLF + "</form>";
    }
    // 9, 10 the closing tags
    if (widthTable)
        out += CRLF + "</table>";
    out += CRLF + "</center>" + CRLF + "</body>" + CRLF + "</html>";
    return out;
}

// Fills result->error only when the name is refused.
bool pageNameUsable(const QByteArray &pageName, PageWriteResult *result)
{
    if (FileNames::isSafeName(pageName))
        return true;
    result->error = QStringLiteral("The page name \"%1\" cannot be used as a file name; the page was not written.")
                        .arg(Win1252::shownInMessage(pageName));
    return false;
}

} // namespace

QByteArray PageHtml(const Page &page, ProgramState &state, const PageWriteOptions &options, PageWriteResult *result)
{
    // The result is optional: without one a local is filled, and either way it starts from
    // defaults.
    PageWriteResult local;
    PageWriteResult *r = result ? result : &local;
    *r = PageWriteResult();
    // The pictures and the page go into two folders: each is read once for
    // what killed writers left there.
    const Files::ScanEachFolderOnce scans;
    // Files held in the options take the place of the state's files in memory.
    OutputContext ctx(page, state.work, options.workFiles ? options.workFiles : state.filesInMemory);
    ctx.outputFolder = state.outputFolder;
    ctx.outputRun = state.timerRequest == OutputRunning;
    ctx.currencySymbol = CurrencySymbol(page.settings.currency);
    bool badCode = false;
    QByteArray html = buildPage(page, state, options, ctx, &badCode);
    // Runs before the messages and unwritten pictures are copied into the result, so anything the
    // copies report is included.
    ctx.finishPictureCopies();
    r->leftOutLinks = ctx.linkBudget.leftOut();
    r->linkBoundsReached = ctx.linkBudget.boundsReached();
    // An output run names them once, at its end.
    if (!r->leftOutLinks.isEmpty() && !ctx.outputRun)
        ctx.report(QStringLiteral("These links were left out of the page:")
                   + ListedNames(LeftOutLinkNames(state.loadedPageName, r->leftOutLinks), 8, QStringLiteral("\r\n"))
                   + QStringLiteral("\r\n\r\n") + LeftOutLinksReason(r->linkBoundsReached));
    r->messages = ctx.messages;
    r->unwritten = ctx.unwritten;
    r->badItemCode = badCode;
    // The flag is set here and never cleared; the caller resets it after showing the warning.
    if (badCode) {
        state.duplicateCodesFound = 1;
        if (state.timerRequest == OutputRunning)
            state.duplicateCodePages += CRLF + state.loadedPageName;
    }
    return html;
}

// Follows the two early returns of WritePageHtml: an unusable name or an empty output folder
// leaves state.currentSection untouched.
qint16 SectionAfterWriting(const Page &page, const ProgramState &state)
{
    if (!FileNames::isSafeName(state.loadedPageName) || state.outputFolder.isEmpty())
        return state.currentSection;
    int i = 0;
    while (i < Slots::MaxStored && page.slot(i).boxVisible)
        ++i;
    return qint16(i);
}

bool WritePageHtml(const Page &page, ProgramState &state, const PageWriteOptions &options, PageWriteResult *result)
{
    PageWriteResult local;
    PageWriteResult *r = result ? result : &local;
    *r = PageWriteResult();
    // The name is checked before the folder, so a page failing both reports only the name.
    if (!pageNameUsable(state.loadedPageName, r))
        return false;
    if (state.outputFolder.isEmpty()) {
        r->error = QStringLiteral("No output folder was chosen; the page was not written.");
        return false;
    }
    const Files::ScanEachFolderOnce scans;
    const QByteArray html = PageHtml(page, state, options, r);
    // The path is set before writing so the error message can name it.
    r->filePath = state.outputFolder + QLatin1Char('/') + FileNames::fromBytes(state.loadedPageName);
    QString error;
    if (!WriteOutputFile(r->filePath, html, &error)) {
        r->error = QStringLiteral("Cannot write the page %1: %2")
            .arg(Win1252::shownInMessage(QDir::toNativeSeparators(r->filePath)), error);
        return false;
    }
    r->written = true;
    return true;
}

// A record of section 2 with a count of 5 gives "..., section 3, link \"...\" and 4 more".
QStringList LeftOutLinkNames(const QByteArray &pageName, const QList<LeftOutLink> &links)
{
    // The records are named by their words: the Link Manager lists them in
    // an order of its own, so a number would not find them there.
    constexpr qsizetype Longest = 40;
    QStringList names;
    for (const LeftOutLink &link : links) {
        // One pass: a "%2" in the page's name stays as it is.
        QString name = QStringLiteral("%1, section %2, link \"%3\"")
                           .arg(Win1252::shownInMessage(pageName), QString::number(link.section + 1),
                                Win1252::shownInMessage(link.words, Longest));
        if (link.count > 1)
            name += QStringLiteral(" and %1 more").arg(link.count - 1);
        names << name;
    }
    return names;
}

// Flags met together give the combined wording; no flags give an empty text and no sentence.
QString LeftOutLinksReason(LinkBounds reached)
{
    QString what;
    if (reached.testFlag(LinkGrowthBound) && reached.testFlag(LinkWorkBound))
        what = QStringLiteral("too large and too slow to write");
    else if (reached.testFlag(LinkGrowthBound))
        what = QStringLiteral("too large");
    else if (reached.testFlag(LinkWorkBound))
        what = QStringLiteral("too slow to write");
    else
        return QString();
    return QStringLiteral("They were left out because the link files of their sections would make the page %1. "
                          "Remove or shorten those links in the Link Manager.")
        .arg(what);
}

// Each name is preceded by lineBreak, so the text starts with a break; ten names with shown 8 give
// eight lines and then "and 2 more".
QString ListedNames(const QStringList &names, qsizetype shown, const QString &lineBreak)
{
    QString text;
    for (qsizetype i = 0; i < names.size() && i < shown; ++i)
        text += lineBreak + names[i];
    if (names.size() > shown)
        text += lineBreak + QStringLiteral("and %1 more").arg(names.size() - shown);
    return text;
}

// The page name is shown as the messages show it and turned back into Windows-1252 bytes to match
// the rest of the text.
QByteArray DuplicateCodeWarning(const QByteArray &pageName)
{
    return "WARNING: " + Win1252::fromUnicode(Win1252::shownInMessage(pageName))
        + " has shopping items with duplicate or blank item codes." + CRLF + CRLF
        + "Please correct this as it will cause problems when operating the shopping cart.";
}
