/*
 * Measures how tall a paragraph wraps in a box, in twips, with Qt font metrics, or with a
 * size-based estimate when no GUI application exists. Heights are cached by style, inner pixel
 * width and text in two generations: a full newer table becomes the older one, and hits there are
 * promoted back. Byte texts first try a per-thread table keyed by the bytes' address, then a table
 * keyed by the bytes, and only then are converted with Win1252::toUnicode and measured. Batches
 * can be measured ahead across the calling thread and a private pool, or in the background, which
 * the destructor waits for.
 */
#include "design/qttextmeasurer.h"

#include "model/constants.h"
#include "model/win1252.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QSemaphore>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <vector>

namespace {
void installSubstitutes()
{
    // The static's initialiser runs once per process, even with several threads calling, so the
    // substitutions are inserted a single time.
    static const bool done = [] {
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
        QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
        // The font of a plain-HTML section, of the same metrics as Courier New.
        QFont::insertSubstitution(QStringLiteral("Courier"), QStringLiteral("Liberation Mono"));
        return true;
    }();
    (void)done;
}

// Entries a generation table holds before it is rotated; with the older table, up to twice as many
// heights stay cached.
constexpr qsizetype NewerHalfSize = 16384;

bool haveFonts()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

// The measuring threads, apart from Qt's global pool so that other work
// queued there never holds a page switch up. They live as long as the
// process: a thread ending after the application object would free its fonts
// after the font database is gone.
QThreadPool &measuringPool()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        // Uses one thread fewer than the ideal count, since the asking thread measures too, but at
        // least one. An expiry of -1 keeps the threads alive.
        p->setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *pool;
}

} // namespace

int QtTextMeasurer::pixelSizeOf(float points)
{
    // Points become pixels at 96 dpi: 12 points gives 16 pixels. NaN counts as 9 points (12
    // pixels), and sizes are clamped to 1..1000 points first.
    if (!std::isfinite(points))
        points = 9;
    points = std::clamp(points, 1.0f, 1000.0f);
    return std::max(1, int(std::lround(points * 96.0f / 72.0f)));
}

int QtTextMeasurer::innerPixelsOf(float widthTwips)
{
    // The box width in whole pixels less a border on each side, never below 1, so a zero or NaN
    // width still wraps at one pixel.
    float widthPx = std::isfinite(widthTwips) ? widthTwips / float(Geometry::TwipsPerPixel) : 0;
    widthPx = std::clamp(widthPx, 0.0f, 100000.0f);
    return std::max(1, int(std::lround(widthPx)) - 2 * BorderPixels);
}

QtTextMeasurer::StyleKey QtTextMeasurer::styleKey(const TextStyle &style)
{
    // Bold, italic and underline pack into bits 1, 2 and 4. The size is kept in pixels, so point
    // sizes that round to the same pixel count share cache entries.
    return StyleKey{style.fontName, pixelSizeOf(style.pointSize),
                    quint8((style.bold ? 1 : 0) | (style.italic ? 2 : 0) | (style.underline ? 4 : 0))};
}

QtTextMeasurer::HeightKey QtTextMeasurer::heightKey(const StyleKey &styleKey, const QString &text, float widthTwips)
{
    return HeightKey{styleKey, innerPixelsOf(widthTwips), text};
}

size_t qHash(const QtTextMeasurer::StyleKey &key, size_t seed)
{
    return qHashMulti(seed, key.font, key.pixels, key.flags);
}

size_t qHash(const QtTextMeasurer::HeightKey &key, size_t seed)
{
    return qHashMulti(seed, key.style, key.widthPixels, key.text);
}

size_t qHash(const QtTextMeasurer::BytesKey &key, size_t seed)
{
    return qHashMulti(seed, key.style, key.widthPixels, key.text);
}

namespace {

float twipsOf(int pixels)
{
    // Adds back the two borders that innerPixelsOf takes off, then converts to twips.
    return float((pixels + 2 * QtTextMeasurer::BorderPixels) * Geometry::TwipsPerPixel);
}

// The height with real fonts.
float measureWith(const QFont &font, const QString &text, float widthTwips)
{
    const QString shown = QtTextMeasurer::displayText(text);
    const QFontMetrics metrics(font);
    // One line spacing is the least height, so an empty text still takes a line.
    int height = metrics.lineSpacing();
    if (!shown.isEmpty()) {
        // A rectangle 2^24 pixels tall leaves only the width to limit the wrap.
        const QRect r = metrics.boundingRect(QRect(0, 0, QtTextMeasurer::innerPixelsOf(widthTwips), 1 << 24),
                                             Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, shown);
        height = std::max(height, r.height());
    }
    return twipsOf(height);
}

// Without a GUI application there are no fonts: an estimate from the size
// (characters half as wide as the font is high).
float estimate(const QString &text, const TextStyle &style, float widthTwips)
{
    const int pixels = QtTextMeasurer::pixelSizeOf(style.pointSize);
    // With a 200-pixel inner width and 16-pixel text, a line holds 25 characters, so a
    // 60-character line wraps to 3 lines, each 16 + 2 + 1 = 19 pixels high.
    const int perLine = std::max(1, QtTextMeasurer::innerPixelsOf(widthTwips) * 2 / pixels);
    int lines = 0;
    for (const QString &line : QtTextMeasurer::displayText(text).split(QLatin1Char('\n')))
        lines += std::max(1, int((line.size() + perLine - 1) / perLine));
    return twipsOf(lines * (pixels + pixels / 6 + 1));
}

// request points into the caller's list, which must outlive the measuring; height is filled in by
// measureJobs.
struct Job
{
    QtTextMeasurer::HeightKey key;
    const TextMeasurer::Request *request;
    float height = 0;
};

// Measures the jobs from `next` on, one at a time, with fonts of this thread.
void measureJobs(std::vector<Job> &jobs, std::atomic<size_t> &next)
{
    QHash<QtTextMeasurer::StyleKey, QFont> fonts;
    // fetch_add hands each index to exactly one thread, and a thread stops once the counter passes
    // the end. Fonts are built per thread and reused for every job of the same style.
    for (size_t i; (i = next.fetch_add(1)) < jobs.size();) {
        Job &job = jobs[i];
        const TextStyle &style = job.request->style;
        const QtTextMeasurer::StyleKey key = QtTextMeasurer::styleKey(style);
        auto font = fonts.constFind(key);
        if (font == fonts.constEnd())
            font = fonts.insert(key, QtTextMeasurer::fontFor(style));
        job.height = measureWith(*font, job.request->text, job.request->widthTwips);
    }
}
} // namespace

namespace {

std::atomic<quint64> measurerSerials{0};

// The heights a thread asked for last, by the very bytes of the text: the
// layout asks for one paragraph's height again and again while a section is
// loaded or edited. An entry keeps its text's bytes alive, so bytes at the
// same address are the same text (shared bytes are never written in place).
struct RecentHeight
{
    quint64 measurer = 0;
    QByteArray text;
    TextStyle style;
    float width = 0;
    float height = 0;
};
constexpr size_t RecentCount = 2048;
thread_local std::array<RecentHeight, RecentCount> recentHeights;

size_t recentSlot(const QByteArray &text)
{
    const auto address = reinterpret_cast<quintptr>(text.constData());
    // Mixes address bits and the size into one of 2048 entries. A clash only overwrites the older
    // entry, which costs a re-measure.
    return size_t((address >> 4) ^ (address >> 12) ^ quintptr(text.size())) % RecentCount;
}

// Whether the bytes have their own storage, which an entry can keep alive
// (raw bytes and empty texts have none).
bool ownStorage(const QByteArray &text)
{
    return !text.isEmpty() && const_cast<QByteArray &>(text).data_ptr().d_ptr() != nullptr; // no detach
}

} // namespace

// Serials start at 1, so an empty recent entry (measurer 0) never matches, and a new measurer's
// serial differs from that of any earlier one.
QtTextMeasurer::QtTextMeasurer()
    : m_owner(std::this_thread::get_id()), m_serial(++measurerSerials)
{
    installSubstitutes();
}

QtTextMeasurer::~QtTextMeasurer()
{
    // Background tasks capture this, so they must finish before the caches go away.
    waitForBackground();
}

QFont QtTextMeasurer::fontFor(const TextStyle &style)
{
    installSubstitutes();
    QFont font(Win1252::toUnicode(style.fontName));
    // Points to whole pixels at 96 dots per inch; sizes from files are clamped.
    font.setPixelSize(pixelSizeOf(style.pointSize));
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    font.setStyleStrategy(QFont::PreferDefault);
    return font;
}

bool QtTextMeasurer::fontInstalled(const QByteArray &fontName)
{
    installSubstitutes();
    static QMutex mutex;
    static QHash<QByteArray, bool> known;
    static bool watching = false;
    // Every answer since the fonts last changed; each thread also keeps its
    // last one, since a page names the same font paragraph after paragraph.
    static std::atomic<int> fontsChanged{0};
    struct LastAnswer
    {
        int fontsChanged = -1;
        QByteArray name;
        bool installed = false;
    };
    thread_local LastAnswer last;
    // The per-thread answer holds only while no font change has been counted since it was given.
    if (last.fontsChanged == fontsChanged.load(std::memory_order_acquire) && last.name == fontName)
        return last.installed;
    const QMutexLocker lock(&mutex);
    // Connects once, and only when a GUI application exists. The handler clears the answers and
    // bumps the count, which voids every thread's last answer.
    if (!watching && qGuiApp) {
        watching = true;
        QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp, [] {
            const QMutexLocker relock(&mutex);
            known.clear();
            fontsChanged.fetch_add(1, std::memory_order_release);
        });
    }
    // Relaxed ordering suffices here, because the mutex is held and the handler changes the count
    // only under it.
    const int generation = fontsChanged.load(std::memory_order_relaxed);
    if (const auto it = known.constFind(fontName); it != known.constEnd()) {
        last = LastAnswer{generation, fontName, *it};
        return *it;
    }
    const QString family = Win1252::toUnicode(fontName);
    // A family counts as installed when it, or any of its substitutes, is in the font database.
    bool installed = QFontDatabase::hasFamily(family);
    if (!installed) {
        const QStringList twins = QFont::substitutes(family);
        installed = std::any_of(twins.cbegin(), twins.cend(), [](const QString &f) { return QFontDatabase::hasFamily(f); });
    }
    known.insert(fontName, installed);
    last = LastAnswer{generation, fontName, installed};
    return installed;
}

QString QtTextMeasurer::displayText(const QString &text)
{
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

std::optional<float> QtTextMeasurer::known(const HeightKey &key) const
{
    const QMutexLocker lock(&m_lock);
    if (const auto it = m_heights.constFind(key); it != m_heights.constEnd())
        return *it;
    // A hit in the older table moves to the newer one, so heights still in use survive the next
    // rotation.
    if (const auto it = m_older.constFind(key); it != m_older.constEnd()) {
        const float height = *it;
        m_older.erase(it);
        m_heights.insert(key, height);
        return height;
    }
    return std::nullopt;
}

void QtTextMeasurer::remember(const HeightKey &key, float height) const
{
    const QMutexLocker lock(&m_lock);
    // At NewerHalfSize entries the newer table becomes the older one, and the previous older table
    // is dropped.
    if (m_heights.size() >= NewerHalfSize) {
        m_older = std::move(m_heights);
        m_heights = QHash<HeightKey, float>();
    }
    m_heights.insert(key, height);
}

float QtTextMeasurer::textHeight(const QString &text, const TextStyle &style, float widthTwips) const
{
    const StyleKey key = styleKey(style);
    // Widths that round to the same inner pixel width share a cache entry.
    const HeightKey fullKey = heightKey(key, text, widthTwips);
    if (const std::optional<float> height = known(fullKey))
        return *height;
    const float height = measure(key, text, style, widthTwips);
    remember(fullKey, height);
    return height;
}

float QtTextMeasurer::measure(const StyleKey &key, const QString &text, const TextStyle &style, float widthTwips) const
{
    if (!haveFonts())
        return estimate(text, style, widthTwips);
    if (std::this_thread::get_id() != m_owner)
        return measureWith(fontFor(style), text, widthTwips); // the table's fonts serve the owner's thread only
    // m_fonts is filled on the owner thread only, reusing one QFont per style.
    auto it = m_fonts.constFind(key);
    if (it == m_fonts.constEnd())
        it = m_fonts.insert(key, fontFor(style));
    return measureWith(*it, text, widthTwips);
}

float QtTextMeasurer::textHeightOfBytes(const QByteArray &text, const TextStyle &style, float widthTwips) const
{
    RecentHeight *recent = nullptr;
    // Only bytes with their own storage are looked up, because the entry's copy keeps that storage
    // alive: the same address and size then mean the same bytes.
    if (ownStorage(text)) {
        recent = &recentHeights[recentSlot(text)];
        if (recent->measurer == m_serial && recent->text.constData() == text.constData()
            && recent->text.size() == text.size() && recent->width == widthTwips && recent->style == style)
            return recent->height;
    }
    const float height = storedHeightOfBytes(text, style, widthTwips);
    if (recent)
        *recent = RecentHeight{m_serial, text, style, widthTwips, height};
    return height;
}

float QtTextMeasurer::storedHeightOfBytes(const QByteArray &text, const TextStyle &style, float widthTwips) const
{
    // The byte table spares the conversion for a text measured before.
    BytesKey key{styleKey(style), innerPixelsOf(widthTwips), text};
    {
        const QMutexLocker lock(&m_bytesLock);
        if (const auto it = m_byBytes.constFind(key); it != m_byBytes.constEnd())
            return *it;
        if (const auto it = m_olderByBytes.constFind(key); it != m_olderByBytes.constEnd()) {
            const float height = *it;
            m_olderByBytes.erase(it);
            m_byBytes.insert(key, height);
            return height;
        }
    }
    // The lock is released while measuring, so two threads may measure the same bytes; the later
    // insert replaces the earlier one.
    const float height = textHeight(Win1252::toUnicode(text), style, widthTwips);
    const QMutexLocker lock(&m_bytesLock);
    if (m_byBytes.size() >= NewerHalfSize) {
        m_olderByBytes = std::move(m_byBytes);
        m_byBytes = QHash<BytesKey, float>();
    }
    m_byBytes.insert(std::move(key), height);
    return height;
}

void QtTextMeasurer::measureAhead(const QList<Request> &requests) const
{
    if (!haveFonts())
        return;
    std::vector<Job> jobs;
    jobs.reserve(size_t(requests.size()));
    {
        QSet<HeightKey> queued;
        const QMutexLocker lock(&m_lock);
        for (const Request &r : requests) {
            HeightKey key = heightKey(styleKey(r.style), r.text, r.widthTwips);
            // Texts already cached, or queued earlier in this batch, are skipped, so each distinct
            // key is measured once.
            if (m_heights.contains(key) || m_older.contains(key) || queued.contains(key))
                continue;
            queued.insert(key);
            // Jobs point into requests, which stays alive until this call returns.
            jobs.push_back(Job{std::move(key), &r});
        }
    }
    if (jobs.empty())
        return;
    // This thread measures too; helpers take a share each when there is enough.
    std::atomic<size_t> next{0};
    // One helper per four jobs, up to the pool's size: 10 jobs get 2 helpers, while 3 jobs get
    // none and this thread measures alone.
    const int helpers = std::min(measuringPool().maxThreadCount(), int(jobs.size() / 4));
    QSemaphore finished;
    for (int h = 0; h < helpers; ++h)
        measuringPool().start([&] {
            measureJobs(jobs, next);
            finished.release();
        });
    measureJobs(jobs, next);
    // Waits for every helper before the results are stored and before jobs, which lives on this
    // stack, goes away.
    finished.acquire(helpers);
    for (const Job &job : jobs)
        remember(job.key, job.height);
}

void QtTextMeasurer::measureInBackground(std::function<QList<Request>()> produce) const
{
    if (!haveFonts())
        return;
    {
        const std::lock_guard lock(m_pendingLock);
        // Counted before the task starts, so waitForBackground cannot see zero while the task is
        // still queued.
        ++m_pending;
    }
    measuringPool().start([this, produce = std::move(produce)] {
        // produce runs on a pool thread, not on the caller's.
        const QList<Request> requests = produce();
        std::vector<Job> jobs;
        jobs.reserve(size_t(requests.size()));
        for (const Request &r : requests) {
            HeightKey key = heightKey(styleKey(r.style), r.text, r.widthTwips);
            if (!known(key))
                jobs.push_back(Job{std::move(key), &r});
        }
        std::atomic<size_t> next{0};
        measureJobs(jobs, next);
        for (const Job &job : jobs)
            remember(job.key, job.height);
        const std::lock_guard lock(m_pendingLock);
        // The last task to finish wakes waitForBackground.
        if (--m_pending == 0)
            m_idle.notify_all();
    });
}

void QtTextMeasurer::waitForBackground() const
{
    std::unique_lock lock(m_pendingLock);
    // Blocks until every task started by measureInBackground has finished, and returns at once
    // when none is pending.
    m_idle.wait(lock, [this] { return m_pending == 0; });
}
