/*
 * Splits page store bytes into numbered fields, one per call to next: each field's number follows
 * the last one completed, a plain field ends at its BEL, a block field is scanned in runs of the
 * last length parsed, and the header or record position then advances. That length stays in
 * m_blockLength until another valid length field replaces it.
 */
#include "storage/pagestorereader.h"

#include "model/constants.h"
#include "model/numbers.h"
#include "storage/pagestorefields.h"

#include <limits>

using namespace PageStoreFields;

// Header reading starts one below FirstHeaderField so the first field is -16; record reading
// starts at 0 so the first field is 1.
PageStoreReader::PageStoreReader(const QByteArray &bytes, Start start)
    : m_bytes(bytes), m_last(start == Start::Header ? FirstHeaderField - 1 : 0), m_inHeader(start == Start::Header)
{
}

bool PageStoreReader::isBlockField(int index)
{
    const auto inParagraph = paragraphFieldAt(index);
    return index == BackgroundImageData || index == ImageBytes || (inParagraph && inParagraph->field == ParagraphText);
}

bool PageStoreReader::isLengthField(int index)
{
    const auto inParagraph = paragraphFieldAt(index);
    return index == BackgroundImageLength || index == ImageLength
        || (inParagraph && inParagraph->field == ParagraphTextLength);
}

bool PageStoreReader::next(Field &field)
{
    const qsizetype size = m_bytes.size();
    if (m_pos >= size)
        return false;

    const int index = m_last + 1;
    const bool block = isBlockField(index);
    const char *data = m_bytes.constData();
    QByteArrayView text;

    // Lengths 0 and 1 take the plain scan: a run of 0 would never advance p, and runs of 1 stop at
    // the first BEL anyway. Example, length 4 over a b BEL c BEL: one run takes a b BEL c, then a
    // BEL ends the block.
    if (block && data[m_pos] != FieldTerminator && m_blockLength > 1) {
        // Runs of the stated length, each starting with a byte that is not a BEL.
        qsizetype p = m_pos;
        for (;;) {
            if (p >= size) {
                m_pos = size;
                m_cutShort = true;
                return false;
            }
            if (data[p] == FieldTerminator)
                break;
            const qint64 run = std::min<qint64>(m_blockLength, size - p);
            p += qsizetype(run);
        }
        text = QByteArrayView(data + m_pos, p - m_pos);
        m_pos = p + 1;
    } else {
        const qsizetype end = m_bytes.indexOf(FieldTerminator, m_pos);
        if (end < 0) {
            m_pos = size;
            m_cutShort = true;
            return false;
        }
        text = QByteArrayView(data + m_pos, end - m_pos);
        m_pos = end + 1;
    }

    if (isLengthField(index)) {
        const auto length = Numbers::textToLength(text.toByteArray());
        // A length above the qint32 maximum is ignored as well, keeping the previous one.
        if (length && *length <= std::numeric_limits<qint32>::max())
            m_blockLength = *length;
    }

    field.index = index;
    field.record = m_inHeader ? 0 : m_record;
    field.bytes = text;

    // Leaving the header after ScriptPath, and counting a record only after its last field, keeps
    // completeRecords to whole records.
    if (m_inHeader) {
        m_last = index;
        if (index == ScriptPath) {
            m_inHeader = false;
            m_last = 0;
        }
    } else if (index == FieldsPerRecord) {
        ++m_record;
        m_last = 0;
    } else {
        m_last = index;
    }
    return true;
}
