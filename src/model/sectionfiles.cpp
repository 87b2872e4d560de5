/*
 * Gives the working-file names of section slots and turns stored page names into file names. The
 * names for slots 0 to 127 are built once, on first use, into a static table and returned from it.
 * Other slot numbers, or paragraph numbers outside 1..3, are built on each call. Page names are
 * read as Windows-1252 bytes.
 */
#include "model/sectionfiles.h"

#include "model/win1252.h"

namespace SectionFiles {

namespace {

// Slot and paragraph digits run together with no separator: slot 12, paragraph 3 gives "123.tmp".
QString makeParagraphFile(int slot, int paragraph) { return QString::number(slot) + QString::number(paragraph) + QStringLiteral(".tmp"); }
QString makeSlotFile(const char *prefix, int slot) { return QLatin1String(prefix) + QString::number(slot) + QStringLiteral(".tmp"); }

// The names of the slots in use are made once: the page store and the page
// writer ask for them thousands of times a page.
constexpr int NamedSlots = 128;

struct Names
{
    QString paragraph[NamedSlots][3];
    QString link[NamedSlots];
    QString imageLink[NamedSlots];
    QString anchor[NamedSlots];
    QString altText[NamedSlots];

    Names()
    {
        for (int slot = 0; slot < NamedSlots; ++slot) {
            for (int n = 1; n <= 3; ++n)
                paragraph[slot][n - 1] = makeParagraphFile(slot, n);
            link[slot] = makeSlotFile("url", slot);
            imageLink[slot] = makeSlotFile("img", slot);
            anchor[slot] = makeSlotFile("sid", slot);
            altText[slot] = makeSlotFile("alt", slot);
        }
    }
};

const Names &names()
{
    // A function-local static is built once, on the first call, and C++ makes that first
    // initialisation thread-safe.
    static const Names made;
    return made;
}

bool named(int slot) { return slot >= 0 && slot < NamedSlots; }

} // namespace

QString paragraphFile(int slot, int paragraph)
{
    // Paragraph numbers outside 1..3 skip the table and are built on the spot.
    if (named(slot) && paragraph >= 1 && paragraph <= 3)
        return names().paragraph[slot][paragraph - 1];
    return makeParagraphFile(slot, paragraph);
}
QString linkFile(int slot) { return named(slot) ? names().link[slot] : makeSlotFile("url", slot); }
QString imageLinkFile(int slot) { return named(slot) ? names().imageLink[slot] : makeSlotFile("img", slot); }
QString anchorFile(int slot) { return named(slot) ? names().anchor[slot] : makeSlotFile("sid", slot); }
QString altTextFile(int slot) { return named(slot) ? names().altText[slot] : makeSlotFile("alt", slot); }
} // namespace SectionFiles

namespace FileNames {

bool isSafeName(const QByteArray &name)
{
    // A name is refused rather than cleaned: one bad byte rejects it whole, while bytes 0x80 and
    // above pass.
    if (name.isEmpty() || name == "." || name == "..")
        return false;
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':')
            return false;
    }
    return true;
}

QString fromBytes(const QByteArray &name) { return Win1252::toUnicode(name); }
QByteArray toBytes(const QString &name) { return Win1252::fromUnicode(name); }
QString pageStoreFile(const QByteArray &pageName) { return fromBytes(pageName) + QStringLiteral(".qmt"); }

} // namespace FileNames
