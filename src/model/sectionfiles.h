#pragma once

#include <QByteArray>
#include <QString>

// Names of the seven working files of a section in the working folder. The slot
// number is written in decimal without leading zeros ("123.tmp" is slot 12,
// paragraph 3).
namespace SectionFiles {
QString paragraphFile(int slot, int paragraph); // slot + "1.tmp" .. "3.tmp"
QString linkFile(int slot);                     // "url" + slot + ".tmp"
QString imageLinkFile(int slot);                // "img" + slot + ".tmp"
QString anchorFile(int slot);                   // "sid" + slot + ".tmp"
QString altTextFile(int slot);                  // "alt" + slot + ".tmp"
} // namespace SectionFiles

// Names that come from stored files and become file names.
namespace FileNames {
// A name is safe when it is not empty, not "." or "..", and holds none of
// "/", "\", ":", NUL or another control byte.
bool isSafeName(const QByteArray &name);
// The file-system name of a Windows-1252 name (decoded to Unicode).
QString fromBytes(const QByteArray &name);
QByteArray toBytes(const QString &name);
// The page store file of a page: the page name followed by ".qmt".
QString pageStoreFile(const QByteArray &pageName);
} // namespace FileNames
