#pragma once

// The tags of a written page read back as a browser's tokenizer reads them:
// an unquoted attribute value ends at white space or ">", a quoted one at its
// quote; character references in values decoded; comments and the text of
// script, style, title and textarea elements skipped, a script's text ending
// where a browser's script-data states end it. Enough of the rules to see a
// value cut short, an attribute that a text added or a script element that a
// text kept open.

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QPair>

namespace PageTags {

struct Tag
{
    QByteArray name; // lower case
    QList<QPair<QByteArray, QByteArray>> attributes; // names lower case, values decoded, in page order
    // Of a script, style, title or textarea element: its text, and whether
    // its end tag closes it (a script the page's end closes never runs).
    QByteArray text;
    bool closed = false;

    bool has(const QByteArray &attribute) const
    {
        for (const auto &a : attributes)
            if (a.first == attribute)
                return true;
        return false;
    }
    // The first value of the attribute, as a browser keeps it.
    QByteArray value(const QByteArray &attribute) const
    {
        for (const auto &a : attributes)
            if (a.first == attribute)
                return a.second;
        return QByteArray();
    }
    QByteArrayList names() const
    {
        QByteArrayList list;
        for (const auto &a : attributes)
            list << a.first;
        return list;
    }
};

inline bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

inline bool isAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Where the text of a script element starting at `from` ends: the "<" of its
// "</script" end tag, or -1 when none ends it. As a browser reads it: after
// "<!--" the text is escaped, and in there "<script" makes it doubly escaped,
// where "</script" only takes it back to escaped; "-->" ends either.
inline qsizetype scriptTextEnd(const QByteArray &lower, qsizetype from)
{
    enum State { Data, Escaped, DoubleEscaped };
    const qsizetype n = lower.size();
    auto tagNameAt = [&](qsizetype at) { // "script" at `at`, then blank, "/" or ">"
        return lower.mid(at, 6) == "script" && at + 6 < n
            && (isSpace(lower[at + 6]) || lower[at + 6] == '/' || lower[at + 6] == '>');
    };
    State state = Data;
    for (qsizetype i = from; i < n; ++i) {
        if (state != Data && lower.mid(i, 3) == "-->") {
            state = Data;
            i += 2;
        } else if (lower[i] != '<') {
            continue;
        } else if (state == Data && lower.mid(i, 4) == "<!--") {
            state = Escaped;
            i += 3; // "<!-->" ends it again at once: its "-->" overlaps
            if (i + 1 < n && lower[i + 1] == '>')
                state = Data;
        } else if (lower.mid(i, 2) == "</" && tagNameAt(i + 2)) {
            if (state != DoubleEscaped)
                return i;
            state = Escaped;
        } else if (state == Escaped && tagNameAt(i + 1)) {
            state = DoubleEscaped;
        }
    }
    return -1;
}

// Character references as an attribute value holds them: numeric ones with
// or without ";", and a few named ones, without ";" only when no letter,
// digit or "=" follows.
inline QByteArray decodeReferences(const QByteArray &value)
{
    static const QList<QPair<QByteArray, char>> named = {
        {"quot", '"'}, {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"copy", char(0xA9)}, {"nbsp", char(0xA0)}};
    QByteArray out;
    qsizetype i = 0;
    while (i < value.size()) {
        if (value[i] != '&') {
            out += value[i++];
            continue;
        }
        qsizetype j = i + 1;
        if (j < value.size() && value[j] == '#') {
            ++j;
            const bool hex = j < value.size() && (value[j] == 'x' || value[j] == 'X');
            if (hex)
                ++j;
            const qsizetype digits = j;
            uint code = 0;
            while (j < value.size()) {
                const char c = value[j];
                const bool digit = c >= '0' && c <= '9';
                const bool hexDigit = hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
                if (!digit && !hexDigit)
                    break;
                code = code * (hex ? 16 : 10) + uint(digit ? c - '0' : (c | 0x20) - 'a' + 10);
                ++j;
            }
            if (j == digits) {
                out += value[i++];
                continue;
            }
            if (j < value.size() && value[j] == ';')
                ++j;
            out += code < 256 ? char(code) : '?';
            i = j;
            continue;
        }
        bool found = false;
        for (const auto &[name, byte] : named) {
            if (value.mid(j, name.size()) != name)
                continue;
            qsizetype end = j + name.size();
            if (end < value.size() && value[end] == ';') {
                ++end;
            } else if (end < value.size() && (isAlnum(value[end]) || value[end] == '=')) {
                continue;
            }
            out += byte;
            i = end;
            found = true;
            break;
        }
        if (!found)
            out += value[i++];
    }
    return out;
}

inline QList<Tag> read(const QByteArray &html)
{
    const QByteArray lower = html.toLower();
    const qsizetype n = html.size();
    QList<Tag> tags;
    qsizetype i = 0;
    while (i < n) {
        if (html.mid(i, 4) == "<!--") {
            const qsizetype end = html.indexOf("-->", i + 4);
            i = end < 0 ? n : end + 3;
            continue;
        }
        if (html.mid(i, 2) == "<!" || html.mid(i, 2) == "<?") { // a bogus comment, to its ">"
            const qsizetype end = html.indexOf('>', i + 2);
            i = end < 0 ? n : end + 1;
            continue;
        }
        const bool letter = i + 1 < n && ((lower[i + 1] >= 'a' && lower[i + 1] <= 'z'));
        if (html[i] != '<' || !letter) {
            ++i;
            continue;
        }
        Tag tag;
        qsizetype j = i + 1;
        while (j < n && !isSpace(html[j]) && html[j] != '/' && html[j] != '>')
            ++j;
        tag.name = lower.mid(i + 1, j - i - 1);
        while (j < n) {
            while (j < n && (isSpace(html[j]) || html[j] == '/'))
                ++j;
            if (j >= n)
                break;
            if (html[j] == '>') {
                ++j;
                break;
            }
            qsizetype k = j + 1; // a first "=" belongs to the name
            while (k < n && !isSpace(html[k]) && html[k] != '/' && html[k] != '>' && html[k] != '=')
                ++k;
            const QByteArray name = lower.mid(j, k - j);
            j = k;
            while (j < n && isSpace(html[j]))
                ++j;
            QByteArray value;
            if (j < n && html[j] == '=') {
                ++j;
                while (j < n && isSpace(html[j]))
                    ++j;
                if (j < n && (html[j] == '"' || html[j] == '\'')) {
                    qsizetype end = html.indexOf(html[j], j + 1);
                    if (end < 0)
                        end = n;
                    value = html.mid(j + 1, end - j - 1);
                    j = end + 1;
                } else {
                    k = j;
                    while (k < n && !isSpace(html[k]) && html[k] != '>')
                        ++k;
                    value = html.mid(j, k - j);
                    j = k;
                }
            }
            tag.attributes.append({name, decodeReferences(value)});
        }
        if (tag.name == "script" || tag.name == "style" || tag.name == "title" || tag.name == "textarea") {
            const qsizetype end = tag.name == "script" ? scriptTextEnd(lower, j) : lower.indexOf("</" + tag.name, j);
            tag.closed = end >= 0;
            tag.text = html.mid(j, (end < 0 ? n : end) - j);
            j = end < 0 ? n : end;
        }
        tags.append(tag);
        i = j;
    }
    return tags;
}

// The path a browser asks for from a URL attribute value: TAB, CR and LF
// dropped, leading and trailing blanks and control bytes dropped, cut at "#"
// or "?", then percent escapes decoded.
inline QByteArray urlPath(const QByteArray &url)
{
    QByteArray u;
    for (const char c : url)
        if (c != '\t' && c != '\r' && c != '\n')
            u += c;
    while (!u.isEmpty() && static_cast<unsigned char>(u.front()) <= 0x20)
        u.remove(0, 1);
    while (!u.isEmpty() && static_cast<unsigned char>(u.back()) <= 0x20)
        u.chop(1);
    const qsizetype cut = u.indexOf('#') < 0 ? u.indexOf('?')
        : u.indexOf('?') < 0                 ? u.indexOf('#')
                                             : qMin(u.indexOf('#'), u.indexOf('?'));
    if (cut >= 0)
        u.truncate(cut);
    return QByteArray::fromPercentEncoding(u);
}

// What a JavaScript document.writeln call writes, the first in a script
// element that runs (one its end tag closes), for a call whose argument joins
// single-quoted strings and variables that hold "" (as the page's
// script-written fields do before the cart script sets them).
inline QByteArray writtenByScript(const QByteArray &html)
{
    static const QByteArray call = "document.writeln(";
    for (const Tag &script : read(html)) {
        const qsizetype at = script.text.indexOf(call);
        if (script.name != "script" || !script.closed || at < 0)
            continue;
        const QByteArray &code = script.text;
        QByteArray out;
        qsizetype i = at + call.size();
        while (i < code.size() && code[i] != ')') {
            if (code[i] != '\'') {
                ++i; // "+" and a variable's name
                continue;
            }
            for (++i; i < code.size() && code[i] != '\''; ++i) {
                if (code[i] != '\\' || i + 1 >= code.size()) {
                    out += code[i];
                } else if (code[i + 1] == 'x' && i + 3 < code.size()) {
                    out += char(code.mid(i + 2, 2).toInt(nullptr, 16));
                    i += 3;
                } else {
                    const char c = code[++i];
                    out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
                }
            }
            ++i;
        }
        return out;
    }
    return QByteArray();
}

} // namespace PageTags
