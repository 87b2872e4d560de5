#include "dialogs/userdialogs.h"

#include "colorselector/colorselector.h"
#include "platform/places.h"

#include "model/win1252.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>

namespace {

QMessageBox::Icon toIcon(UserDialogs::Icon icon)
{
    switch (icon) {
    case UserDialogs::InformationIcon: return QMessageBox::Information;
    case UserDialogs::WarningIcon: return QMessageBox::Warning;
    case UserDialogs::QuestionIcon: return QMessageBox::Question;
    case UserDialogs::CriticalIcon: return QMessageBox::Critical;
    case UserDialogs::NoIcon: break;
    }
    return QMessageBox::NoIcon;
}

// The request as the dialog is shown it. QFileDialog given a folder that does
// not exist would open in its parent proposing the folder's name, or in the
// process's current folder.
FileDialogRequest inExistingFolder(const FileDialogRequest &request)
{
    FileDialogRequest shown = request;
    shown.startFolder = Places::dialogFolder(request.startFolder);
    return shown;
}

// Every open and save shows this one file dialog, made at its first use and
// never deleted. A file dialog reads folders in a thread of its own and waits
// for that thread when it goes; a folder shown beside a mount that no longer
// answers (a stopped FUSE server, a hung network mount) keeps the thread
// waiting for good, and a dialog of each use's own would wait with it when it
// closes. Each use sets everything the dialog shows: nothing of the use
// before (the file name typed, the name selected, the filter) stays.
QString runFileDialog(QWidget *parent, const FileDialogRequest &r, bool save)
{
    static QFileDialog *const dialog = new QFileDialog;
    const Qt::WindowFlags flags = dialog->windowFlags();
    dialog->setParent(parent, flags);
    dialog->setWindowTitle(r.title);
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    QFileDialog::Options options;
    if (save && !r.confirmOverwrite)
        options |= QFileDialog::DontConfirmOverwrite;
    dialog->setOptions(options);
    dialog->setNameFilter(r.filter);
    dialog->setDirectory(r.startFolder);
    if (auto *names = dialog->findChild<QAbstractItemView *>(QStringLiteral("listView")))
        names->clearSelection();
    if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        name->clear();
    if (!r.fileName.isEmpty())
        dialog->selectFile(r.fileName);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // Back to no parent: the dialog does not go with the window it was shown
    // over.
    dialog->setParent(nullptr, flags);
    return accepted ? dialog->selectedFiles().value(0) : QString();
}

class RealDialogs final : public UserDialogs
{
public:
    void message(QWidget *parent, const QString &text, Icon icon, const QString &title) override
    {
        QMessageBox box(toIcon(icon), title.isEmpty() ? programTitle() : title, text, QMessageBox::Ok, parent);
        box.exec();
    }

    void detailedMessage(QWidget *parent, const QString &text, const QString &details, Icon icon,
                         const QString &title) override
    {
        QMessageBox box(toIcon(icon), title.isEmpty() ? programTitle() : title, text, QMessageBox::Ok, parent);
        if (!details.isEmpty())
            box.setDetailedText(details);
        box.exec();
    }

    Answer question(QWidget *parent, const QString &text, bool withCancel, Icon icon, const QString &title) override
    {
        QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
        if (withCancel)
            buttons |= QMessageBox::Cancel;
        QMessageBox box(toIcon(icon), title.isEmpty() ? programTitle() : title, text, buttons, parent);
        switch (box.exec()) {
        case QMessageBox::Yes: return Yes;
        case QMessageBox::No: return No;
        default: return Cancel;
        }
    }

    bool confirm(QWidget *parent, const QString &text, Icon icon, const QString &title) override
    {
        QMessageBox box(toIcon(icon), title.isEmpty() ? programTitle() : title, text,
                        QMessageBox::Ok | QMessageBox::Cancel, parent);
        return box.exec() == QMessageBox::Ok;
    }

    QString openFile(QWidget *parent, const FileDialogRequest &r) override { return runFileDialog(parent, r, false); }

    QString saveFile(QWidget *parent, const FileDialogRequest &r) override { return runFileDialog(parent, r, true); }
};

UserDialogs *g_override = nullptr;

} // namespace

std::optional<qint32> UserDialogs::chooseColor(QWidget *parent, const QString &heading, qint32 initial,
                                               std::optional<qint32> transparent)
{
    return ColorSelector::pick(parent, heading, initial, transparent);
}

QString UserDialogs::chooseFileToOpen(QWidget *parent, const FileDialogRequest &request)
{
    return openFile(parent, inExistingFolder(request));
}

QString UserDialogs::chooseFileToSave(QWidget *parent, const FileDialogRequest &request)
{
    return saveFile(parent, inExistingFolder(request));
}

UserDialogs &UserDialogs::instance()
{
    static RealDialogs real;
    return g_override ? *g_override : real;
}

void UserDialogs::setInstance(UserDialogs *dialogs)
{
    g_override = dialogs;
}

bool UserDialogs::replaceAllowed(QWidget *parent, const QString &path)
{
    return !QFileInfo::exists(path)
        || question(parent,
                    Win1252::shownInMessage(QDir::toNativeSeparators(path))
                        + QStringLiteral(" already exists.\nDo you want to replace it?"),
                    false, WarningIcon)
        == Yes;
}
