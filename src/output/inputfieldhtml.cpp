/*
 * Writes one input-field section of an order form into ctx.out and records its field in the page's
 * field lists. Paragraph 1's caption names the kind, paragraph 2 is the prompt, and paragraph 3's
 * caption is the required flag or an option button's group. A Full section opens and closes its
 * own table. A Left section opens a two-cell table and leaves its first cell open; a Right one
 * closes that cell, fills the second and closes the table.
 */
#include "output/inputfieldhtml.h"

#include "model/htmlcolor.h"
#include "model/page.h"
#include "model/sectionkind.h"
#include "output/htmltags.h"
#include "output/outputcontext.h"
#include "output/texttransforms.h"

namespace {

using HtmlTags::CRLF;
using HtmlTags::ValuePlace;

// The list holds names each followed by a comma, so a name matches only whole: in "Size,Colour,"
// Colour is found through ",Colour,", but Col is not.
bool listHolds(const QByteArray &list, const QByteArray &name)
{
    const QByteArray entry = name + ',';
    return list.startsWith(entry) || list.contains(',' + entry);
}

} // namespace

void WriteInputFieldHtml(OutputContext &ctx, int slot, SectionVariant variant)
{
    const SectionSlot &s = ctx.page.slot(slot);
    const auto kind = SectionKinds::inputFieldKind(s.paragraph(1).caption);
    // A caption naming no input-field kind writes nothing and adds nothing to either list.
    if (!kind)
        return;
    const Paragraph &prompt = s.paragraph(2);
    const QByteArray &flag = s.paragraph(3).caption;
    const QByteArray W = ctx.pageWidth();
    const bool full = variant == SectionVariant::Full;
    QByteArray &out = ctx.out;

    const QByteArray valign = *kind == InputFieldKind::InputTextArea ? QByteArrayLiteral("top") : QByteArrayLiteral("middle");
    // The prompt's background goes on a table only when it differs from the page's. A Full section
    // puts it on the outer table, and the halves put it on their inner one.
    const QByteArray tableStart = prompt.backColor != ctx.page.settings.backgroundColor
        ? "<table bgcolor=" + HtmlColor(prompt.backColor)
        : QByteArrayLiteral("<table");

    // The prompt's style tags nest the other way round from a paragraph's:
    // underline outermost, bold innermost.
    QByteArray promptText = RemoveDropMarks(EscapeHtmlText(prompt.caption));
    if (prompt.bold)
        promptText = "<b>" + promptText + "</b>";
    if (prompt.italic)
        promptText = "<i>" + promptText + "</i>";
    if (prompt.underline)
        promptText = "<u>" + promptText + "</u>";

    // 1 row opening, 2 section table
    switch (variant) {
    case SectionVariant::Full:
        out += tableStart + " border=0 width=" + W + " cellpadding=0 cellspacing=0><td>" + CRLF;
        out += "<table border=0 width=100% cellpadding=1 cellspacing=0>" + CRLF;
        break;
    case SectionVariant::Left:
        out += "<table border=0 cellpadding=0 cellspacing=0 width=" + W + "><td width=50% valign=top>" + CRLF;
        out += tableStart + " border=0 width=100% cellpadding=1 cellspacing=0>" + CRLF;
        break;
    case SectionVariant::Right:
        // Closes the cell a Left section left open, then opens the second half.
        out += "</td><td width=50% valign=top align=right>" + CRLF;
        out += tableStart + " border=0 width=100% cellpadding=1 cellspacing=0>" + CRLF;
        break;
    }
    // 3 prompt cell, 4 font, 5 prompt
    out += "<td align=left valign=" + valign + (full ? " width=40%" : "") + ">" + CRLF;
    out += HtmlTags::fontTag(prompt) + CRLF + "<p align=right>";
    out += promptText + "</td>" + CRLF;
    // 6 control cell
    const bool submit = *kind == InputFieldKind::InputSubmitButton;
    // A submit cell is 1% wide; other controls take 60% of a Full row and 50% of a half.
    out += "<td align=left valign=bottom width=" + QByteArray(submit ? "1%" : (full ? "60%" : "50%")) + ">" + CRLF;

    // field name, lists and 7 control. The lists keep the names as they are;
    // the page writer writes each list as one value.
    const QByteArray name = *kind == InputFieldKind::InputEMail ? QByteArrayLiteral("E-Mail") : FieldNameText(prompt.caption);
    // Written unquoted with further attributes after it, so an empty name becomes "" rather than
    // taking the next attribute as its value.
    const QByteArray nameValue = HtmlTags::unquotedValue(name, ValuePlace::BeforeAttribute);
    const QByteArray boxSize = full ? QByteArrayLiteral("35") : QByteArrayLiteral("23");
    switch (*kind) {
    case InputFieldKind::InputTextBox:
    case InputFieldKind::InputEMail:
    case InputFieldKind::InputTextArea:
        // Only the exact caption YES marks the field required; yes or Yes does not.
        if (flag == "YES")
            ctx.requiredFieldList += name + ',';
        ctx.sortFieldList += name + ',';
        if (*kind == InputFieldKind::InputTextArea)
            out += "<textarea name=" + nameValue + (full ? " cols=40 rows=4></textarea>" : " cols=19 rows=4></textarea>");
        else
            out += "<input type=text name=" + nameValue + " size=" + boxSize + ">";
        break;
    case InputFieldKind::InputCheckBox:
        ctx.sortFieldList += name + ',';
        out += "<input type=checkbox name=" + nameValue + " value=YES>";
        break;
    case InputFieldKind::InputOptionButton: {
        const QByteArray group = FieldNameText(flag);
        const QByteArray groupValue = HtmlTags::unquotedValue(group, ValuePlace::BeforeAttribute);
        // The button's value stands last before ">", so it may stay empty there.
        const QByteArray buttonValue = HtmlTags::unquotedValue(name, ValuePlace::LastInTag);
        // The first button of a group finds the group missing from the sort list, so it alone is
        // checked and adds the group; later buttons of that group are written unchecked.
        if (!listHolds(ctx.sortFieldList, group)) {
            ctx.sortFieldList += group + ',';
            out += "<input type=radio checked name=" + groupValue + " value=" + buttonValue + ">";
        } else {
            out += "<input type=radio name=" + groupValue + " value=" + buttonValue + ">";
        }
        break;
    }
    case InputFieldKind::InputSubmitButton:
        out += "<input type=submit value=\"Send Form\">";
        break;
    }
    if (variant == SectionVariant::Right
        && (*kind == InputFieldKind::InputCheckBox || *kind == InputFieldKind::InputTextArea))
        out += CRLF;

    // 8 closing, 9 rule, 10 row closing
    out += full ? "</td></table></td></table>" : "</td></table>";
    // A Full rule spans the page width. A Left rule ends its line; a Right one does not, and its
    // closing tags follow on the next line.
    if (s.bar.visible) {
        if (full)
            out += CRLF + "<hr width=" + W + ">" + CRLF;
        else if (variant == SectionVariant::Left)
            out += "<hr>" + CRLF;
        else
            out += "<hr>";
    }
    if (variant == SectionVariant::Right)
        out += CRLF + "</td></table>";
}
