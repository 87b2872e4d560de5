#include "output/linkrecords.h"

#include "output/texttransforms.h"

LinkRecord::LinkRecord(const QByteArray &linkWords, const QByteArray &linkAddress)
    : words(linkWords),
      address(linkAddress),
      // The tags' fixed bytes escape to themselves, the address as
      // EscapeHtmlText makes it.
      escapedTagsSize(LinkTagsSize(linkAddress) - linkAddress.size() + EscapedSize(linkAddress))
{
}

QList<LinkRecord> ParseLinkRecords(const QByteArray &linkFile)
{
    QList<LinkRecord> records;
    qsizetype pos = 0;
    while (pos < linkFile.size()) {
        const qsizetype wordsEnd = linkFile.indexOf('\x01', pos);
        if (wordsEnd < 0) {
            // A last record without its byte 1: its words run to the end of
            // the file and link to an empty address.
            records.append(LinkRecord{linkFile.mid(pos), QByteArray()});
            break;
        }
        qsizetype addressEnd = linkFile.indexOf('\x02', wordsEnd + 1);
        if (addressEnd < 0)
            addressEnd = linkFile.size();
        LinkRecord r{linkFile.mid(pos, wordsEnd - pos), linkFile.mid(wordsEnd + 1, addressEnd - wordsEnd - 1)};
        if (!r.words.isEmpty())
            records.append(r);
        pos = addressEnd + 1;
    }
    return records;
}

void LinkBudget::leaveOut(int section, qsizetype record, qsizetype records, const QByteArray &words, LinkBound bound)
{
    m_reached |= bound;
    auto found = m_entryOfSection.constFind(section);
    if (found == m_entryOfSection.constEnd()) {
        found = m_entryOfSection.insert(section, m_leftOut.size());
        m_leftOut.append(LeftOutLink{section, record, words, 0});
        m_marked.append(QList<bool>(records, false));
    }
    LeftOutLink &entry = m_leftOut[*found];
    QList<bool> &marked = m_marked[*found];
    if (record >= marked.size())
        marked.resize(record + 1, false);
    if (marked[record])
        return;
    marked[record] = true;
    ++entry.count;
    if (record < entry.record) {
        entry.record = record;
        entry.words = words;
    }
}

QByteArray InsertAllLinks(const QByteArray &text, const QList<LinkRecord> &links, LinkBudget &budget, int section,
                          LinkedText kind)
{
    // Every byte the link functions go through or build while this runs is
    // spent from the budget's work, as they count it.
    qsizetype counted = LinkWorkDone();
    auto spend = [&] {
        const qsizetype now = LinkWorkDone();
        budget.m_workDone += now - counted;
        budget.m_workLeft -= now - counted;
        counted = now;
    };
    QByteArray t = text;
    QByteArray spare;
    QList<qsizetype> positions;
    for (qsizetype i = 0; i < links.size(); ++i) {
        const LinkRecord &r = links[i];
        auto leaveOut = [&](LinkBound bound) { budget.leaveOut(section, i, links.size(), r.words, bound); };
        // Looking for the words reads the text once and the words once.
        if (LinkSearchCost + t.size() * LinkLookedCost + r.words.size() > budget.m_workLeft) {
            leaveOut(LinkWorkBound);
            continue;
        }
        // Its links as the page holds them: weighed before anything is built.
        const qsizetype rawPerLink = LinkTagsSize(r.address);
        const qsizetype perLink = kind == LinkedText::Raw ? rawPerLink : r.escapedTagsSize;
        const bool looked = WordLinkPositions(t, r.words, budget.m_growthLeft / perLink, budget.m_workLeft, &positions);
        spend();
        if (!looked) {
            leaveOut(LinkWorkBound);
            continue;
        }
        const qsizetype count = positions.size();
        if (count == 0)
            continue;
        if (count > budget.m_growthLeft / perLink) {
            leaveOut(LinkGrowthBound);
            continue;
        }
        if ((t.size() + count * rawPerLink) * LinkBuiltCost + count * LinkInsertedCost > budget.m_workLeft) {
            leaveOut(LinkWorkBound);
            continue;
        }
        budget.m_growthLeft -= count * perLink;
        // Built into the room the text before last had.
        InsertLinksAt(t, positions, r.words.size(), LinkOpenTag(r.address), &spare);
        t.swap(spare);
        spend();
    }
    spend();
    return t;
}

QByteArray InsertAllLinks(const QByteArray &text, const QList<LinkRecord> &links)
{
    LinkBudget budget;
    return InsertAllLinks(text, links, budget);
}
