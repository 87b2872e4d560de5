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

QByteArray InsertAllLinks(const QByteArray &text, const QList<LinkRecord> &links)
{
    // Each record links the text the records before it made, tags included,
    // so records whose addresses hold each other's words multiply the text.
    // A record that would take it past a bound no page needs is left out.
    const qsizetype maxSize = text.size() + LinkedGrowthLimit;
    QByteArray t = text;
    for (const LinkRecord &r : links)
        t = InsertWordLinks(t, r.address, r.words, maxSize);
    return t;
}
