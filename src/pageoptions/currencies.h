#pragma once

#include <QByteArray>
#include <QList>

// The currency list of the page options and the two parts the page writer
// takes from a currency text. Texts are Windows-1252 bytes.
namespace Currencies {

// The 32 entries offered, in order: symbol, " : ", name, " : ", ISO code.
const QList<QByteArray> &list();

// The text before the first " : ", or all of it when there is none.
QByteArray symbol(const QByteArray &currency);
// The last three characters (all of a shorter text).
QByteArray code(const QByteArray &currency);

} // namespace Currencies
