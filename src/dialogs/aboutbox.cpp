#include "dialogs/aboutbox.h"

#include "dialogs/helptools.h"
#include "dialogs/userdialogs.h"
#include "model/constants.h"
#include "platform/programsettings.h"
#include "widgets/twiprect.h"

#include <QDesktopServices>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QWindow>

#include <algorithm>

namespace {

// Where the controls stand (twips).
namespace Controls {
//                                  left   top  width height
constexpr TwipRect picIcon        { 4980,  240,  480,  480};
constexpr TwipRect lblTitle       { 1050,  240, 1215,  270};
constexpr TwipRect makerLink      { 2160,  240, 2145,  285};
constexpr TwipRect lblVersion     { 1050,  660, 3885,  225};
constexpr TwipRect lblDescription { 1050, 1005, 3885, 1620};
constexpr TwipRect productLink    { 1050, 2580, 1665,  195};
constexpr TwipRect Line1          {   90, 3030, 5550,   60};
constexpr TwipRect lblDisclaimer  {  255, 3195, 3870,  765};
constexpr TwipRect cmdOK          { 4245, 3165, 1260,  345};
constexpr TwipRect cmdSysInfo     { 4260, 3615, 1245,  345};
} // namespace Controls

constexpr TwipSize BoxSize{5730, 4020};
// The room the box keeps right of its buttons and below its lowest control
// when wider screen fonts make it grow.
constexpr int RightMargin = 225;
constexpr int BottomMargin = 60;

QLabel *label(QWidget *parent, const char *name, const TwipRect &at, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    place(l, at);
    return l;
}

// A label drawn as a web link: dark blue, underlined, with a hand pointer.
QLabel *linkLabel(QWidget *parent, const char *name, const TwipRect &at, const QString &text, const QString &address)
{
    QLabel *l = label(parent, name, at, QString());
    l->setTextFormat(Qt::RichText);
    l->setText(QStringLiteral("<a href=\"%1\" style=\"color:#0000C0; text-decoration:underline\">%2</a>")
                   .arg(address.toHtmlEscaped(), text.toHtmlEscaped()));
    l->setCursor(Qt::PointingHandCursor);
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    QObject::connect(l, &QLabel::linkActivated, l, [address](const QString &) { AboutBox::openLink(address); });
    return l;
}

} // namespace

AboutBox::AboutBox(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(QStringLiteral("About ") + UserDialogs::programTitle());
    setFixedSize(BoxSize.pixels());
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(pal);

    QLabel *icon = label(this, "picIcon", Controls::picIcon, QString());
    icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(Controls::picIcon.pixels().size()));

    QLabel *title = label(this, "lblTitle", Controls::lblTitle, UserDialogs::programTitle() + QStringLiteral(" by"));
    QLabel *maker = linkLabel(this, "makerLink", Controls::makerLink, ProgramSettings::makerName(),
                              ProgramSettings::makerAddress());
    // The maker's name follows the title; wider screen fonts push it to the right.
    title->resize(std::max(title->width(), title->sizeHint().width()), title->height());
    if (maker->x() < title->geometry().right() + 4)
        maker->move(title->geometry().right() + 4, maker->y());
    label(this, "lblVersion", Controls::lblVersion, QStringLiteral("Version ") + QString::fromLatin1(ProgramVersion));
    QLabel *description = label(this, "lblDescription", Controls::lblDescription,
                                QStringLiteral("Complete Web Designer for creating sites with shopping cart and "
                                               "secure online ordering. Zero configuration required!\n\n"
                                               "For updates and ordering information visit:"));
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const QString product = ProgramSettings::productPageAddress();
    QLabel *productLink = linkLabel(this, "productLink", Controls::productLink, product, product);
    productLink->adjustSize();

    // The etched separator.
    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    place(line, Controls::Line1);

    QLabel *notice = label(this, "lblDisclaimer", Controls::lblDisclaimer,
                           QStringLiteral("This program is protected by copyright law. Copying or passing on "
                                          "the program, or any part of it, without the maker's permission is "
                                          "not allowed."));
    notice->setWordWrap(true);
    notice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Let the whole notice show when the screen font wraps it onto more lines.
    notice->resize(notice->width(), std::max(notice->height(), notice->heightForWidth(notice->width())));

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    place(ok, Controls::cmdOK);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::close);

    auto *sysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    sysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    place(sysInfo, Controls::cmdSysInfo);
    sysInfo->setAutoDefault(false);
    // Both buttons as wide as the longer caption needs.
    const int buttonWidth = std::max({ok->width(), sysInfo->width(), sysInfo->sizeHint().width()});
    ok->resize(buttonWidth, ok->height());
    sysInfo->resize(buttonWidth, sysInfo->height());

    // Grow the box (never shrink it) so that nothing reaches its edges.
    const int neededWidth = std::max(ok->geometry().right(), sysInfo->geometry().right()) + 1 + px(RightMargin);
    const int neededHeight = std::max(notice->geometry().bottom(), sysInfo->geometry().bottom()) + 1 + px(BottomMargin);
    setFixedSize(std::max(width(), neededWidth), std::max(height(), neededHeight));
    connect(sysInfo, &QPushButton::clicked, this, &AboutBox::startSystemInfo);

    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &AboutBox::focusWindowChanged);
}

void AboutBox::openLink(const QString &address)
{
    const QUrl url(address);
    if (url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")))
        QDesktopServices::openUrl(url); // a failure is of no consequence
}

void AboutBox::focusWindowChanged(QWindow *window)
{
    // Another window of the program became active (not a box of our own, and not
    // another program: then no window of ours has the focus).
    if (!window || m_showingMessage || !isVisible())
        return;
    for (QWindow *w = window; w; w = w->transientParent()) {
        if (w == windowHandle()) {
            m_wasActive = true;
            return;
        }
    }
    // Only a box that has been active can be left: the focus that returns to the
    // main window as its menu closes, before the box is activated, keeps it open.
    if (m_wasActive)
        close();
}

void AboutBox::startSystemInfo()
{
    m_showingMessage = true;
    HelpCommands::systemInfo(this);
    m_showingMessage = false;
}
