#include "design/qttextmeasurer.h"

#include "model/constants.h"
#include "model/win1252.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMutex>
#include <algorithm>
#include <cmath>

namespace {
void installSubstitutes()
{
    static const bool done = [] {
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
        QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
        return true;
    }();
    (void)done;
}
} // namespace

QtTextMeasurer::QtTextMeasurer()
{
    installSubstitutes();
}

QFont QtTextMeasurer::fontFor(const TextStyle &style)
{
    installSubstitutes();
    QFont font(Win1252::toUnicode(style.fontName));
    // Points to whole pixels at 96 dots per inch; sizes from files are clamped.
    float points = style.pointSize;
    if (!std::isfinite(points))
        points = 9;
    points = std::clamp(points, 1.0f, 1000.0f);
    font.setPixelSize(std::max(1, int(std::lround(points * 96.0f / 72.0f))));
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
    const QMutexLocker lock(&mutex);
    if (!watching && qGuiApp) {
        watching = true;
        QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp, [] {
            const QMutexLocker relock(&mutex);
            known.clear();
        });
    }
    if (const auto it = known.constFind(fontName); it != known.constEnd())
        return *it;
    const QString family = Win1252::toUnicode(fontName);
    bool installed = QFontDatabase::hasFamily(family);
    if (!installed) {
        const QStringList twins = QFont::substitutes(family);
        installed = std::any_of(twins.cbegin(), twins.cend(), [](const QString &f) { return QFontDatabase::hasFamily(f); });
    }
    known.insert(fontName, installed);
    return installed;
}

QString QtTextMeasurer::displayText(const QString &text)
{
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

float QtTextMeasurer::textHeight(const QString &text, const TextStyle &style, float widthTwips) const
{
    const QString key = QString::fromLatin1(style.fontName) + QLatin1Char('|') + QString::number(style.pointSize)
        + QLatin1Char(style.bold ? 'b' : '-') + QLatin1Char(style.italic ? 'i' : '-')
        + QLatin1Char(style.underline ? 'u' : '-');
    const QString heightKey = key + QLatin1Char('|') + QString::number(widthTwips) + QLatin1Char('|') + text;
    if (const auto known = m_heights.constFind(heightKey); known != m_heights.constEnd())
        return *known;
    float widthPx = std::isfinite(widthTwips) ? widthTwips / float(Geometry::TwipsPerPixel) : 0;
    widthPx = std::clamp(widthPx, 0.0f, 100000.0f);
    const int inner = std::max(1, int(std::lround(widthPx)) - 2 * BorderPixels);
    const QString shown = displayText(text);
    int height = 0;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        auto it = m_fonts.constFind(key);
        if (it == m_fonts.constEnd())
            it = m_fonts.insert(key, fontFor(style));
        const QFontMetrics metrics(*it);
        height = metrics.lineSpacing();
        if (!shown.isEmpty()) {
            const QRect r = metrics.boundingRect(QRect(0, 0, inner, 1 << 24),
                                                 Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, shown);
            height = std::max(height, r.height());
        }
    } else {
        // Without a GUI application there are no fonts: estimate from the
        // size (characters half as wide as the font is high).
        const float points = std::isfinite(style.pointSize) ? std::clamp(style.pointSize, 1.0f, 1000.0f) : 9.0f;
        const int pixels = std::max(1, int(std::lround(points * 96.0f / 72.0f)));
        const int perLine = std::max(1, inner * 2 / pixels);
        int lines = 0;
        for (const QString &line : shown.split(QLatin1Char('\n')))
            lines += std::max(1, int((line.size() + perLine - 1) / perLine));
        height = lines * (pixels + pixels / 6 + 1);
    }
    const float result = float((height + 2 * BorderPixels) * Geometry::TwipsPerPixel);
    if (m_heights.size() >= 4096)
        m_heights.clear();
    m_heights.insert(heightKey, result);
    return result;
}
