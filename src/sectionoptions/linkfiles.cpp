/*
 * Encodes and decodes the byte records of a section's link files and the list entries shown for
 * them. listEntries turns a link file into entries, and splitEntry takes an entry apart again.
 * makeRecord builds the record to append and withoutRecord removes one. splitTarget and imageLink
 * take apart and build the target suffix, and both use targetPart, so the bytes written and the
 * bytes searched for match.
 */
#include "sectionoptions/linkfiles.h"

namespace LinkFiles {

namespace {
// The quote, " target=", the quote again, then the target; with quote '"' and target _blank this
// gives "" target="_blank".
QByteArray targetPart(char quote, const QByteArray &target)
{
    return quote + QByteArrayLiteral(" target=") + quote + target;
}
} // namespace

QList<QByteArray> listEntries(const QByteArray &linkFile)
{
    QList<QByteArray> entries;
    QByteArray current;
    for (const char c : linkFile) {
        if (c == TextEnd) {
            current += Separator;
        } else if (c == RecordEnd) {
            // A byte 2 always closes an entry, so two byte 2s in a row make an empty entry.
            entries.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    return entries;
}

QByteArray makeRecord(const QByteArray &text, QByteArray *address, const QByteArray &target)
{
    // Only the address is checked: an address typed with its own "target=" keeps it, and the given
    // target is dropped.
    if (!address->contains("target=") && !target.isEmpty())
        *address += targetPart(QuotePlaceholder, target);
    return text + TextEnd + *address + RecordEnd;
}

std::optional<Entry> splitEntry(const QByteArray &entry)
{
    static const QByteArray head = QByteArrayLiteral("      >>>>");
    const qsizetype at = entry.lastIndexOf(head);
    if (at < 0)
        return std::nullopt;
    Entry e;
    e.text = entry.left(at);
    // Skips the ten head bytes and the six spaces that finish the separator; an entry that ends
    // inside the separator gives an empty address.
    e.address = entry.mid(at + head.size() + 6);
    return e;
}

QByteArray withoutRecord(const QByteArray &linkFile, const QByteArray &record)
{
    QByteArray out;
    out.reserve(linkFile.size());
    qsizetype start = 0;
    bool lastLeftOut = false;
    while (start < linkFile.size()) {
        const qsizetype end = linkFile.indexOf(RecordEnd, start);
        if (end < 0)
            break;
        // Each record is compared with its closing byte 2, so a record only matches when it
        // carries its byte 2, as makeRecord's output does.
        const QByteArrayView current(linkFile.constData() + start, end - start + 1);
        // Example: records A, A, B, A without A give A, B: the second A directly follows a removed
        // one and is copied.
        if (!lastLeftOut && !record.isEmpty() && current == QByteArrayView(record)) {
            lastLeftOut = true;
        } else {
            out += current;
            lastLeftOut = false;
        }
        start = end + 1;
    }
    out += linkFile.mid(start);
    return out;
}

Target splitTarget(const QByteArray &text, char quote)
{
    // Built with an empty target, so middle is the quote, " target=" and the quote; the first
    // occurrence splits.
    const QByteArray middle = targetPart(quote, QByteArray());
    const qsizetype at = text.indexOf(middle);
    if (at < 0)
        return {text, QByteArray()};
    return {text.left(at), text.mid(at + middle.size())};
}

QByteArray imageLink(const QByteArray &address, const QByteArray &target)
{
    if (target.isEmpty())
        return address;
    return address + targetPart('"', target);
}

} // namespace LinkFiles
