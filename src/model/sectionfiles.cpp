#include "model/sectionfiles.h"

#include "model/win1252.h"

namespace SectionFiles {
QString paragraphFile(int slot, int paragraph) { return QString::number(slot) + QString::number(paragraph) + QStringLiteral(".tmp"); }
QString linkFile(int slot) { return QStringLiteral("url") + QString::number(slot) + QStringLiteral(".tmp"); }
QString imageLinkFile(int slot) { return QStringLiteral("img") + QString::number(slot) + QStringLiteral(".tmp"); }
QString anchorFile(int slot) { return QStringLiteral("sid") + QString::number(slot) + QStringLiteral(".tmp"); }
QString altTextFile(int slot) { return QStringLiteral("alt") + QString::number(slot) + QStringLiteral(".tmp"); }
} // namespace SectionFiles

namespace FileNames {

bool isSafeName(const QByteArray &name)
{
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
