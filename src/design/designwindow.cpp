#include "design/designwindow.h"

#include "design/backgroundtiles.h"
#include "design/imagetoopen.h"
#include "design/paragraphcountgroup.h"
#include "design/parame.h"
#include "design/qttextmeasurer.h"
#include "model/page.h"
#include "model/programstate.h"
#include "model/sectionfiles.h"
#include "model/win1252.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <cmath>

static void initDesignResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace {
constexpr qint32 UnderlineGrey = 0x00808080;
// The link area over the cover picture, in twips of the cover.
constexpr float CoverLinkLeft = 5250, CoverLinkTop = 3690, CoverLinkWidth = 2415, CoverLinkHeight = 255;

// Each of the four measures converts on its own, as the window system of
// the design places controls.
QRect twipsRect(float left, float top, float width, float height)
{
    return QRect(DesignWindow::toPixels(left), DesignWindow::toPixels(top), std::max(0, DesignWindow::toPixels(width)),
                 std::max(0, DesignWindow::toPixels(height)));
}

TextStyle styleOf(const Paragraph &p)
{
    TextStyle s;
    s.fontName = p.fontName;
    s.pointSize = p.fontSize;
    s.bold = p.bold;
    s.italic = p.italic;
    s.underline = p.underline;
    return s;
}
} // namespace

DesignWindow::DesignWindow(QWidget *parent)
    : QWidget(parent)
{
    initDesignResources();
    setObjectName(QStringLiteral("Form1"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_cover.load(QStringLiteral(":/data/cover.png"));
    m_opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    resize(toPixels(Geometry::FullBoxWidth), toPixels(Geometry::InitialWindowHeight));
}

int DesignWindow::toPixels(float twips)
{
    if (!std::isfinite(twips))
        return 0;
    return int(std::lround(std::clamp(twips, -1.0e8f, 1.0e8f) / float(Geometry::TwipsPerPixel)));
}

void DesignWindow::setPage(Page *page)
{
    m_page = page;
    refresh();
}

void DesignWindow::setWorkFolder(const WorkFolder &work)
{
    if (work.path() != m_work.path())
        m_pictures.clear(); // read from the folder of the new name
    m_work = work;
    update();
}

void DesignWindow::refresh()
{
    if (m_page) {
        const QSize size(BackgroundTiles::pixelsFromTwips(m_page->windowWidth),
                         BackgroundTiles::pixelsFromTwips(m_page->windowHeight));
        if (size != this->size())
            resize(size);
    }
    syncOptionsButtons();
    update();
}

void DesignWindow::setBoxRedraw(int slot, bool on)
{
    if (!on) {
        StillBox &still = m_stillBoxes[slot];
        if (still.depth++ > 0)
            return;
        // What the box shows now; nothing when it is not drawn.
        if (!m_page || m_coverVisible || !Page::isSlot(slot) || !m_page->slot(slot).boxVisible)
            return;
        still.rect = boxRect(slot);
        if (still.rect.isEmpty())
            return;
        const qreal ratio = devicePixelRatioF();
        still.picture = QPixmap(still.rect.size() * ratio);
        still.picture.setDevicePixelRatio(ratio);
        still.picture.fill(Qt::transparent);
        QPainter painter(&still.picture);
        painter.translate(-still.rect.topLeft());
        paintSlot(painter, slot);
        return;
    }
    const auto it = m_stillBoxes.find(slot);
    if (it != m_stillBoxes.end() && --it->depth <= 0)
        m_stillBoxes.erase(it);
}

// One push button per slot in use, at the slot's options button place with its
// caption; none while the cover hides the page. Buttons are made in slot order
// and chained so that Tab goes from one slot to the next.
void DesignWindow::syncOptionsButtons()
{
    const bool pageShown = m_page && !m_coverVisible;
    std::size_t used = 0;
    if (pageShown) {
        for (int i = 0; i < Slots::Count; ++i) {
            if (m_page->slot(i).boxVisible)
                used = std::size_t(i) + 1;
        }
    }
    while (m_optionsButtons.size() < used) {
        const int slot = int(m_optionsButtons.size());
        auto *button = new QPushButton(this);
        button->setObjectName(QStringLiteral("optionsButton(%1)").arg(slot));
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(13); // 9.75 points
        button->setFont(font);
        button->setAutoDefault(true); // Enter presses it, as Space does
        button->hide();
        button->lower(); // under the editors
        if (!m_optionsButtons.empty())
            QWidget::setTabOrder(m_optionsButtons.back(), button);
        connect(button, &QPushButton::clicked, this, [this, slot] { Q_EMIT optionsClicked(slot); });
        m_optionsButtons.push_back(button);
    }
    for (std::size_t i = 0; i < m_optionsButtons.size(); ++i) {
        QPushButton *button = m_optionsButtons[i];
        const int slot = int(i);
        const bool shown = i < used && m_page->slot(slot).boxVisible;
        if (shown) {
            const QString caption = Win1252::toUnicode(m_page->slot(slot).button.caption);
            if (button->text() != caption)
                button->setText(caption);
            const QRect place = optionsButtonRect(slot);
            if (button->geometry() != place)
                button->setGeometry(place);
        }
        if (button->isHidden() == shown)
            button->setVisible(shown);
    }
}

QSize DesignWindow::sizeHint() const
{
    return size();
}

void DesignWindow::setSelection(int slot)
{
    if (m_selection == slot)
        return;
    m_selection = slot;
    update();
}

void DesignWindow::setCoverVisible(bool visible)
{
    m_coverVisible = visible;
    syncOptionsButtons();
    update();
}

void DesignWindow::setBrowser(QWidget *browser)
{
    m_browser = browser;
    if (browser)
        browser->setParent(this);
}

PagePlacement DesignWindow::positionPageForm(const QSizeF &mainWindowTwips)
{
    const bool browserShown = m_browser && !m_browser->isHidden();
    const QRectF current(x() * Geometry::TwipsPerPixel, y() * Geometry::TwipsPerPixel,
                         m_page ? m_page->windowWidth : width() * Geometry::TwipsPerPixel,
                         m_page ? m_page->windowHeight : height() * Geometry::TwipsPerPixel);
    const PagePlacement placement = PositionPageForm(browserShown, mainWindowTwips, current);
    // A left below 0 (a main window narrower than the page) is kept at 0:
    // the view around the window scrolls from its own left edge and could
    // not show the part left of it.
    move(std::max(0, toPixels(float(placement.window.left()))), y());
    if (placement.preview) {
        if (m_page) {
            m_page->windowWidth = float(placement.window.width());
            m_page->windowHeight = float(placement.window.height());
        }
        resize(toPixels(float(placement.window.width())), toPixels(float(placement.window.height())));
    }
    if (m_browser) {
        const QRectF b = placement.browser;
        m_browser->setGeometry(twipsRect(float(b.left()), float(b.top()), float(b.width()), float(b.height())));
        m_browser->raise();
    }
    return placement;
}

void DesignWindow::setUrlOpener(std::function<bool(const QUrl &)> opener)
{
    m_opener = std::move(opener);
}

bool DesignWindow::openImage(int slot)
{
    if (!m_page || !Page::isSlot(slot) || m_page->slot(slot).imageFile().isEmpty())
        return false;
    const std::optional<QString> path = ImageToOpen(m_work, m_page->slot(slot).imageFile());
    if (!path)
        return false;
    // The hourglass until the mouse next moves over the window.
    setCursor(Qt::WaitCursor);
    return m_opener && m_opener(QUrl::fromLocalFile(*path));
}

void DesignWindow::parame(ProgramState &state, ParagraphCountGroup *group)
{
    const int s = state.currentSection;
    if (!m_page || !Parame::paragraphCountChoosable(*m_page, s)) {
        if (group)
            group->hide();
    } else {
        if (group)
            group->show();
        state.busyState = Busy;
        if (group)
            group->selectCount(Parame::paragraphCountButton(m_page->slot(s)));
    }
    state.busyState = Idle;
    setSelection(m_page && Page::isSlot(s) && m_page->slot(s).boxVisible ? s : Slots::NoSection);
}

LayoutHooks DesignWindow::layoutHooks()
{
    LayoutHooks hooks;
    hooks.focusHeight = []() -> std::optional<float> {
        const QWidget *w = QApplication::focusWidget();
        if (!w)
            return std::nullopt;
        return float(w->height() * Geometry::TwipsPerPixel);
    };
    QPointer<DesignWindow> self(this);
    hooks.boxRepainted = [self](int slot) {
        if (self && self->m_selection == slot)
            self->setSelection(Slots::NoSection);
    };
    return hooks;
}

QRect DesignWindow::boxRect(int slot) const
{
    if (!m_page || !Page::isSlot(slot))
        return QRect();
    const SectionSlot &s = m_page->slot(slot);
    return twipsRect(s.boxLeft, s.boxTop, s.boxWidth, s.boxHeight);
}

QRect DesignWindow::paragraphRect(int slot, int paragraph) const
{
    if (!m_page || !Page::isSlot(slot) || paragraph < 1 || paragraph > 3)
        return QRect();
    const SectionSlot &s = m_page->slot(slot);
    const Paragraph &p = s.paragraph(paragraph);
    return twipsRect(s.boxLeft + p.left, s.boxTop + p.top, p.width, p.height);
}

QRect DesignWindow::imageRect(int slot) const
{
    if (!m_page || !Page::isSlot(slot))
        return QRect();
    const SectionSlot &s = m_page->slot(slot);
    return twipsRect(s.boxLeft + s.image.left, s.boxTop + s.image.top, s.image.width, s.image.height);
}

QRect DesignWindow::optionsButtonRect(int slot) const
{
    if (!m_page || !Page::isSlot(slot))
        return QRect();
    const SectionSlot &s = m_page->slot(slot);
    return twipsRect(s.boxLeft + s.button.left, s.boxTop + s.button.top, s.button.width, s.button.height);
}

QRect DesignWindow::underlineRect(int slot) const
{
    if (!m_page || !Page::isSlot(slot))
        return QRect();
    const SectionSlot &s = m_page->slot(slot);
    return twipsRect(s.boxLeft + s.bar.left, s.boxTop + s.bar.top, s.bar.width, s.bar.height);
}

QRect DesignWindow::coverLinkRect() const
{
    return twipsRect(CoverLinkLeft, CoverLinkTop, CoverLinkWidth, CoverLinkHeight);
}

namespace {

// A picture from the bytes of its file: the format its name's suffix gives
// first, then whatever the content says.
QImage decodePicture(const QByteArray &bytes, const QString &name)
{
    QImage image = QImage::fromData(bytes, QFileInfo(name).suffix().toLatin1().constData());
    if (image.isNull())
        image = QImage::fromData(bytes);
    return image;
}

} // namespace

QString DesignWindow::workFileName(const QString &path) const
{
    if (!m_work.isValid())
        return QString();
    const QString folder = m_work.path() + QLatin1Char('/');
    return path.startsWith(folder) ? path.mid(folder.size()) : QString();
}

const QImage &DesignWindow::picture(const QString &path)
{
    static const QImage none;
    if (path.isEmpty())
        return none;
    // A picture of the working folder is read as every working file is: its
    // own regular file, nothing read through a link on the way. The stock
    // pictures outside it are read by their path.
    const QString inWork = workFileName(path);
    const QFileInfo info(path);
    const qint64 size = !inWork.isEmpty() ? m_work.fileSize(inWork) : info.isFile() ? info.size() : -1;
    if (size < 0) {
        m_pictures.remove(path);
        return none;
    }
    CachedPicture &cached = m_pictures[path];
    const QDateTime modified = info.lastModified();
    if (cached.modified != modified || cached.size != size) {
        cached.modified = modified;
        cached.size = size;
        if (inWork.isEmpty()) {
            cached.image = QImage(path);
        } else {
            const WorkFileRead read = m_work.read(inWork);
            cached.image = read.status == WorkFileRead::Status::Read ? decodePicture(read.bytes, inWork) : QImage();
        }
    }
    return cached.image;
}

void DesignWindow::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (m_coverVisible) {
        paintCover(painter);
        return;
    }
    paintBackground(painter, event->rect());
    if (!m_page)
        return;
    for (int i = 0; i < Slots::Count; ++i) {
        if (!m_page->slot(i).boxVisible || m_stillBoxes.contains(i))
            continue;
        if (boxRect(i).intersects(event->rect()))
            paintSlot(painter, i);
    }
    for (const StillBox &still : std::as_const(m_stillBoxes)) {
        if (!still.rect.isEmpty() && still.rect.intersects(event->rect()))
            painter.drawPixmap(still.rect.topLeft(), still.picture);
    }
}

void DesignWindow::paintBackground(QPainter &painter, const QRect &exposed)
{
    const QColor pageColor = Colors::toQColor(m_page ? m_page->settings.backgroundColor : Colors::White);
    painter.fillRect(exposed, pageColor);
    if (!m_page || !m_work.isValid())
        return;
    const QByteArray &name = m_page->settings.backgroundImage;
    if (name.isEmpty() || !FileNames::isSafeName(name))
        return;
    const QImage &tile = picture(m_work.imagePath(name));
    const QSize grid = BackgroundTiles::grid(tile.size(), size());
    if (grid.isEmpty())
        return;
    // Transparent parts of the picture show the page colour.
    QPixmap pixmap(tile.size());
    pixmap.fill(pageColor);
    {
        QPainter p(&pixmap);
        p.drawImage(0, 0, tile);
    }
    // Tiles at x = 0, w, 2w, ... and y = 0, h, 2h, ...: one tiled fill of the
    // grid's area, anchored at the window's top left.
    const QRect area(0, 0, grid.width() * tile.width(), grid.height() * tile.height());
    painter.drawTiledPixmap(area.intersected(exposed), pixmap,
                            QPoint(area.intersected(exposed).left() % tile.width(),
                                   area.intersected(exposed).top() % tile.height()));
}

void DesignWindow::paintSlot(QPainter &painter, int i)
{
    const SectionSlot &s = m_page->slot(i);
    const QRect box = boxRect(i);
    painter.save();
    painter.setClipRect(box);
    painter.fillRect(box, Colors::toQColor(s.boxColor));

    // Read from the working folder as it is named now.
    // The picture at its own size, shown as far as the image's box reaches:
    // a box made 0 x 0 (a section turned into another kind) shows nothing
    // of the picture it still holds.
    if (s.image.visible && !s.image.picturePath.isEmpty()) {
        const QRect place = imageRect(i);
        const QImage &img = picture(s.image.pictureFile(m_work));
        if (!img.isNull() && !place.isEmpty()) {
            painter.save();
            painter.setClipRect(place.intersected(box));
            painter.drawImage(place.topLeft(), img);
            painter.restore();
        }
    }
    if (s.bar.visible)
        painter.fillRect(underlineRect(i), Colors::toQColor(UnderlineGrey));

    for (int n = 1; n <= 3; ++n) {
        const Paragraph &p = s.paragraph(n);
        if (!p.visible)
            continue;
        const QRect r = paragraphRect(i, n);
        if (r.isEmpty())
            continue;
        painter.save();
        painter.setClipRect(r.intersected(box));
        painter.fillRect(r, Colors::toQColor(p.backColor));
        painter.setPen(QColor(96, 96, 96));
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        painter.setFont(QtTextMeasurer::fontFor(styleOf(p)));
        painter.setPen(Colors::toQColor(p.foreColor));
        Qt::Alignment align = Qt::AlignLeft;
        if (p.alignment == AlignRight)
            align = Qt::AlignRight;
        else if (p.alignment == AlignCentre)
            align = Qt::AlignHCenter;
        const int b = QtTextMeasurer::BorderPixels;
        painter.drawText(r.adjusted(b, b, -b, -b), int(align | Qt::AlignTop | Qt::TextWordWrap),
                         QtTextMeasurer::displayText(Win1252::toUnicode(p.caption)));
        painter.restore();
    }

    // The options button is a child push button (syncOptionsButtons).

    if (i == m_selection) {
        const QRectF f = Parame::selectionFrame(s);
        QPen pen(Colors::toQColor(Parame::FrameColor));
        pen.setWidth(2);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(QPoint(toPixels(s.boxLeft + float(f.left())), toPixels(s.boxTop + float(f.top()))),
                               QPoint(toPixels(s.boxLeft + float(f.right())), toPixels(s.boxTop + float(f.bottom())))));
    }
    painter.restore();
}

void DesignWindow::paintCover(QPainter &painter)
{
    painter.fillRect(rect(), Qt::white);
    if (!m_cover.isNull())
        painter.drawImage(0, 0, m_cover);
}

DesignWindow::Hit DesignWindow::hitTest(const QPoint &pos) const
{
    if (m_coverVisible)
        return {coverLinkRect().contains(pos) ? Target::CoverLink : Target::Cover, -1, 0};
    if (!rect().contains(pos))
        return {};
    if (m_page) {
        for (int i = Slots::Count - 1; i >= 0; --i) {
            const SectionSlot &s = m_page->slot(i);
            const QRect box = boxRect(i);
            if (!s.boxVisible || !box.contains(pos))
                continue;
            if (optionsButtonRect(i).intersected(box).contains(pos))
                return {Target::Options, i, 0};
            for (int n = 3; n >= 1; --n)
                if (s.paragraph(n).visible && paragraphRect(i, n).intersected(box).contains(pos))
                    return {Target::Label, i, n};
            if (s.bar.visible && underlineRect(i).intersected(box).contains(pos))
                return {Target::Underline, i, 0};
            if (s.image.visible && imageRect(i).intersected(box).contains(pos))
                return {Target::Image, i, 0};
            return {Target::Box, i, 0};
        }
    }
    return {Target::Background, -1, 0};
}

void DesignWindow::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton ? hitTest(event->position().toPoint()) : Hit{};
}

void DesignWindow::mouseReleaseEvent(QMouseEvent *event)
{
    const Hit pressed = m_pressed;
    m_pressed = {};
    if (event->button() != Qt::LeftButton || pressed.target == Target::None
        || !(hitTest(event->position().toPoint()) == pressed))
        return;
    // A click moves the focus when it is done, not when the button goes
    // down: the focus leaving a field-kind list may show a message box, which
    // would take the release and lose the click. A paragraph label takes no
    // focus (the editor opened over it does); any other click gives it to the
    // view around this window (the scroll area), as a click on it would.
    if (pressed.target != Target::Label) {
        QWidget *view = parentWidget();
        while (view && !view->isWindow() && !(view->focusPolicy() & Qt::TabFocus))
            view = view->parentWidget();
        (view && !view->isWindow() ? view : this)->setFocus(Qt::MouseFocusReason);
    }
    switch (pressed.target) {
    case Target::Background:
        Q_EMIT backgroundClicked();
        break;
    case Target::Box:
        Q_EMIT boxClicked(pressed.slot);
        break;
    case Target::Options:
        Q_EMIT optionsClicked(pressed.slot);
        break;
    case Target::Label:
        Q_EMIT labelClicked(pressed.slot, pressed.paragraph);
        break;
    case Target::Image:
        Q_EMIT imageClicked(pressed.slot);
        break;
    case Target::Underline:
        Q_EMIT underlineClicked(pressed.slot);
        break;
    case Target::CoverLink:
        Q_EMIT coverLinkClicked();
        break;
    case Target::Cover:
    case Target::None:
        break;
    }
}

void DesignWindow::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click is one click and then this: no second click.
    m_pressed = {};
    if (event->button() != Qt::LeftButton)
        return;
    const Hit hit = hitTest(event->position().toPoint());
    if (hit.target == Target::Image) {
        Q_EMIT imageDoubleClicked(hit.slot);
        openImage(hit.slot);
    }
}

void DesignWindow::mouseMoveEvent(QMouseEvent *event)
{
    const Hit hit = hitTest(event->position().toPoint());
    const bool hand = hit.target == Target::CoverLink
        || (hit.target == Target::Image && !m_page->slot(hit.slot).imageFile().isEmpty());
    if (hand)
        setCursor(Qt::PointingHandCursor);
    else if (hit.target != Target::Image)
        unsetCursor();
    else if (cursor().shape() == Qt::WaitCursor)
        unsetCursor();
}
