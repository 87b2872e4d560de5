#include "dialogs/userdialogs.h"

#include "colorselector/colorselector.h"
#include "platform/places.h"

#include "model/win1252.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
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

// Where a file dialog opens: the request's folder with the proposed name in
// it.
QString startPath(const FileDialogRequest &r)
{
    const QString &folder = r.startFolder;
    if (r.fileName.isEmpty())
        return folder;
    return folder.endsWith(QLatin1Char('/')) ? folder + r.fileName : folder + QLatin1Char('/') + r.fileName;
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

    QString openFile(QWidget *parent, const FileDialogRequest &r) override
    {
        return QFileDialog::getOpenFileName(parent, r.title, startPath(r), r.filter);
    }

    QString saveFile(QWidget *parent, const FileDialogRequest &r) override
    {
        const QString start = startPath(r);
        QFileDialog::Options options;
        if (!r.confirmOverwrite)
            options |= QFileDialog::DontConfirmOverwrite;
        return QFileDialog::getSaveFileName(parent, r.title, start, r.filter, nullptr, options);
    }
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
