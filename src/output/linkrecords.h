#pragma once

#include "output/texttransforms.h"

#include <QByteArray>
#include <QFlags>
#include <QHash>
#include <QList>

// One link of a section's link file: the link words and the address, which may
// carry a frame target (placeholder bytes standing for its quotes).
struct LinkRecord
{
    LinkRecord(const QByteArray &linkWords, const QByteArray &linkAddress);

    QByteArray words;
    QByteArray address;
    // The bytes its link tags take in a page once escaped (LinkOpenTag of the
    // address and "</a>", through EscapedSize), worked out from the address
    // as the record is made: a record with another address is made anew.
    qsizetype escapedTagsSize;
};

// The records of a link file in file order: the words up to byte 1, the address
// after it up to byte 2. A last record without its byte 2 takes the address to
// the end of the file; one without its byte 1 takes the words to the end of the
// file and has an empty address. Records with empty words are left out, since
// they link nothing.
QList<LinkRecord> ParseLinkRecords(const QByteArray &linkFile);

// What the links of one page may add to it, in bytes, as the page holds them:
// 16 MiB.
inline constexpr qsizetype LinkedGrowthLimit = 16 * 1024 * 1024;

// What linking the texts of one page may cost, in the units of
// LinkWorkDone (a byte built is one, a byte looked at LinkLookedCost), as
// WordLinkPositions and InsertLinksAt count them. Each record reads its
// words, looks through the text the records before it made and, when it
// finds its words, builds that text anew. The heaviest pages people make have
// P = 300 paragraphs of T = 28,000 bytes, R = 100 records a section in a link
// file of at most F = 32,767 bytes, each found twice in every paragraph
// (L = 60,000 links), and links adding up to G = 16 MiB to the page however
// they are spread. Their links cost at most:
//  - (looked + built) R (P T + G) + built G: the text looked through and
//    built again by each record;
//  - search R P + P F: each record's search in each paragraph, the words read
//    for it;
//  - (candidate + noted + inserted) L + compared 2 P F: the links found
//    and put in;
//  - candidate R (P T + G) / 1024: a place where a record's first and last
//    bytes stand but not its words, one in every 1,024 bytes looked at (real
//    texts have far fewer: some one in 1,400 with English words);
// some 10.86 Gi units (HeaviestLinkWork), where the envelope page of
// bench_links costs 9.08 Gi, and 9.56 Gi with English words about its link
// words. The limit is that in whole Mi units, rounded up: those pages are
// linked whole. A crafted link file can cost no more than the limit, yet the
// units miss the memory its links take: timed as whole `qmtool output` runs
// in turn with the envelope page, the heaviest, a blank on blanks (a million
// links, 135 MiB against 76), takes some 1.3 to 1.75 times its time in the
// median, and single runs on a busy machine up to 2.3 times; the others take
// at most some 1.25 times (words after a blank).
inline constexpr qsizetype HeaviestLinkWork =
    (LinkLookedCost + LinkBuiltCost) * 100LL * (300LL * 28000 + LinkedGrowthLimit) + LinkBuiltCost * LinkedGrowthLimit
    + LinkSearchCost * 100LL * 300 + 300LL * 32767 + (LinkCandidateCost + LinkNotedCost + LinkInsertedCost) * 60000LL
    + LinkComparedCost * 2LL * 300 * 32767 + LinkCandidateCost * 100LL * (300LL * 28000 + LinkedGrowthLimit) / 1024;
inline constexpr qsizetype LinkWorkLimit = (HeaviestLinkWork / (1024 * 1024) + 1) * 1024 * 1024;

// How the page holds the tags of a text's links.
enum class LinkedText {
    Escaped, // the text is escaped for the page afterwards (EscapeHtmlText)
    Raw      // the text goes into the page as it is, placeholders made quotes
};

// The bounds of a page's links, as flags.
enum LinkBound { NoLinkBound = 0, LinkGrowthBound = 1, LinkWorkBound = 2 };
Q_DECLARE_FLAGS(LinkBounds, LinkBound)
Q_DECLARE_OPERATORS_FOR_FLAGS(LinkBounds)

// The records of a section's link file that were left out of a page: the
// first of them (by its place in the file) and how many there are.
struct LeftOutLink
{
    int section = -1;     // the slot of the section; -1 when none was named
    qsizetype record = 0; // the first one's place among the section's records, from 0
    QByteArray words;     // the first one's words
    qsizetype count = 1;  // the records of the section left out, each once
    bool operator==(const LeftOutLink &) const = default;
};

// What the links of one page may cost it, spent record by record, on two
// bounds apart. Each record links the text the records before it made, tags
// included, so records whose addresses hold each other's words multiply the
// text:
//  - growth: the bytes its tags add to the page, as they stand once escaped
//    for it (a design paragraph's text) or as they are (a shop item's). For
//    an escaped text that is an upper bound: the tags' own bytes escape to
//    themselves and the address between its placeholders escapes alone, but
//    a tag can part two blanks or a CR LF of the text, which then escape to
//    less than they did together;
//  - work: looking for its words (each byte looked at, the places where
//    they nearly stand weighing more) and building the text anew, in units
//    of the time they take, counted by the functions doing that work
//    (LinkWorkDone). A search that runs out of work links nothing.
// A record is weighed before its result is built: one that would go past
// either bound is left out whole (its words stay as they are) and noted in
// constant time, once for its section, with the bound it met. A record that
// finds nothing costs one pass over the text; once the work is spent a record
// costs nothing more.
class LinkBudget
{
public:
    explicit LinkBudget(qsizetype growth = LinkedGrowthLimit, qsizetype work = LinkWorkLimit)
        : m_growthLeft(growth), m_workLeft(work)
    {
    }

    qsizetype growthLeft() const { return m_growthLeft; }
    qsizetype workLeft() const { return m_workLeft; }
    // The work, in the units above, the links have done (see above).
    qsizetype workDone() const { return m_workDone; }
    // The sections with records left out, one entry each, in the order met.
    const QList<LeftOutLink> &leftOut() const { return m_leftOut; }
    // The bounds that left records out.
    LinkBounds boundsReached() const { return m_reached; }

private:
    friend QByteArray InsertAllLinks(const QByteArray &, const QList<LinkRecord> &, LinkBudget &, int, LinkedText);
    void leaveOut(int section, qsizetype record, qsizetype records, const QByteArray &words, LinkBound bound);

    qsizetype m_growthLeft;
    qsizetype m_workLeft;
    qsizetype m_workDone = 0;
    LinkBounds m_reached;
    QList<LeftOutLink> m_leftOut;
    // For each entry of m_leftOut, which of its section's records are in it.
    QList<QList<bool>> m_marked;
    QHash<int, qsizetype> m_entryOfSection;
};

// The text with every record's words linked, in file order (InsertWordLinks),
// as far as the budget goes (see LinkBudget); `section` names the section
// whose link file the records are, for the records left out.
QByteArray InsertAllLinks(const QByteArray &text, const QList<LinkRecord> &links, LinkBudget &budget,
                          int section = -1, LinkedText kind = LinkedText::Escaped);
// The same with a budget of its own.
QByteArray InsertAllLinks(const QByteArray &text, const QList<LinkRecord> &links);
