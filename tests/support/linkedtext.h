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
