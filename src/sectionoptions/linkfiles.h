#pragma once

#include <QByteArray>
#include <QList>
#include <optional>

// The byte formats of a section's link files. A link record is the link text,
// byte 1, the address, optionally byte 4 " target=" byte 4 and a frame target,
// then byte 2. The image link file holds the address, optionally followed by
// '"' " target=" '"' and the target.
namespace LinkFiles {

constexpr char TextEnd = 1;
constexpr char RecordEnd = 2;
constexpr char QuotePlaceholder = 4;
// What a list entry shows in place of byte 1.
inline const QByteArray Separator = QByteArrayLiteral("      >>>>      ");

// The list entries of a link file: each complete record with its byte 1
// replaced by the separator and its byte 2 dropped, in file order. Bytes after
// the last byte 2 make no entry.
QList<QByteArray> listEntries(const QByteArray &linkFile);

// The record Add appends: text, byte 1, address and, when a target is given
// and the address holds no "target=" yet, the target part; then byte 2.
// `address` takes the target part too (what the list shows after the separator).
QByteArray makeRecord(const QByteArray &text, QByteArray *address, const QByteArray &target);

struct Entry
{
    QByteArray text;
    QByteArray address; // with its target part, if any
};
// Splits a list entry at its last "      >>>>" (the separator); nullopt when
// the entry holds no separator.
std::optional<Entry> splitEntry(const QByteArray &entry);

// The link file without the given record: every record equal to it is left
// out, except one that directly follows a left-out record, which is copied
// without comparison. Bytes after the last record stay.
QByteArray withoutRecord(const QByteArray &linkFile, const QByteArray &record);

struct Target
{
    QByteArray address;
    QByteArray target; // "" for none
};
// Splits "address" quote " target=" quote "target", with quote '"' for the
// image link and byte 4 for a text link's address. Without that sequence the
// whole text is the address.
Target splitTarget(const QByteArray &text, char quote);
// The image link file's bytes: the address, and the target part when a
// target is given.
QByteArray imageLink(const QByteArray &address, const QByteArray &target);

} // namespace LinkFiles
