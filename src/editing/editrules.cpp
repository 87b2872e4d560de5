/*
 * Holds the fixed editing rules as free functions with no state: editor-kind object names, the
 * items of the two lists, which editor a paragraph gets, the toolbar's size codes, the shop-item
 * filter and price rule, and conversion between editor text and Windows-1252 CR LF paragraph
 * bytes. fileLength, fitToRoom and unstorableCharacters all step through a text with unitAt, so
 * they agree on where each character or line break starts and how many file bytes it takes.
 */
#include "editing/editrules.h"

#include "model/page.h"
#include "model/sectionkind.h"
#include "model/shopitemfilters.h"
#include "model/shopitemprice.h"
#include "model/win1252.h"

#include <QTextDocument>

QString EditorKinds::objectName(EditorKind kind)
{
    switch (kind) {
    case EditorKind::St: return QStringLiteral("st");
    case EditorKind::Strit: return QStringLiteral("strit");
    case EditorKind::Stcen: return QStringLiteral("stcen");
    case EditorKind::Intypes: return QStringLiteral("intypes");
    case EditorKind::Booly: return QStringLiteral("booly");
    // None gets the empty name.
    case EditorKind::None: break;
    }
    return QString();
}

namespace EditRules {

const QStringList &fieldKindItems()
{
    // This static list is built once on first use, and every caller shares the same list by
    // reference.
    static const QStringList items{QStringLiteral("TEXTBOX"),  QStringLiteral("E-MAIL"),
                                   QStringLiteral("TEXT AREA"), QStringLiteral("CHECKBOX"),
                                   QStringLiteral("OPTION BUTTON"), QStringLiteral("SUBMIT BUTTON")};
    return items;
}

const QStringList &requiredFlagItems()
{
    static const QStringList items{QStringLiteral("NO"), QStringLiteral("YES")};
    return items;
}

EditorKind chooseEditor(const SectionSlot &slot, int paragraph)
{
    if (paragraph < 1 || paragraph > 3)
        return EditorKind::None;
    // Only paragraph 1's caption decides whether a list opens, so paragraph 2 always gets a text
    // editor. For example, "CHECKBOX" gives Booly for paragraph 3, while "OPTION BUTTON" falls
    // through to alignment.
    const std::optional<InputFieldKind> kind = SectionKinds::inputFieldKind(slot.paragraph(1).caption);
    if (kind && paragraph == 1)
        return EditorKind::Intypes;
    if (kind && paragraph == 3 && *kind != InputFieldKind::InputOptionButton)
        return EditorKind::Booly;
    // The alignment used is that of the requested paragraph, not paragraph 1.
    switch (slot.paragraph(paragraph).alignment) {
    case AlignRight: return EditorKind::Strit;
    case AlignCentre: return EditorKind::Stcen;
    default: return EditorKind::St;
    }
}

namespace {
struct SizeStep
{
    float points;
    const char *code;
};
// The bounds rise, so the first one that holds is the closest code.
constexpr std::array<SizeStep, 7> SizeSteps{{{7.5f, "1"}, {9, "2"}, {12, "3"}, {13.5f, "4"},
                                             {18, "5"}, {24, "6"}, {36, "7"}}};
} // namespace

QString sizeListText(float points, const QString &previous)
{
    // For example, 10 points passes 7.5 and 9 and stops at 12, giving "3", while 40 points exceeds
    // every bound and keeps the previous text.
    for (const SizeStep &step : SizeSteps)
        if (points <= step.points)
            return QLatin1String(step.code);
    return previous;
}

std::optional<float> sizeCodePoints(const QString &code)
{
    // Only an exact match counts, so " 3" or "03" give nothing.
    for (const SizeStep &step : SizeSteps)
        if (code == QLatin1String(step.code))
            return step.points;
    return std::nullopt;
}

std::optional<QString> filterShopItemInput(const SectionSlot &slot, int paragraph, const QString &text)
{
    if (!SectionKinds::hasShopItemMark(slot))
        return std::nullopt;
    QString kept;
    switch (paragraph) {
    case 1: kept = ShopItemFilters::code(text); break;
    case 2: kept = ShopItemFilters::description(text); break;
    case 3: kept = ShopItemFilters::price(text); break;
    default: return std::nullopt;
    }
    // Returning nothing when the filter removes nothing lets callers leave the editor untouched.
    if (kept == text)
        return std::nullopt;
    return kept;
}

QByteArray priceFileText(const QByteArray &typed)
{
    // "*#%": a digit followed by a final percent sign is a percentage.
    const qsizetype n = typed.size();
    // Only the byte just before the final "%" is checked, so "15%" and "x5%" are kept, while "%"
    // alone and "a%" go on to the price format. A price that fails to format is filed as typed.
    if (n >= 2 && typed.at(n - 1) == '%' && typed.at(n - 2) >= '0' && typed.at(n - 2) <= '9')
        return typed;
    if (const std::optional<QByteArray> formatted = ShopItemPrice::format(typed))
        return *formatted;
    return typed;
}

QByteArray toParagraphText(const QString &editorText)
{
    QString text = editorText;
    // The order matters. CR LF collapses first so it is not doubled, then a lone CR becomes LF,
    // and then every LF becomes CR LF. For example, "a\r\nb\rc" gives "a\r\nb\r\nc".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return Win1252::fromUnicode(text);
}

QString documentText(const QTextDocument &document)
{
    // The raw text keeps what was typed; only the document's own block and
    // line separators stand for line breaks.
    QString text = document.toRawText();
    // The separators are replaced in place, so the text keeps its length.
    for (QChar &c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = QLatin1Char('\n');
    }
    return text;
}

QString fromParagraphText(const QByteArray &bytes)
{
    QString text = Win1252::toUnicode(bytes);
    // Only CR LF collapses, so a lone CR from a file stays a CR.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

namespace {

bool isLineBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator
           || c == QChar::LineSeparator;
}

// The number of UTF-16 units of the character or line break at `i`, and
// its file length.
std::pair<qsizetype, qsizetype> unitAt(const QString &text, qsizetype i)
{
    const QChar c = text.at(i);
    // CR LF is tested before single breaks so the pair counts as one break of two bytes.
    if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
        return {2, 2};
    // A lone break takes two file bytes because it will be filed as CR LF.
    if (isLineBreak(c))
        return {1, 2};
    // A valid surrogate pair is one character and is filed as one "?" byte. A lone surrogate
    // counts 1 unit and 1 byte.
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return {2, 1};
    return {1, 1};
}

} // namespace

qsizetype fileLength(const QString &text)
{
    qsizetype length = 0;
    // For example, "a\r\nb" adds 1 + 2 + 1, giving 4.
    for (qsizetype i = 0; i < text.size();) {
        const auto [units, bytes] = unitAt(text, i);
        i += units;
        length += bytes;
    }
    return length;
}

QString fitToRoom(const QString &text, qsizetype room)
{
    qsizetype length = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const auto [units, bytes] = unitAt(text, i);
        // The walk stops before any unit that would overflow. For example, "a\r\n" with room 2
        // gives "a", because adding CR LF would make 3.
        if (length + bytes > room)
            break;
        i += units;
        length += bytes;
    }
    return text.left(i);
}

QList<std::pair<qsizetype, qsizetype>> unstorableCharacters(const QString &text)
{
    QList<std::pair<qsizetype, qsizetype>> found;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype units = unitAt(text, i).first;
        const char16_t c = text.at(i).unicode();
        // ASCII and 0xA0–0xFF are taken as storable without conversion. Any other character counts
        // as unstorable when it converts to a lone "?", so a typed "?" is never flagged.
        const bool latin1 = c < 0x80 || (c >= 0xA0 && c <= 0xFF);
        if (!latin1 && !isLineBreak(text.at(i)) && Win1252::fromUnicode(text.mid(i, units)) == "?")
            found.append({i, units});
        i += units;
    }
    return found;
}

QString asFiled(const QString &text)
{
    const QList<std::pair<qsizetype, qsizetype>> unstorable = unstorableCharacters(text);
    if (unstorable.isEmpty())
        return text;
    QString out = text;
    // Replacing from the end keeps earlier positions valid when a pair of units shrinks to one
    // "?".
    for (auto it = unstorable.crbegin(); it != unstorable.crend(); ++it)
        out.replace(it->first, it->second, QLatin1Char('?'));
    return out;
}

int countEmailFields(const Page &page)
{
    int count = 0;
    // The loop ends at the first slot whose box is hidden, after ParkingSlot, or when a second
    // match is found, so the result is 0, 1 or 2.
    for (int i = 0; i <= Slots::ParkingSlot && page.slot(i).boxVisible; ++i) {
        if (page.slot(i).paragraph(1).caption == "E-MAIL" && ++count == 2)
            break;
    }
    return count;
}

std::array<bool, 3> paragraphVisibility(int count)
{
    // For example, a count of 2 gives {true, true, false}. A count below 1 hides all three and one
    // above 3 shows all three.
    return {count >= 1, count >= 2, count >= 3};
}

} // namespace EditRules
