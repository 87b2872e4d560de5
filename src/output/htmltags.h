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

// Each text a user or a file supplies goes into a tag through one of these,
// by where it stands, so that it holds whole there and cannot end its value.

// A plain text for the inside of a double-quoted attribute value: each
// double quote written "&quot;", so it cannot end the value; every other byte
// as it is.
QByteArray quotedValue(const QByteArray &text);

// A file name for a URL path inside a double-quoted value ("images/" name):
// the bytes a browser would read otherwise percent-encoded, that is the
// double quote, "#" and "?" (which end the path), "%" (an escape), "&" (a
// character reference), every byte below 0x20 (which a URL drops) and a blank
// that ends the name (which a URL drops too). Other blanks and every other
// byte stay as they are.
QByteArray urlFileName(const QByteArray &name);

// A value the page writes after "=" without quotes (a form field name, a
// field list, a section name, a width, an address): as it is when a browser
// reads it whole so, that is when it holds at least one byte, no blank, TAB,
// CR, LF, FF or ">" (which end it) and does not start with a double quote or
// an apostrophe (which would open a quoted value); otherwise in double quotes
// through quotedValue. Other bytes ("=", "'", "<" and the like inside it) a
// browser keeps in an unquoted value, so they are written as they are. An
// empty value stays empty when it is the last in its tag: right before the
// tag's ">" it reads as an empty value; before another attribute it would
// take that attribute as its value, so there it is written "".
enum class ValuePlace {
    BeforeAttribute, // another attribute follows in the tag
    LastInTag        // the tag's ">" follows
};
QByteArray unquotedValue(const QByteArray &value, ValuePlace place);

} // namespace HtmlTags
