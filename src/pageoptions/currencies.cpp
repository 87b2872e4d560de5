/*
 * Holds the fixed currency list of the page options and splits an entry into the two parts the
 * page writer uses. list builds its entries once, on the first call, as a function-local static
 * and hands out a reference to them. symbol and code rely on every entry having the form "symbol :
 * name : code" with a three-letter code at the end.
 */
#include "pageoptions/currencies.h"

namespace Currencies {

// Initialised once, on the first call, which C++ makes thread-safe. The reference stays valid for
// the rest of the program.
const QList<QByteArray> &list()
{
    // 0xA3 is the pound sign and 0x83 the florin sign in Windows-1252.
    static const QList<QByteArray> entries = {
        QByteArrayLiteral("$ : Australian Dollar : AUD"),
        QByteArrayLiteral("FB : Belgian Franc : BEF"),
        QByteArrayLiteral("$ : Canadian Dollar : CAD"),
        QByteArrayLiteral("\xA3" "C : Cyprus Pound : CYP"),
        QByteArrayLiteral("Kc : Czech Koruna : CZK"),
        QByteArrayLiteral("kr : Danish Krone : DKK"),
        QByteArrayLiteral("DM : Deutsche Mark : DEM"),
        QByteArrayLiteral("Dr : Drachma : GRD"),
        QByteArrayLiteral("E$ : Euro : EUR"),
        QByteArrayLiteral("F : French Franc : FRF"),
        QByteArrayLiteral("$ : Hong Kong Dollar : HKD"),
        QByteArrayLiteral("Ft : Hungarian Forint : HUF"),
        QByteArrayLiteral("Rs : Indian Rupee : INR"),
        QByteArrayLiteral("IR\xA3" " : Irish Punt : IEP"),
        QByteArrayLiteral("L. : Italian Lira : ITL"),
        QByteArrayLiteral("LuxF : Luxembourg Franc : LUF"),
        QByteArrayLiteral("Fmk : Markka : FIM"),
        QByteArrayLiteral("Mex$ : Mexican Peso : MXN"),
        QByteArrayLiteral("\x83" " : Netherlands Guilder : NLG"),
        QByteArrayLiteral("NZ$ : New Zealand Dollar : NZD"),
        QByteArrayLiteral("NKr : Norwegian Krone : NOK"),
        QByteArrayLiteral("Zl : Polish New Zloty : PLN"),
        QByteArrayLiteral("Esc. : Portuguese Escudo : PTE"),
        QByteArrayLiteral("R : Rand : ZAR"),
        QByteArrayLiteral("S : Schilling : ATS"),
        QByteArrayLiteral("S$ : Singapore Dollar : SGD"),
        QByteArrayLiteral("Pts : Spanish Peseta : ESP"),
        QByteArrayLiteral("\xA3" " : Sterling : GBP"),
        QByteArrayLiteral("kr. : Swedish Krona : SEK"),
        QByteArrayLiteral("SFr : Swiss Franc : CHF"),
        QByteArrayLiteral("$ : US Dollar : USD"),
        QByteArrayLiteral("Y : Yen : JPY"),
    };
    return entries;
}

// Splits at the first separator only. For example, "NZ$ : New Zealand Dollar : NZD" has " : " at
// index 3 and gives "NZ$". A text without a separator comes back whole.
QByteArray symbol(const QByteArray &currency)
{
    const qsizetype at = currency.indexOf(" : ");
    return at < 0 ? currency : currency.left(at);
}

// Does not look for the separators. "NZ$ : New Zealand Dollar : NZD" gives "NZD", any other text
// gives its last three bytes, and a text of fewer than three bytes gives all of it.
QByteArray code(const QByteArray &currency)
{
    return currency.right(3);
}

} // namespace Currencies
