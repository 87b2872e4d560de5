#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

// The installed pictures shown above the row of a shop item or input field,
// with the size they are drawn for (twips, 15 per pixel).
struct StockPicture
{
    const char *fileName;
    float width;
    float height;

    QSize pixelSize() const { return QSize(int(width) / 15, int(height) / 15); }
};

namespace StockPictures {
inline constexpr StockPicture ShopItemFull{"litem.gif", 9015, 195};
inline constexpr StockPicture ShopItemHalf{"sitem.gif", 4500, 195};
inline constexpr StockPicture InputFull{"linput.gif", 8595, 195};
inline constexpr StockPicture InputHalf{"sinput.gif", 4185, 195};
inline constexpr StockPicture CheckFull{"lcheck.gif", 2265, 195};
inline constexpr StockPicture CheckHalf{"scheck.gif", 2040, 195};
inline constexpr StockPicture RadioFull{"lradio.gif", 8880, 195};
inline constexpr StockPicture RadioHalf{"sradio.gif", 4455, 195};

inline constexpr StockPicture All[] = {ShopItemFull, ShopItemHalf, InputFull, InputHalf,
                                       CheckFull,    CheckHalf,    RadioFull, RadioHalf};
} // namespace StockPictures
