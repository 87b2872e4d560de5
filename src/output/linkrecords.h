#pragma once

#include <QByteArray>
#include <QList>

// One link of a section's link file: the link words and the address, which may
// carry a frame target (placeholder bytes standing for its quotes).
struct LinkRecord
{
    QByteArray words;
    QByteArray address;
};

// The records of a link file in file order: the words up to byte 1, the address
// after it up to byte 2. A last record without its byte 2 takes the address to
// the end of the file; one without its byte 1 takes the words to the end of the
// file and has an empty address. Records with empty words are left out, since
// they link nothing.
QList<LinkRecord> ParseLinkRecords(const QByteArray &linkFile);

// What the links of one page may cost it, in bytes: 16 MiB.
inline constexpr qsizetype LinkedGrowthLimit = 16 * 1024 * 1024;

// A record of a section's link file that was left out of a page.
struct LeftOutLink
{
    int section = -1;     // the slot of the section; -1 when none was named
    qsizetype record = 0; // its place among the section's records, from 0
    QByteArray words;
    bool operator==(const LeftOutLink &) const = default;
};

// What the links of one page may cost it, spent record by record. Each
// record links the text the records before it made, tags included, so records
// whose addresses hold each other's words multiply the text. A record costs
// the bytes its tags add to the page, as they stand once escaped for it, and
// the bytes of earlier tags it has to read again; together they may come to
// the budget, no more. A record is weighed before anything of its result is
// built: one that would cost more than is left is left out whole (its words
// stay as they are) and noted, once for its section, so the time the links
// take stays near that of the page's own texts.
class LinkBudget
{
public:
    explicit LinkBudget(qsizetype bytes = LinkedGrowthLimit) : m_left(bytes) {}

    qsizetype left() const { return m_left; }
    // The records left out, each once, in the order met.
    const QList<LeftOutLink> &leftOut() const { return m_leftOut; }
    // The bytes of earlier tags the records read again and of the texts they
    // built: the links' work beyond reading the page's own texts once each.
    qsizetype bytesWorked() const { return m_worked; }

private:
    friend QByteArray InsertAllLinks(const QByteArray &, const QList<LinkRecord> &, LinkBudget &, int);
    qsizetype m_left;
    qsizetype m_worked = 0;
    QList<LeftOutLink> m_leftOut;
};

// The text with every record's words linked, in file order (InsertWordLinks),
// as far as the budget goes (see LinkBudget); `section` names the section
// whose link file the records are, for the records left out.
QByteArray InsertAllLinks(const QByteArray &text, const QList<LinkRecord> &links, LinkBudget &budget,
                          int section = -1);
// The same with a budget of its own.
QByteArray InsertAllLinks(const QByteArray &text, const QList<LinkRecord> &links);
