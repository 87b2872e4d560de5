/*
 * Builds the colour selector at fixed twip places and keeps the chosen colour in m_color, with the
 * swatch and hex label kept in step by setColor. Grid picks and the Transparent button both go
 * through setColor and leave the dialog open; only OK accepts, and choose then returns m_color.
 * pick is the one-call path: initial colour, heading, the optional Transparent button, then the
 * modal run. On show, the dialog is placed beside the main window.
 */
#include "colorselector/colorselector.h"

#include "colorselector/colorgrid.h"
#include "colorselector/colorgridwidget.h"
#include "model/htmlcolor.h"
#include "widgets/twiprect.h"

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>

namespace {

// Where the controls stand (twips).
namespace Controls {
//                            left   top  width height
constexpr TwipRect headingLabel      {   60,   60, 5415,  285};
constexpr TwipRect picIcon           { 5640,    0,  480,  480};
constexpr TwipRect Grid              {   45,  600, 6090, 1200};
constexpr TwipRect swatch            {   45, 1860, 2160,  435};
constexpr TwipRect hexLabel          { 2280, 2100, 1560,  240};
constexpr TwipRect transparentButton { 2280, 1860, 1620,  250};
constexpr TwipRect cancelit          { 4275, 1860,  900,  375};
constexpr TwipRect okbut             { 5220, 1860,  900,  375};
} // namespace Controls

constexpr TwipSize DialogSize{6195, 2355};
// How far right of the main window's left edge the selector opens.
constexpr int BesideMainLeft = 600;

// Bold for the dialog and the heading; regular for the hex label and the Transparent button.
QFont arial(bool bold)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(8.25);
    f.setBold(bold);
    return f;
}
} // namespace

ColorSelector::ColorSelector(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("vcolor"));
    setWindowTitle(QStringLiteral("Color Selector"));
    setFixedSize(DialogSize.pixels());
    setFont(arial(true));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(pal);

    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("headingLabel"));
    place(m_heading, Controls::headingLabel);
    QPalette navy = m_heading->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 0x80));
    m_heading->setPalette(navy);

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("picIcon"));
    place(icon, Controls::picIcon);
    // The stock icon is drawn at the pixel size of its twip box.
    icon->setPixmap(style()->standardIcon(QStyle::SP_DesktopIcon).pixmap(Controls::picIcon.pixels().size()));

    m_grid = new ColorGridWidget(this);
    place(m_grid, Controls::Grid);
    connect(m_grid, &ColorGridWidget::picked, this, &ColorSelector::setColor);

    m_swatch = new QLabel(this);
    m_swatch->setObjectName(QStringLiteral("swatch"));
    place(m_swatch, Controls::swatch);
    m_swatch->setFrameShape(QFrame::Box);
    m_swatch->setAutoFillBackground(true);

    m_hex = new QLabel(this);
    m_hex->setObjectName(QStringLiteral("hexLabel"));
    place(m_hex, Controls::hexLabel);
    m_hex->setFont(arial(false));

    m_transparent = new QPushButton(QStringLiteral("Transparent"), this);
    m_transparent->setObjectName(QStringLiteral("transparentButton"));
    place(m_transparent, Controls::transparentButton);
    m_transparent->setFont(arial(false));
    // Not auto-default, so Enter goes to OK, the one default button.
    m_transparent->setAutoDefault(false);
    m_transparent->hide();
    // The colour is read when clicked, so the last offerTransparent call decides it.
    connect(m_transparent, &QPushButton::clicked, this, [this] { setColor(m_transparentColor); });

    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelit"));
    place(cancel, Controls::cancelit);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("okbut"));
    place(ok, Controls::okbut);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // The swatch is grey until a colour is set.
    m_color = Colors::LightGrey;
    // Only the swatch is set; the hex label stays empty until setColor.
    QPalette swatch = m_swatch->palette();
    swatch.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    m_swatch->setPalette(swatch);
}

void ColorSelector::setHeading(const QString &heading)
{
    m_heading->setText(heading);
}

void ColorSelector::setColor(qint32 color)
{
    m_color = color;
    QPalette pal = m_swatch->palette();
    pal.setColor(QPalette::Window, Colors::toQColor(color));
    m_swatch->setPalette(pal);
    // hexText drops the "#" that HtmlColor begins with.
    m_hex->setText(QString::fromLatin1(ColorGrid::hexText(color)));
}

void ColorSelector::offerTransparent(qint32 pageColor)
{
    m_transparentColor = pageColor;
    m_transparent->show();
}

void ColorSelector::showEvent(QShowEvent *event)
{
    // 600 twips to the right of the main window's left edge (the program's
    // one QMainWindow, also when a dialog of it opens the selector).
    QWidget *main = parentWidget() ? parentWidget()->window() : nullptr;
    // Every ancestor is checked and the outermost QMainWindow wins; with none, the opener's
    // top-level window is used.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (qobject_cast<QMainWindow *>(w))
            main = w;
    // Without a parent, the dialog keeps the place the window system gives it.
    if (main)
        move(main->x() + px(BesideMainLeft), sensibleTop());
    QDialog::showEvent(event);
}

int ColorSelector::sensibleTop() const
{
    // Only the left is given; the top centres the selector over the window
    // that opened it, title bar included, and keeps it inside the screen's
    // free area, so that the title bar can always be taken with the mouse.
    const QWidget *opener = parentWidget() ? parentWidget()->window() : nullptr;
    // The opener's title bar and borders: frame height less client height, never counted below 0.
    const int decoration = opener ? opener->frameGeometry().height() - opener->height() : 0;
    const int outerHeight = height() + std::max(0, decoration);
    // Example: opener frame centre at y 500 and outer height 187 give top 500 - 93 = 407.
    int top = opener ? opener->frameGeometry().center().y() - outerHeight / 2 : y();
    if (const QScreen *screen = opener ? opener->screen() : this->screen()) {
        const QRect free = screen->availableGeometry();
        // QRect's bottom is inclusive, hence the + 1; a dialog taller than the free area gets
        // free.top(), because max is applied last.
        top = std::max(free.top(), std::min(top, free.bottom() + 1 - outerHeight));
    }
    return top;
}

std::optional<qint32> ColorSelector::choose()
{
    // Cancel, Escape and closing the window all give no colour.
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return m_color;
}

std::optional<qint32> ColorSelector::pick(QWidget *parent, const QString &heading, qint32 initial,
                                          std::optional<qint32> transparentColor)
{
    ColorSelector dialog(parent);
    // Set before the dialog shows, so the swatch and hex text start on the initial colour.
    dialog.setColor(initial);
    dialog.setHeading(heading);
    if (transparentColor)
        dialog.offerTransparent(*transparentColor);
    return dialog.choose();
}
