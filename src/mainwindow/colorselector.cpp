/*
 * A modal colour dialog that shows the current colour in a swatch and as hex text. It sets the
 * colour from the grid or from an optional Transparent button that stands for a given page colour.
 * pick builds the dialog, sets its initial colour, heading and Transparent choice, and runs it. It
 * returns the colour on OK and nothing on Cancel. Sizes are given in twips and converted to
 * pixels.
 */
#include "mainwindow/colorselector.h"

#include "mainwindow/colorgrid.h"
#include "mainwindow/colorgridwidget.h"
#include "mainwindow/mainwindow.h"
#include "model/htmlcolor.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace {
// 15 twips make one pixel, with truncation, so the 6195 x 2355 dialog becomes 413 x 157 pixels.
int px(int twips) { return twips / 15; }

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
    setFixedSize(px(6195), px(2355));
    setFont(arial(true));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(pal);

    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("Label3"));
    m_heading->setGeometry(px(60), px(60), px(5415), px(285));
    QPalette navy = m_heading->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 0x80));
    m_heading->setPalette(navy);

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("picIcon"));
    icon->setGeometry(px(5640), px(0), px(480), px(480));
    icon->setPixmap(style()->standardIcon(QStyle::SP_DesktopIcon).pixmap(px(480), px(480)));

    m_grid = new ColorGridWidget(this);
    m_grid->setGeometry(px(45), px(600), px(6090), px(1200));
    // A click in the grid only changes the shown colour; the dialog stays open until OK or Cancel.
    connect(m_grid, &ColorGridWidget::picked, this, &ColorSelector::setColor);

    m_swatch = new QLabel(this);
    m_swatch->setObjectName(QStringLiteral("Label2"));
    m_swatch->setGeometry(px(45), px(1860), px(2160), px(435));
    m_swatch->setFrameShape(QFrame::Box);
    m_swatch->setAutoFillBackground(true);

    m_hex = new QLabel(this);
    m_hex->setObjectName(QStringLiteral("Label1"));
    m_hex->setGeometry(px(2280), px(2100), px(1560), px(240));
    m_hex->setFont(arial(false));

    m_transparent = new QPushButton(QStringLiteral("Transparent"), this);
    m_transparent->setObjectName(QStringLiteral("Command1"));
    m_transparent->setGeometry(px(2280), px(1860), px(1620), px(250));
    m_transparent->setFont(arial(false));
    // Only OK is a default button, so Enter accepts the dialog even while the focus is on
    // Transparent or Cancel.
    m_transparent->setAutoDefault(false);
    // The Transparent button stays hidden unless offerTransparent is called before the dialog is
    // shown.
    m_transparent->hide();
    // Transparent sets the colour to the stored page colour, so accepting after it returns that
    // colour.
    connect(m_transparent, &QPushButton::clicked, this, [this] { setColor(m_transparentColor); });

    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelit"));
    cancel->setGeometry(px(4275), px(1860), px(900), px(375));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("okbut"));
    ok->setGeometry(px(5220), px(1860), px(900), px(375));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // The swatch is grey until a colour is set.
    m_color = Colors::LightGrey;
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
    // Every colour change, from the grid, from Transparent or from pick, updates the swatch and
    // the hex text together.
    m_hex->setText(QString::fromLatin1(ColorGrid::hexText(color)));
}

void ColorSelector::offerTransparent(qint32 pageColor)
{
    m_transparentColor = pageColor;
    m_transparent->show();
}

void ColorSelector::showEvent(QShowEvent *event)
{
    // 600 twips to the right of the main window's left edge.
    QWidget *main = parentWidget() ? parentWidget()->window() : nullptr;
    // The walk goes up the whole parent chain, so the outermost MainWindow wins; with no
    // MainWindow the dialog follows the parent's top-level window.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (qobject_cast<MainWindow *>(w))
            main = w;
    if (main)
        move(main->x() + px(600), y());
    QDialog::showEvent(event);
}

std::optional<qint32> ColorSelector::choose()
{
    // exec blocks in its own event loop; Cancel and Escape both reject, so both give nothing.
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return m_color;
}

std::optional<qint32> ColorSelector::pick(QWidget *parent, const QString &heading, qint32 initial,
                                          std::optional<qint32> transparentColor)
{
    // The dialog lives on the stack and is destroyed when pick returns.
    ColorSelector dialog(parent);
    dialog.setColor(initial);
    dialog.setHeading(heading);
    if (transparentColor)
        dialog.offerTransparent(*transparentColor);
    return dialog.choose();
}

std::optional<qint32> ColorSelector::pick(QWidget *parent, qint32 initial, bool offerTransparent)
{
    std::optional<qint32> pageColor;
    if (offerTransparent) {
        // Without a MainWindow among the parent's ancestors, Transparent stands for white.
        pageColor = Colors::White;
        for (QWidget *w = parent; w; w = w->parentWidget())
            if (auto *main = qobject_cast<MainWindow *>(w)) {
                // The nearest MainWindow ancestor supplies the page background, which Transparent
                // then returns.
                pageColor = main->page().settings.backgroundColor;
                break;
            }
    }
    // This form shows an empty heading.
    return pick(parent, QString(), initial, pageColor);
}
