#pragma once

#include "storage/pagestorefields.h"

#include <QByteArray>

// Reads the fields of a page store, or of headerless section records (the
// section clipboard), one at a time, with the block rule of the format:
//
// - every field ends at a BEL (byte 7), which is not part of the field;
// - the block fields (BackgroundImageData -8, ImageBytes 11, ParagraphText 27,
//   41 and 55) are raw bytes whose length stands in the length field read
//   before them (BackgroundImageLength -10, ImageLength 9, ParagraphTextLength
//   18, 32 and 46).
//   A block whose first byte is BEL is empty. Otherwise the block's first byte
//   and the length - 1 bytes after it belong to the block whatever they hold;
//   should the byte after those not be a BEL, it starts another run of the same
//   length (so a block whose length field is too small still ends at a BEL).
//   A length is never trusted: it is clamped to the bytes that remain.
//
// Header fields are numbered -16 (PageName) to -1 (ScriptPath), section fields
// 1 (AltText) to 59 (ShopItemFlag), as PageStoreFields names them; `record`
// counts the section records from 0. A length field that is not a number keeps
// the previous length (0 at the start). A field cut short by the end of the
// data is not returned.
class PageStoreReader
{
public:
    enum class Start { Header, Records };

    struct Field
    {
        int index = 0;  // -16..-1 in the header, 1..59 in a record
        int record = 0; // the section record the field belongs to (0 in the header)
        // The field's bytes inside the reader's data: valid while the reader lives.
        QByteArrayView bytes;
        QByteArray text() const { return bytes.toByteArray(); }
    };

    explicit PageStoreReader(const QByteArray &bytes, Start start = Start::Header);

    // The next complete field; false at the end of the data.
    bool next(Field &field);

    // True when the data ended inside a field (the store was cut short).
    bool endedInsideField() const { return m_cutShort; }
    // Number of section records read completely so far.
    int completeRecords() const { return m_record; }
    qsizetype position() const { return m_pos; }

    static bool isBlockField(int index);
    static bool isLengthField(int index);

    static constexpr int FirstHeaderField = PageStoreFields::PageName;
    static constexpr int FieldsPerRecord = PageStoreFields::FieldsPerRecord;

private:
    QByteArray m_bytes;
    qsizetype m_pos = 0;
    int m_last;       // number of the field completed last
    int m_record = 0; // record being read
    bool m_inHeader;
    bool m_cutShort = false;
    qint64 m_blockLength = 0;
};
