#pragma once

#include "design/textmeasurer.h"

#include <QFont>
#include <QHash>
#include <QMutex>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Measures texts with Qt's own font metrics, as the design window draws them:
// at 15 twips per pixel (96 dots per inch), the font at a whole number of
// pixels, a one-pixel border on each side of the label. "Arial", "Times New
// Roman", "Courier New" and "Courier" (the font of a plain-HTML section) fall
// back to their metric twins when missing.
// Needs a QGuiApplication for real fonts; without one (a console tool) it
// estimates heights from the font size alone.
//
// Heights are kept once measured, under exactly what the measurement depends
// on: the font's name, its whole pixel size and its bold, italic and
// underline; the whole pixels of the label's inner width; the text. A kept
// height is therefore always the one a fresh measurement gives, whatever
// sizes and widths were asked about before. Texts about to be measured can be
// measured ahead on worker threads (measureAhead, measureInBackground).
//
// Threads: any thread may ask a measurer for heights (textHeight,
// textHeightOfBytes, measureAhead, measureInBackground, waitForBackground),
// several at the same time. The kept heights are shared under locks. A font
// serves one thread only: the thread that made the measurer measures with the
// fonts the measurer keeps, a measuring worker with fonts of its own, and any
// other thread with a font made for the question. So a height never depends on
// the thread that measured it. The measurer must outlive every question asked
// of it; its destructor waits for the background work.
class QtTextMeasurer : public TextMeasurer
{
public:
    QtTextMeasurer();
    ~QtTextMeasurer() override;
    float textHeight(const QString &text, const TextStyle &style, float widthTwips) const override;
    float textHeightOfBytes(const QByteArray &text, const TextStyle &style, float widthTwips) const override;

    // Measures the texts not measured yet, side by side, before returning.
    void measureAhead(const QList<Request> &requests) const override;
    // Queues the texts `produce` gives (it runs on a worker thread: it must
    // only read files and its own data) to be measured in the background.
    void measureInBackground(std::function<QList<Request>()> produce) const override;
    // Waits for the background work queued so far.
    void waitForBackground() const;

    // The font a paragraph is drawn and measured in (shared with the design window).
    static QFont fontFor(const TextStyle &style);
    // Whether a font is installed: the family itself or the twin it is drawn
    // with. Answered once per name (fontconfig is slow to ask) until the
    // application's font database changes. Needs a QGuiApplication.
    static bool fontInstalled(const QByteArray &fontName);
    // The text as the label shows it: every CR LF, CR or LF a line break.
    static QString displayText(const QString &text);
    static constexpr int BorderPixels = 1;

    // The font's size in whole pixels for a size in points (sizes from files
    // clamped to 1..1000 points, a size that is not a number taken as 9).
    static int pixelSizeOf(float points);
    // The whole pixels a text is wrapped in inside a label this wide (twips).
    static int innerPixelsOf(float widthTwips);

    // What a font is kept under: what it is made of (its name, its whole
    // pixel size, bold, italic, underline), so two sizes in points that give
    // the same pixels share it and two that do not never do.
    struct StyleKey
    {
        QByteArray font;
        int pixels = 0;
        quint8 flags = 0;
        bool operator==(const StyleKey &) const = default;
    };
    // What a height is kept under: the font, the inner width in whole pixels
    // and the text. (Keys that differ mostly differ in their text's length:
    // it is compared first, so a look-up that passes other keys seldom
    // compares any bytes.)
    struct HeightKey
    {
        StyleKey style;
        int widthPixels = 0;
        QString text;
        bool operator==(const HeightKey &o) const
        {
            return text.size() == o.text.size() && widthPixels == o.widthPixels && style == o.style && text == o.text;
        }
    };
    // The same with the text's Windows-1252 bytes.
    struct BytesKey
    {
        StyleKey style;
        int widthPixels = 0;
        QByteArray text;
        bool operator==(const BytesKey &o) const
        {
            return text.size() == o.text.size() && widthPixels == o.widthPixels && style == o.style && text == o.text;
        }
    };
    static StyleKey styleKey(const TextStyle &style);

private:
    static HeightKey heightKey(const StyleKey &styleKey, const QString &text, float widthTwips);
    float storedHeightOfBytes(const QByteArray &text, const TextStyle &style, float widthTwips) const;
    std::optional<float> known(const HeightKey &key) const;
    void remember(const HeightKey &key, float height) const;

    float measure(const StyleKey &key, const QString &text, const TextStyle &style, float widthTwips) const;

    const std::thread::id m_owner; // the thread that made the measurer: the one m_fonts serves
    mutable QHash<StyleKey, QFont> m_fonts; // used by m_owner only, so it needs no lock
    // Heights already measured (the whole-page layout measures every
    // paragraph several times). When the newer half fills up, it becomes the
    // older one and the oldest heights are dropped; a height found in the
    // older half moves back to the newer.
    mutable QMutex m_lock;
    mutable QHash<HeightKey, float> m_heights;
    mutable QHash<HeightKey, float> m_older;
    // The heights the layout asked for by bytes, the same way in two halves.
    mutable QMutex m_bytesLock; // the heights by bytes, asked for by the layout, apart from the measuring threads'
    mutable QHash<BytesKey, float> m_byBytes;
    mutable QHash<BytesKey, float> m_olderByBytes;
    // Background work queued and not yet done.
    // (The standard library's lock and condition, which thread checkers see
    // through, unlike Qt's own waits.)
    mutable std::mutex m_pendingLock;
    mutable std::condition_variable m_idle;
    mutable int m_pending = 0;
    const quint64 m_serial; // tells measurers apart in the threads' recent heights
};

size_t qHash(const QtTextMeasurer::StyleKey &key, size_t seed = 0);
size_t qHash(const QtTextMeasurer::HeightKey &key, size_t seed = 0);
size_t qHash(const QtTextMeasurer::BytesKey &key, size_t seed = 0);
