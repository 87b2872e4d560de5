#pragma once

#include "model/page.h"

#include <QByteArray>

// The installed blank page store "blank1.dat" that new pages are made from: a
// white page with blue links, purple visited links, US dollars, 595 pixels wide,
// no quantity box, and one empty design section with one paragraph (Arial 12).
namespace BlankPageStore {

Page page();
// The page store bytes of page() (resources/data/blank1.dat holds exactly these).
QByteArray bytes();
// The name its first field carries until the new page is first saved.
inline const QByteArray PageName = QByteArrayLiteral("new.html");

} // namespace BlankPageStore
