#pragma once

// Paragraphs for the tests and benchmarks of a page's links.

#include <QByteArray>
#include <QList>
#include <QRandomGenerator>

// Each of `words` twice, then words drawn from `filler` as long as the text
// stays within `bytes`, in a random order, joined by blanks.
inline QByteArray WordsTwiceAmong(QRandomGenerator &random, const QList<QByteArray> &words,
                                  const QList<QByteArray> &filler, qsizetype bytes)
{
    QList<QByteArray> pieces;
    qsizetype size = 0;
    for (int k = 0; k < 2; ++k)
        for (const QByteArray &w : words) {
            pieces << w;
            size += w.size() + 1;
        }
    while (!filler.isEmpty()) {
        const QByteArray &w = filler[random.bounded(int(filler.size()))];
        if (size + w.size() + 1 > bytes)
            break;
        pieces << w;
        size += w.size() + 1;
    }
    for (qsizetype k = pieces.size() - 1; k > 0; --k)
        pieces.swapItemsAt(k, random.bounded(k + 1));
    return pieces.join(' ');
}

// Words for the filler of link pages: a shop's words (with "50%" and "$5",
// which the page escapes) and common English ones, whose letters stand where
// link words' first and last letters do far more often.
inline QList<QByteArray> ShopFillerWords()
{
    return QByteArray("fresh bread sourdough baked every morning with flour from the mill down our lane order before "
                      "noon delivery tomorrow plum jam honey butter oven 50% $5")
        .split(' ');
}
inline QList<QByteArray> EnglishFillerWords()
{
    return QByteArray("the of and to in is you that it he was for on are as with his they at be this have from or one "
                      "had by word but not what all were we when your can said there use an each which she do how "
                      "their if will up other about out many then them these so some her would make like him into "
                      "time has look two more write go see number no way could people my than first water been call "
                      "who oil its now find long down day did get come made may part order fresh delivery every "
                      "morning price quality service garden summer winter please store the, of. and, to. in,\r\nthe")
        .split(' ');
}

// A page of 100 sections of three paragraphs whose links cost what the
// heaviest real pages' cost, or what a crafted link file makes them cost.
struct LinkPage
{
    const char *name;
    QList<QByteArray> words;  // each twice in every paragraph
    QList<QByteArray> filler; // drawn to fill it up to `bytes`
    int bytes = 28000;
    QByteArray paragraph;     // when not empty, every paragraph
    QByteArray links;         // every section's link file
    bool real = false;        // a page people make: linked whole
};

inline QList<QByteArray> LinkPageParagraphs(const LinkPage &page, quint32 seed = 5)
{
    QRandomGenerator random(seed);
    QList<QByteArray> paragraphs;
    for (int i = 0; i < 300; ++i)
        paragraphs << (page.paragraph.isEmpty() ? WordsTwiceAmong(random, page.words, page.filler, page.bytes)
                                                : page.paragraph);
    return paragraphs;
}

// The envelope page: 100 records a section whose words stand twice in every
// paragraph, addresses of 40 bytes but the first, of 22,500, so that the
// page's 60,000 links add just under 16 MiB to it (the most work links can
// take); the same with English words about them, and with addresses of 35
// bytes (links adding about 3 MB). Then the crafted link files, each filling
// its section's file with records that cost the most for what they are
// charged:
//  - flat: 3,000 records "x" to "u", each linking every x again;
//  - multiplying: "x" to eight x, each record's tags holding its words;
//  - near misses: "xaay" on paragraphs of "xbby", the first and last bytes
//    of the words everywhere, the words nowhere;
//  - words after a blank: " q";
//  - a blank as the word, on paragraphs of blanks;
//  - long near misses, words of 1,000 bytes failing at their last bytes;
//  - one-byte words filling a 32,767-byte file, "e" among words full of e;
//  - records matching inside earlier tags: "a", which stands whole in "<a".
inline QList<LinkPage> LinkPages()
{
    QList<QByteArray> words, products;
    QByteArray envelope, english, heavy;
    const QList<QByteArray> productWords = QByteArray(
        "teapot saucer kettle ladle spatula whisk colander grater skillet saucepan tongs sieve mortar pestle rolling "
        "cleaver peeler tureen terrine tagine wok steamer toaster blender mixer scale timer apron mitten trivet coaster "
        "platter tumbler goblet carafe decanter pitcher jug mug cup bowl plate dish tray basket crate jar tin box bag "
        "towel napkin cloth runner candle holder lantern vase planter pot spade trowel rake hoe shears secateurs hose "
        "sprinkler seeds bulbs compost mulch gloves boots hat scarf shawl blanket cushion throw rug mat lamp shade "
        "mirror frame clock stool bench table chair desk shelf cabinet drawer chest trunk hamper tote satchel wallet "
        "purse").split(' ');
    for (int r = 0; r < 100; ++r) {
        words << "w" + QByteArray::number(100 + r);
        products << productWords[r];
        const QByteArray start = "https://www.example.com/" + QByteArray::number(r) + "/";
        const QByteArray address = start + QByteArray("a").repeated((r == 0 ? 22500 : 40) - start.size() - 5) + ".html";
        envelope += words.last() + '\x01' + address + '\x02';
        english += products.last() + '\x01' + address + '\x02';
        heavy += words.last() + '\x01' + start + QByteArray("a").repeated(35 - start.size() - 5) + ".html\x02";
    }
    const QList<QByteArray> fewX{"x", "x", "x", "x", "x"};
    const QByteArray longMiss = "x" + QByteArray(998, 'a') + "y";
    const QByteArray longNear = "x" + QByteArray(997, 'a') + "by ";
    QByteArray oneByte;
    while (oneByte.size() + 4 <= 32767)
        oneByte += "e\x01u\x02";
    const QList<QByteArray> shop = ShopFillerWords();
    return {
        {"envelope page", words, shop, 28000, {}, envelope, true},
        {"heavy page", words, shop, 27500, {}, heavy, true},
        {"envelope page, English words", products, EnglishFillerWords(), 28000, {}, english, true},
        {"flat, x -> u", fewX, shop, 28000, {}, QByteArray("x\x01u\x02").repeated(3000)},
        {"multiplying, x -> 8 x", fewX, shop, 28000, {}, QByteArray("x\x01xxxxxxxx\x02").repeated(3000)},
        {"near misses", QList<QByteArray>(4600, "xbby"), {}, 28000, {}, QByteArray("xaay\x01u\x02").repeated(3000)},
        {"words after a blank", fewX, shop, 28000, {}, QByteArray(" q\x01u\x02").repeated(3000)},
        {"a blank on blanks", {}, {}, 28000, QByteArray(28000, ' '), QByteArray(" \x01u\x02").repeated(3000)},
        {"long near misses", {}, {}, 28000, longNear.repeated(28000 / longNear.size()),
         (longMiss + "\x01u\x02").repeated(32767 / (longMiss.size() + 3))},
        {"one-byte words", {}, shop, 28000, {}, oneByte},
        {"matches inside tags", {"a", "a", "a"}, shop, 28000, {}, QByteArray("a\x01u\x02").repeated(3000)},
    };
}
