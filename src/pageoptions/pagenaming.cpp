/*
 * Implements the page-name rules. Names get a ".html" suffix where needed, are compared ignoring
 * letter case after Windows-1252 decoding, and are searched for in a list of entries. The safety
 * test adds the leading-dot rule to FileNames::isSafeName, and two texts refuse a name.
 */
#include "pageoptions/pagenaming.h"

#include "model/sectionfiles.h"
#include "model/win1252.h"

namespace PageNaming {

QByteArray withHtmlSuffix(const QByteArray &name)
{
    // A name shorter than five bytes is compared whole, so "a.ht" becomes "a.ht.html", while
    // "Index.HTML" is kept as typed.
    if (name.right(5).toLower() == ".html")
        return name;
    return name + ".html";
}

bool sameName(const QByteArray &a, const QByteArray &b)
{
    // Decoding first means the case-insensitive comparison also works on letters beyond ASCII, not
    // only on raw bytes.
    return Win1252::toUnicode(a).compare(Win1252::toUnicode(b), Qt::CaseInsensitive) == 0;
}

int duplicateIndex(const QList<QByteArray> &entries, const QByteArray &name, int skipIndex)
{
    for (int i = 0; i < entries.size(); ++i) {
        if (i != skipIndex && sameName(entries.at(i), name))
            return i;
    }
    return -1;
}

QString duplicateMessage(const QByteArray &name)
{
    return QStringLiteral("You already have a page called ") + Win1252::shownInMessage(name)
        + QStringLiteral(".\r\nPlease choose another name or delete that page first.");
}

bool isSafe(const QByteArray &name)
{
    // A leading "." would hide the page store from the file listings.
    return FileNames::isSafeName(name) && !name.startsWith('.');
}

QString unsafeMessage(const QByteArray &name)
{
    return QStringLiteral("The name ") + Win1252::shownInMessage(name)
        + QStringLiteral(" cannot be used for a page.\r\nA page name must not begin with \".\" or contain \"/\", \"\\\", \":\" or control characters.");
}

} // namespace PageNaming
