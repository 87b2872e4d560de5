/*
 * Decides whether the installed cart script library is an old one. checkInstalled reads the
 * library's first file from the work root and hands its bytes to check. check splits them with
 * items into comma-separated items and compares each, lowered, with the current and old marker
 * texts from CartLibrary. The first item equal to either marker decides, so the order of the items
 * in the file matters.
 */
#include "pageoptions/cartlibrarycheck.h"

#include "model/files.h"
#include "output/cartlibrary.h"

#include <QDir>

namespace CartLibraryCheck {

QString fileName()
{
    return CartLibrary::ScriptFile1;
}

QByteArray currentMarker()
{
    return CartLibrary::Marker;
}

QByteArray oldMarker()
{
    return CartLibrary::OldMarker;
}

// Walks the text once. Two delimiters side by side give an empty item, but a delimiter at the very
// end adds none, and an empty text gives an empty list. For example, `  a , "b,c" x` CR LF `d`
// gives "a", "b,c" and "d".
QList<QByteArray> items(const QByteArray &text)
{
    QList<QByteArray> out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    auto isLineEnd = [](char c) { return c == '\r' || c == '\n'; };
    while (i < n) {
        while (i < n && isBlank(text[i]))
            ++i;
        if (i >= n)
            break;
        QByteArray item;
        if (text[i] == '"') {
            // A quote that is never closed makes the rest of the text one item.
            const qsizetype close = text.indexOf('"', i + 1);
            const qsizetype end = close < 0 ? n : close;
            item = text.mid(i + 1, end - i - 1);
            i = close < 0 ? n : close + 1;
            // Whatever follows the closing quote up to the delimiter is dropped.
            while (i < n && text[i] != ',' && !isLineEnd(text[i]))
                ++i;
        } else {
            const qsizetype start = i;
            while (i < n && text[i] != ',' && !isLineEnd(text[i]))
                ++i;
            item = text.mid(start, i - start);
            while (!item.isEmpty() && isBlank(item.back()))
                item.chop(1);
        }
        out.append(item);
        // Step over one delimiter; CR LF counts as one line end.
        if (i < n) {
            if (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n')
                i += 2;
            else
                ++i;
        }
    }
    return out;
}

LibraryCheck check(const QByteArray &library)
{
    const QByteArray current = currentMarker().toLower();
    const QByteArray old = oldMarker().toLower();
    // Both markers are tested on each item before the next item is read, so a current marker ahead
    // of an old one passes.
    for (const QByteArray &item : items(library)) {
        const QByteArray lower = item.toLower();
        if (lower == current)
            return LibraryCheck::Passes;
        if (lower == old)
            return LibraryCheck::Refuses;
    }
    return LibraryCheck::Passes;
}

LibraryCheck checkInstalled(const QString &workRoot)
{
    QByteArray bytes;
    if (!Files::readAll(QDir(workRoot).filePath(fileName()), &bytes))
        return LibraryCheck::Passes;
    return check(bytes);
}

} // namespace CartLibraryCheck
