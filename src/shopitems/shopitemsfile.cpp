#include "shopitems/shopitemsfile.h"

#include "model/page.h"
#include "model/sectionkind.h"
#include "model/shopitemfilters.h"
#include "model/shopitemprice.h"
#include "model/win1252.h"

#include <QDir>
#include <QStringDecoder>

namespace ShopItemsFile {

// --- Export ---

bool isExportable(const SectionSlot &slot)
{
    return SectionKinds::hasShopItemMark(slot) && !slot.paragraph(1).caption.isEmpty()
        && !slot.paragraph(3).caption.endsWith('%');
}

QByteArray exportPrice(const QByteArray &price)
{
    QByteArray out = price;
    out.replace(',', '.');
    return out;
}

QByteArray record(const QByteArray &code, const QByteArray &description, const QByteArray &price)
{
    QByteArray line;
    line.reserve(code.size() + description.size() + price.size() + 8);
    line.append('"').append(code).append("\",\"").append(description).append("\",");
    line.append(exportPrice(price)).append("\r\n");
    return line;
}

QByteArray pageRecords(const Page &page, int *count)
{
    QByteArray out;
    const int used = page.sectionCount();
    for (int i = 0; i < used; ++i) {
        const SectionSlot &slot = page.slot(i);
        if (!isExportable(slot))
            continue;
        out.append(record(slot.paragraph(1).caption, slot.paragraph(2).caption, slot.paragraph(3).caption));
        if (count)
            ++*count;
    }
    return out;
}

// --- Import ---

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineEnd(char c) { return c == '\r' || c == '\n'; }
} // namespace

void Tokenizer::skipBlanks()
{
    while (m_pos < m_bytes.size() && isBlank(m_bytes.at(m_pos)))
        ++m_pos;
}

void Tokenizer::skipBlankLines()
{
    while (m_pos < m_bytes.size() && (isBlank(m_bytes.at(m_pos)) || isLineEnd(m_bytes.at(m_pos))))
        ++m_pos;
}

// Consumes one separator: a comma, CR LF, CR or LF.
void Tokenizer::skipSeparator()
{
    if (m_pos >= m_bytes.size())
        return;
    const char c = m_bytes.at(m_pos++);
    if (c == '\r' && m_pos < m_bytes.size() && m_bytes.at(m_pos) == '\n')
        ++m_pos;
}

Tokenizer::Status Tokenizer::next(QByteArray *value, bool *quoted)
{
    skipBlanks();
    if (m_pos >= m_bytes.size())
        return End;
    if (m_bytes.at(m_pos) == '"') {
        const qsizetype close = m_bytes.indexOf('"', m_pos + 1);
        if (close < 0) {
            m_pos = m_bytes.size();
            return Malformed;
        }
        *value = m_bytes.mid(m_pos + 1, close - m_pos - 1);
        if (quoted)
            *quoted = true;
        m_pos = close + 1;
        // Stray text after the closing quote up to the separator is ignored.
        while (m_pos < m_bytes.size() && m_bytes.at(m_pos) != ',' && !isLineEnd(m_bytes.at(m_pos)))
            ++m_pos;
        skipSeparator();
        return Value;
    }
    qsizetype end = m_pos;
    while (end < m_bytes.size() && m_bytes.at(end) != ',' && !isLineEnd(m_bytes.at(end)))
        ++end;
    qsizetype last = end;
    while (last > m_pos && isBlank(m_bytes.at(last - 1)))
        --last;
    *value = m_bytes.mid(m_pos, last - m_pos);
    if (quoted)
        *quoted = false;
    m_pos = end;
    skipSeparator();
    return Value;
}

std::optional<QByteArray> importPrice(const QByteArray &value)
{
    if (std::optional<QByteArray> number = ShopItemPrice::format(value))
        return number;
    if (ShopItemFilters::price(value) == value)
        return value;
    return std::nullopt;
}

namespace {

const QByteArray Utf8Signature = QByteArrayLiteral("\xEF\xBB\xBF");

// Bytes 80 to BF (the bytes that continue a UTF-8 sequence) that are letters
// in Windows-1252 and may follow another letter in a word: Š Œ Ž š œ ž Ÿ.
bool isWindows1252WordLetter(uchar c)
{
    return c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9A || c == 0x9C || c == 0x9E || c == 0x9F;
}

} // namespace

bool readsAsUtf8(const QByteArray &bytes)
{
    if (bytes.startsWith(Utf8Signature))
        return true;
    bool implausible = false;
    for (qsizetype i = 0; i < bytes.size();) {
        const uchar lead = uchar(bytes.at(i));
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The length of the sequence the lead byte starts and the range of
        // its second byte (no overlong forms, no surrogates, nothing past
        // U+10FFFF).
        int length = 0;
        uchar low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (i + length > bytes.size())
            return false;
        for (int k = 1; k < length; ++k) {
            const uchar c = uchar(bytes.at(i + k));
            if (k == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF))
                return false;
            // Read as Windows-1252, a letter followed by a sign, a space
            // mark or a byte the code page leaves undefined is no text.
            if (!isWindows1252WordLetter(c))
                implausible = true;
        }
        // "Â" and "Ã" stand before capitals in Windows-1252 text, never before
        // bytes 80 to BF; in UTF-8 they lead every accented Latin letter.
        if (lead == 0xC2 || lead == 0xC3)
            implausible = true;
        i += length;
    }
    return implausible;
}

QByteArray fileText(const QByteArray &bytes)
{
    if (!readsAsUtf8(bytes))
        return bytes;
    // Stateless: a sequence cut off at the end of the file is an error too.
    // (A file that bears the signature and breaks the rules further on keeps
    // the UTF-8 reading; what does not decode becomes "?".)
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    return Win1252::fromUnicode(utf8.decode(bytes)); // drops the signature
}

Records read(const QByteArray &bytes)
{
    Records result;
    Tokenizer tokens(fileText(bytes));
    for (;;) {
        tokens.skipBlankLines();
        if (tokens.atEnd())
            return result;
        QByteArray values[3];
        for (QByteArray &v : values) {
            if (tokens.next(&v) != Tokenizer::Value) {
                result.invalid = true;
                return result;
            }
        }
        const auto price = importPrice(values[2]);
        if (!price) {
            result.invalid = true;
            return result;
        }
        result.records.push_back({ShopItemFilters::code(values[0]), ShopItemFilters::description(values[1]), *price});
    }
}

// --- Messages ---

QString exportedMessage(int count, const QString &path)
{
    return QString::number(count) + QStringLiteral(" shop items were found in this Quillmarket file.\r\n")
        + QStringLiteral("These items have been exported to ")
        + Win1252::shownInMessage(QDir::toNativeSeparators(path));
}

QString nothingExportedMessage(const QString &keptFile)
{
    QString text = QStringLiteral("There were no shop items with found in this Quillmarket file.");
    if (!keptFile.isEmpty())
        text += QStringLiteral("\r\n") + Win1252::shownInMessage(QDir::toNativeSeparators(keptFile))
            + QStringLiteral(" was left as it was.");
    return text;
}

QString importedMessage(int count, const QString &path)
{
    return QString::number(count) + QStringLiteral(" shop items with matching codes were found in ")
        + Win1252::shownInMessage(QDir::toNativeSeparators(path))
        + QStringLiteral("\r\nThese items have been imported");
}

QString nothingImportedMessage(const QString &path)
{
    return QStringLiteral("There were no shop items with matching codes found in ")
        + Win1252::shownInMessage(QDir::toNativeSeparators(path))
        + QStringLiteral("\r\nNo data has been imported");
}

} // namespace ShopItemsFile
