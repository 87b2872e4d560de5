#include "progress/progressdisplay.h"

#include "progress/drawprogress.h"
#include "widgets/twiprect.h"

#include <QCoreApplication>
#include <QPainter>
#include <algorithm>

namespace {

// Where the progress display and its boxes stand on the main window's strip (twips).
namespace Controls {
//                            left  top  width height
constexpr TwipRect progress   {    0,   0,  255,  135};
constexpr TwipRect statusLine {   75, 180, 4140,  255};
constexpr TwipRect barBox     {   45, 450, 3615,  255};
} // namespace Controls

const QColor StripGrey(0xC0, 0xC0, 0xC0);

} // namespace

// --- the bar box ---

ProgressBarBox::ProgressBarBox(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("barBox"));
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ProgressBarBox::draw(double percent)
{
    const QSize inner = contentsRect().size().expandedTo(QSize(1, 1));
    if (m_image.size() != inner)
        m_image = QImage(inner, QImage::Format_RGB32);
    DrawProgress(m_image, percent, palette().color(QPalette::Window), m_foreground, font());
    m_percent = percent;
    repaint();
}

void ProgressBarBox::clear()
{
    m_image = QImage();
    m_percent = -1;
    repaint();
}

void ProgressBarBox::paintEvent(QPaintEvent *event)
{
    {
        QPainter p(this);
        const QRect inner = contentsRect();
        p.fillRect(inner, palette().color(QPalette::Window));
        if (!m_image.isNull())
            p.drawImage(inner.topLeft(), m_image);
    }
    QFrame::paintEvent(event);
}

void ProgressBarBox::resizeEvent(QResizeEvent *event)
{
    m_image = QImage();
    QFrame::resizeEvent(event);
}

// --- the status line ---

ProgressStatusLine::ProgressStatusLine(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("statusLine"));
    // Its own grey: inside the tool bar a widget would take the button colour.
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, StripGrey);
    pal.setColor(QPalette::WindowText, QColor(0, 0, 0xC0));
    setPalette(pal);
}

void ProgressStatusLine::print(const QString &text)
{
    m_text = text;
    repaint();
}

void ProgressStatusLine::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QPoint(0, fontMetrics().ascent()), m_text);
}

// --- the display ---

ProgressDisplay::ProgressDisplay(QWidget *strip)
    : QWidget(strip)
    , m_strip(strip)
{
    setObjectName(QStringLiteral("progress"));
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, StripGrey);
    setPalette(pal);
    place(this, Controls::progress);
    hide();

    m_status = new ProgressStatusLine(strip);
    place(m_status, Controls::statusLine);
    m_status->hide();

    m_bar = new ProgressBarBox(strip);
    place(m_bar, Controls::barBox);
    m_bar->hide();
}

void ProgressDisplay::repaintNow(bool wholeWindow)
{
    QWidget *window = m_strip ? m_strip->window() : nullptr;
    if (!window)
        return;
    // The run keeps the event loop waiting, and what it changes would reach
    // the screen only once the loop runs again: a widget shown or hidden only
    // posts its repaint, and an area the window system uncovers (a dialog
    // just closed over the window) only asks to be drawn again. Take those
    // now, and nothing else: no user input, no timer (the deferred work
    // waits for the run), no socket.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers
                                    | QEventLoop::X11ExcludeTimers);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
    if (wholeWindow)
        window->repaint();
    else
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

void ProgressDisplay::begin()
{
    m_running = true;
    if (m_strip) {
        for (const char *name : {"toolbarHost", "paragraphCountGroup"})
            if (QWidget *w = m_strip->findChild<QWidget *>(QLatin1String(name), Qt::FindDirectChildrenOnly))
                w->hide();
    }
    m_bar->show();
    m_status->show();
    m_bar->setForeground(QColor(0, 0, 255));
    m_bar->draw(1);
    if (m_strip) {
        setGeometry(0, 0, m_strip->width(), m_strip->height());
        show();
        raise();
        m_bar->raise();
        m_status->raise();
        QWidget *window = m_strip->window();
        if (window != m_strip) {
            if (!m_sheet) {
                m_sheet = new QWidget(window);
                m_sheet->setObjectName(QStringLiteral("progressSheet"));
                m_sheet->setBackgroundRole(QPalette::Window);
                m_sheet->setAutoFillBackground(true);
                m_sheet->setPalette(palette());
            }
            const int top = m_strip->mapTo(window, QPoint(0, m_strip->height())).y();
            m_sheet->setGeometry(0, top, window->width(), std::max(0, window->height() - top));
            m_sheet->show();
            m_sheet->raise();
        }
    }
    repaintNow(true);
}

void ProgressDisplay::setStatus(const QString &text)
{
    m_status->print(text);
    if (m_running)
        repaintNow(false);
}

void ProgressDisplay::setPercent(double percent)
{
    m_bar->draw(percent);
    if (m_running)
        repaintNow(false);
}

void ProgressDisplay::end()
{
    if (!m_running)
        return;
    m_running = false;
    setGeometry(0, 0, 0, 0);
    hide();
    if (m_sheet)
        m_sheet->hide();
    if (m_strip) {
        if (QWidget *w = m_strip->findChild<QWidget *>(QStringLiteral("paragraphCountGroup"),
                                                       Qt::FindDirectChildrenOnly))
            w->hide();
    }
    m_status->clear();
    m_status->hide();
    m_bar->clear();
    m_bar->hide();
    repaintNow(true);
}
