#include "output/linkrecords.h"

#include "output/texttransforms.h"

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

QByteArray InsertAllLinks(const QByteArray &text, const QList<LinkRecord> &links, LinkBudget &budget, int section)
{
    constexpr qsizetype closeTag = qsizetype(sizeof "</a>" - 1);
    QByteArray t = text;
    for (qsizetype i = 0; i < links.size(); ++i) {
        const LinkRecord &r = links[i];
        auto leaveOut = [&] {
            const LeftOutLink left{section, i, r.words};
            if (!budget.m_leftOut.contains(left))
                budget.m_leftOut.append(left);
        };
        // The tags of the records before, read again.
        const qsizetype reread = t.size() - text.size();
        if (reread > budget.m_left) {
            leaveOut();
            continue;
        }
        budget.m_left -= reread;
        budget.m_worked += reread;
        // What its tags add, counted before any of it is built.
        const qsizetype perLink = EscapedSize(LinkOpenTag(r.address)) + closeTag;
        const qsizetype affordable = budget.m_left / perLink;
        const qsizetype count = CountWordLinks(t, r.words, affordable);
        if (count > affordable) {
            leaveOut();
            continue;
        }
        if (count == 0)
            continue;
        budget.m_left -= count * perLink;
        t = InsertWordLinks(t, r.address, r.words);
        budget.m_worked += t.size();
    }
    return t;
}

QByteArray InsertAllLinks(const QByteArray &text, const QList<LinkRecord> &links)
{
    LinkBudget budget;
    return InsertAllLinks(text, links, budget);
}
