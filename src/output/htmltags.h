#pragma once

#include <QByteArray>

struct Paragraph;

// The markup the section writers write alike: the line break of a page and a
// paragraph's font and style tags.
namespace HtmlTags {

// Lines of a written page end in CR LF.
inline const QByteArray CRLF = QByteArrayLiteral("\r\n");

// <font face="Arial" size=2 color=#000000>: the paragraph's font name, its
// point size as an HTML font size (nothing after "size=" when it has none) and
// its text colour.
QByteArray fontTag(const Paragraph &p);

// The paragraph's bold, italic and underline tags in that order, and their
// closing tags in the reverse order.
QByteArray openStyles(const Paragraph &p);
QByteArray closeStyles(const Paragraph &p);

// A plain text for the inside of a double-quoted attribute value: each
// double quote written "&quot;", so it cannot end the value; every other byte
// as it is.
QByteArray quotedValue(const QByteArray &text);

} // namespace HtmlTags
