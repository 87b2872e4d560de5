#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

class Page;
struct SectionSlot;

// The shop-items text file: one record per shop item, a line of the quoted item
// code, the quoted description and the unquoted price, ended by CR LF. Nothing
// is escaped; the editor keeps double quotes out of codes and descriptions.
namespace ShopItemsFile {

inline const QString DialogFilter =
    QStringLiteral("Text Databases *.csv *.txt *.asc (*.csv *.txt *.asc);;All files *.* (*)");
inline const QString InvalidDataFormat = QStringLiteral("Invalid data format.");

// --- Export ---

// A slot gets a record when it is a shop item, its code is not empty and its
// price does not end in "%" (a percentage of the order total).
bool isExportable(const SectionSlot &slot);
// The price as the file holds it: the label's text, with a decimal comma (left
// by an older import on a comma locale) written as a full stop so that the
// record still reads back as three values.
QByteArray exportPrice(const QByteArray &price);
// "\"" code "\",\"" description "\"," price CR LF.
QByteArray record(const QByteArray &code, const QByteArray &description, const QByteArray &price);
// The records of every exportable slot of a page, in slot order, from slot 0 up
// to the first slot whose box is hidden. Adds the number written to *count.
QByteArray pageRecords(const Page &page, int *count = nullptr);

// --- Import ---

// The values of the file, separated by commas and line ends whatever the line
// breaks: blanks before a value are skipped; a value that begins with a double
// quote runs to the next double quote (commas and line ends included) and text
// after the closing quote up to the next separator is ignored; an unquoted value
// runs to the next comma or line end, without its trailing blanks.
class Tokenizer
{
public:
    enum Status { Value, End, Malformed };

    explicit Tokenizer(const QByteArray &bytes) : m_bytes(bytes) {}

    // The next value into *value. End when no value begins before the end of the
    // data; Malformed for a quote that is never closed.
    Status next(QByteArray *value, bool *quoted = nullptr);
    // Skips blanks and line ends (blank lines between records).
    void skipBlankLines();
    bool atEnd() const { return m_pos >= m_bytes.size(); }

private:
    void skipBlanks();
    void skipSeparator();

    QByteArray m_bytes;
    qsizetype m_pos = 0;
};

// The price an imported value files: a number as ShopItemPrice::format
// writes it; any other text the shop-item editor lets a user type (digits, "."
// and "%" only, the empty price included) as it stands, as the editor files
// it, so an export imported again keeps every price. Nothing for any other
// value.
std::optional<QByteArray> importPrice(const QByteArray &value);

// One record with its code and description filtered and its price formatted.
struct Record
{
    QByteArray code;
    QByteArray description;
    QByteArray price;

    bool operator==(const Record &) const = default;
};

// Whether a file is read as UTF-8: it begins with the UTF-8 signature (the
// byte-order mark), or it is valid UTF-8 throughout and at least one of its
// sequences is no Windows-1252 text: read as Windows-1252 it gives "Â" or "Ã"
// followed by a byte from 80 to BF, or a letter followed by a sign, a space
// mark or an undefined byte (any byte from 80 to BF but the letters Š Œ Ž š
// œ ž Ÿ). So every file a Linux text editor saves from Windows-1252 texts
// reads as UTF-8, and a Windows-1252 file reads as Windows-1252 unless its
// bytes are themselves such UTF-8 ("Ã©" is what "é" is in UTF-8): the export
// imports back unchanged wherever its bytes allow it.
bool readsAsUtf8(const QByteArray &bytes);

// The file's text as Windows-1252 bytes: a file read as UTF-8 (readsAsUtf8)
// without its signature, each character that Windows-1252 cannot hold (and
// each byte that does not decode) becoming "?"; any other file is
// Windows-1252 already and is taken as it stands.
QByteArray fileText(const QByteArray &bytes);

// The records of a file (its fileText) in file order. When the file ends in the middle of a
// record or a price is no price (importPrice), the records before it are kept
// and invalid is set; nothing after it is read.
struct Records
{
    std::vector<Record> records;
    bool invalid = false;
};
Records read(const QByteArray &bytes);

// --- Messages ---

QString exportedMessage(int count, const QString &path);
// With `keptFile`, the message adds that the file there was left as it was.
QString nothingExportedMessage(const QString &keptFile = QString());
QString importedMessage(int count, const QString &path);
QString nothingImportedMessage(const QString &path);

} // namespace ShopItemsFile
