#include "sectionoptions/linkmanagerdialog.h"

#include "mainwindow/mainwindow.h"
#include "mainwindow/twiprect.h"
#include "mainwindow/userdialogs.h"
#include "model/win1252.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// Where the controls stand (twips).
namespace Controls {
//                            left   top  width height
constexpr TwipRect Label5   {  120,  120, 3000,  255};
constexpr TwipRect Label6   {  120,  420, 1500,  255};
constexpr TwipRect Text5    { 1680,  390, 3495,  315};
constexpr TwipRect Label1   {  120,  720, 1500,  255};
constexpr TwipRect Text1    { 1680,  690, 3495,  315};
constexpr TwipRect Label2   {  120, 1020, 1500,  255};
constexpr TwipRect Text2    { 1680,  990, 3495,  315};
constexpr TwipRect Label7   {  120, 1320, 2760,  255};
constexpr TwipRect text7    { 2880, 1290, 2295,  315};
constexpr TwipRect Command1 { 5400,  390, 1095,  345};
constexpr TwipRect Command2 { 5400,  810, 1095,  345};
constexpr TwipRect Command4 { 5400, 1230, 1095,  345};
constexpr TwipRect Command3 { 6840,  390, 1095,  345};
constexpr TwipRect List1    {  120, 1680, 7935, 1935};
constexpr TwipRect Label3   {  120, 3780, 1500,  255};
constexpr TwipRect Text3    { 1680, 3750, 6375,  315};
constexpr TwipRect Label4   {  120, 4200, 1500,  255};
constexpr TwipRect Text4    { 1680, 4170, 3495,  315};
constexpr TwipRect Label8   { 5280, 4200,  900,  255};
constexpr TwipRect Combo1   { 6240, 4170, 1815,  315};
constexpr TwipRect Label9   {  120, 4620, 1500,  255};
constexpr TwipRect Text6    { 1680, 4590, 6375,  315};
} // namespace Controls

constexpr TwipSize DialogSize{8175, 5940};
// How far right of the main window's left edge the dialog opens.
constexpr int BesideMainLeft = 360;

QString text(const QByteArray &bytes) { return Win1252::toUnicode(bytes); }
QByteArray bytes(const QString &text) { return Win1252::fromUnicode(text); }
// Shows the file bytes 1, 2 and 4 of a list entry as visible marks.
QString entryText(const QByteArray &entry) { return text(entry); }

// An entry of the link list, which keeps its entries in alphabetical order
// with letter case ignored ("apple", "Shop", "zeta"); equal entries keep the
// order they were added in.
class LinkEntryItem : public QListWidgetItem
{
public:
    LinkEntryItem(const QString &text, QListWidget *list) : QListWidgetItem(text, list) {}
    bool operator<(const QListWidgetItem &other) const override
    {
        return text().compare(other.text(), Qt::CaseInsensitive) < 0;
    }
};
} // namespace

LinkManagerDialog::LinkManagerDialog(MainWindow *window)
    : QDialog(window), m_window(window), m_model(window->state().work, window->state().currentSection)
{
    setObjectName(QStringLiteral("linkman"));
    setWindowTitle(QStringLiteral("Quill Market Link Manager"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(DialogSize.pixels());
    setModal(true);

    auto label = [this](const char *name, const QString &caption, const TwipRect &at) {
        auto *lab = new QLabel(caption, this);
        lab->setObjectName(QLatin1String(name));
        place(lab, at);
    };
    auto lineEdit = [this](const char *name, const TwipRect &at) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        place(e, at);
        return e;
    };
    auto combo = [this](const char *name, const TwipRect &at) {
        auto *c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->addItems({QStringLiteral("_top"), QStringLiteral("_blank"), QStringLiteral("_self")});
        c->setEditText(QString());
        place(c, at);
        return c;
    };
    auto button = [this](const char *name, const QString &caption, const TwipRect &at) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        place(b, at);
        return b;
    };

    // Text2 comes first in the tab order: it has the focus when the dialog opens.
    label("Label2", QStringLiteral("To:"), Controls::Label2);
    m_linkAddress = lineEdit("Text2", Controls::Text2);
    label("Label5", QStringLiteral("Links In This Section"), Controls::Label5);
    label("Label6", QStringLiteral("Section Name:"), Controls::Label6);
    m_sectionName = lineEdit("Text5", Controls::Text5);
    label("Label1", QStringLiteral("Link this text:"), Controls::Label1);
    m_linkText = lineEdit("Text1", Controls::Text1);
    label("Label7", QStringLiteral("Target (optional for frames):"), Controls::Label7);
    m_linkTarget = combo("text7", Controls::text7);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("List1"));
    m_list->setSortingEnabled(true);
    place(m_list, Controls::List1);
    m_add = button("Command1", QStringLiteral("Add"), Controls::Command1);
    m_remove = button("Command2", QStringLiteral("Remove"), Controls::Command2);
    m_edit = button("Command4", QStringLiteral("Edit"), Controls::Command4);
    m_close = button("Command3", QStringLiteral("Close"), Controls::Command3);
    m_close->setDefault(true);
    m_add->setEnabled(false);
    m_remove->setEnabled(false);
    m_edit->setEnabled(false);
    label("Label3", QStringLiteral("Link this image:"), Controls::Label3);
    m_imageName = lineEdit("Text3", Controls::Text3);
    m_imageName->setReadOnly(true);
    label("Label4", QStringLiteral("To:"), Controls::Label4);
    m_imageAddress = lineEdit("Text4", Controls::Text4);
    label("Label8", QStringLiteral("Target:"), Controls::Label8);
    m_imageTarget = combo("Combo1", Controls::Combo1);
    label("Label9", QStringLiteral("Alternate Text:"), Controls::Label9);
    m_altText = lineEdit("Text6", Controls::Text6);
    setTabOrder(m_linkAddress, m_sectionName);
    setTabOrder(m_sectionName, m_linkText);
    setTabOrder(m_linkText, m_linkTarget);

    connect(m_add, &QPushButton::clicked, this, [this] { add(); });
    connect(m_remove, &QPushButton::clicked, this, [this] { remove(); });
    connect(m_edit, &QPushButton::clicked, this, [this] { edit(); });
    connect(m_close, &QPushButton::clicked, this, [this] { accept(); });
    connect(m_imageAddress, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (m_syncing)
            return;
        m_model.imageAddress = bytes(t);
        showTypingErrors(m_model.writeImageLink(), &m_imageLinkErrorShown);
    });
    connect(m_imageTarget, &QComboBox::editTextChanged, this, [this](const QString &t) {
        if (m_syncing)
            return;
        m_model.imageTarget = bytes(t);
        showTypingErrors(m_model.writeImageLink(), &m_imageLinkErrorShown);
    });
    connect(m_altText, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (m_syncing)
            return;
        m_model.altText = bytes(t);
        showTypingErrors(m_model.writeAltText(), &m_altTextErrorShown);
    });
    for (QWidget *w : {static_cast<QWidget *>(m_linkText), static_cast<QWidget *>(m_linkAddress),
                       static_cast<QWidget *>(m_list)})
        w->installEventFilter(this);

    const QRect main = window->frameGeometry();
    move(main.left() + px(BesideMainLeft), y());
    m_model.load();
    showModel();
    m_linkAddress->setFocus();
}

void LinkManagerDialog::setImageName(const QByteArray &name, bool imageLinkEnabled)
{
    m_model.imageName = name;
    m_imageName->setText(text(name));
    m_imageAddress->setEnabled(imageLinkEnabled);
}

void LinkManagerDialog::setLinkText(const QByteArray &t)
{
    m_model.linkText = t;
    m_linkText->setText(text(t));
}

void LinkManagerDialog::showModel()
{
    m_syncing = true;
    m_sectionName->setText(text(m_model.sectionName));
    m_linkText->setText(text(m_model.linkText));
    m_linkAddress->setText(text(m_model.linkAddress));
    m_linkTarget->setEditText(text(m_model.linkTarget));
    m_list->clear();
    for (const QByteArray &entry : m_model.entries()) {
        auto *item = new LinkEntryItem(entryText(entry), m_list);
        item->setData(Qt::UserRole, entry);
    }
    m_imageAddress->setText(text(m_model.imageAddress));
    m_imageTarget->setEditText(text(m_model.imageTarget));
    m_altText->setText(text(m_model.altText));
    m_syncing = false;
}

void LinkManagerDialog::readFields()
{
    m_model.sectionName = bytes(m_sectionName->text());
    m_model.linkText = bytes(m_linkText->text());
    m_model.linkAddress = bytes(m_linkAddress->text());
    m_model.linkTarget = bytes(m_linkTarget->currentText());
}

QByteArray LinkManagerDialog::selectedEntry() const
{
    const QListWidgetItem *item = m_list->currentItem();
    return item && item->isSelected() ? item->data(Qt::UserRole).toByteArray() : QByteArray();
}

void LinkManagerDialog::showErrors(const QStringList &errors)
{
    for (const QString &error : errors)
        UserDialogs::instance().message(this, error);
}

// The fields written at every key: a failure is shown once, not at each
// key, until a write of that file succeeds again.
void LinkManagerDialog::showTypingErrors(const QStringList &errors, bool *shown)
{
    if (errors.isEmpty()) {
        *shown = false;
        return;
    }
    if (*shown)
        return;
    *shown = true;
    showErrors(errors);
}

void LinkManagerDialog::add()
{
    readFields();
    showErrors(m_model.add());
    showModel();
}

void LinkManagerDialog::remove()
{
    readFields();
    showErrors(m_model.remove(selectedEntry()));
    showModel();
}

void LinkManagerDialog::edit()
{
    readFields();
    showErrors(m_model.edit(selectedEntry()));
    showModel();
    m_linkText->setFocus();
    m_add->setEnabled(true);
    m_remove->setEnabled(false);
    m_edit->setEnabled(false);
}

void LinkManagerDialog::done(int result)
{
    if (!m_closed) {
        m_closed = true;
        add();
        m_window->state().modified = UnsavedChanges;
    }
    QDialog::done(result);
}

void LinkManagerDialog::keyPressEvent(QKeyEvent *event)
{
    // There is no Cancel: what the dialog wrote stays, and Esc closes nothing.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool LinkManagerDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        const bool list = watched == m_list;
        m_add->setEnabled(!list);
        m_remove->setEnabled(list);
        m_edit->setEnabled(list);
    }
    return QDialog::eventFilter(watched, event);
}
