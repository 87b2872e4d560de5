#pragma once

#include <QByteArray>
#include <QString>

// The installed cart script library and pictures that the pages use.
namespace CartLibrary {

// The two halves of the library in the work root; the page writer puts the
// page's currency symbol between them.
inline const QString ScriptFile1 = QStringLiteral("qmdat1.qmj");
inline const QString ScriptFile2 = QStringLiteral("qmdat2.qmj");
// The pictures the cart display shows (copied into the output images folder).
inline const QString CartPicture = QStringLiteral("cart.gif");
inline const QString DeletePicture = QStringLiteral("del.gif");
// The design view's stand-in picture of a cart display.
inline const QString DisplayPicture = QStringLiteral("Display_Shopping_Cart.gif");

// The marker line of the first half, in its current form (ending with a full
// stop) and in the old form without it. A library that carries the old form
// cannot serve merchant accounts or other form scripts.
inline const QByteArray Marker = QByteArrayLiteral("// Quillmarket shopping cart library for all form scripts.");
inline const QByteArray OldMarker = QByteArrayLiteral("// Quillmarket shopping cart library for all form scripts");

} // namespace CartLibrary

// The currency symbol of a page's Currency text: the text before its first
// " : " (the whole text without one); a symbol that is exactly "$" becomes
// "&#036;" and one that is exactly the pound sign "&#163;".
QByteArray CurrencySymbol(const QByteArray &currency);
// The last three characters of the Currency text.
QByteArray CurrencyCode(const QByteArray &currency);
