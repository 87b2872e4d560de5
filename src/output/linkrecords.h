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

// How many bytes the links may add to a text, at most: 16 MiB.
inline constexpr qsizetype LinkedGrowthLimit = 16 * 1024 * 1024;

// The text with every record's words linked, in file order (InsertWordLinks);
// a record whose links would make the text grow past LinkedGrowthLimit in
// all is left out.
QByteArray InsertAllLinks(const QByteArray &text, const QList<LinkRecord> &links);
