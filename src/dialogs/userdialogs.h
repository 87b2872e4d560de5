#pragma once

#include <QString>
#include <optional>

class QWidget;

// What a file dialog is asked for: title, filter ("Quillmarket Files (*.qmp)"),
// start folder and proposed file name, and whether to confirm an overwrite.
struct FileDialogRequest
{
    QString title;
    QString filter;
    QString startFolder;
    QString fileName;
    bool confirmOverwrite = false;
};

// The message boxes, file dialogs and the colour selector of the program, behind
// one object so tests can replace them with doubles (setInstance). Boxes without a title of their own
// carry the title "Quillmarket". A cancelled file dialog returns an empty path.
// The program asks for files through chooseFileToOpen and chooseFileToSave,
// which decide where the dialog opens before the dialogs in use see it.
class UserDialogs
{
public:
    enum Answer { Yes, No, Cancel, Ok };
    enum Icon { NoIcon, InformationIcon, WarningIcon, QuestionIcon, CriticalIcon };

    virtual ~UserDialogs() = default;

    // A message with only an OK button.
    virtual void message(QWidget *parent, const QString &text, Icon icon = NoIcon,
                         const QString &title = QString()) = 0;
    // A message with only an OK button and `details` (when not empty) behind
    // the box's details button, for a list too long for the box itself.
    // Doubles that do not override it are shown the text alone.
    virtual void detailedMessage(QWidget *parent, const QString &text, const QString &details, Icon icon = NoIcon,
                                 const QString &title = QString())
    {
        (void)details;
        message(parent, text, icon, title);
    }
    // A question with Yes, No and (when withCancel) Cancel.
    virtual Answer question(QWidget *parent, const QString &text, bool withCancel = true,
                            Icon icon = QuestionIcon, const QString &title = QString()) = 0;
    // A question with OK and Cancel; true for OK. Doubles that do not override it
    // answer through question(): Yes counts as OK.
    virtual bool confirm(QWidget *parent, const QString &text, Icon icon = WarningIcon,
                         const QString &title = QString())
    {
        return question(parent, text, false, icon, title) == Yes;
    }
    // The file dialog asked for by `request`, opening in the nearest folder
    // of its start folder that exists (Places::dialogFolder: the home folder
    // when it names none, never the process's current folder) with the
    // proposed name in it: the path chosen, empty when cancelled.
    QString chooseFileToOpen(QWidget *parent, const FileDialogRequest &request);
    QString chooseFileToSave(QWidget *parent, const FileDialogRequest &request);
    // Whether the file chosen in a save dialog at `path` may be written: true
    // when there is none, else what the user answers to the program's own
    // question, which names the file through the message writer (a file
    // dialog's own question would show it raw). The request that chose it
    // leaves confirmOverwrite off.
    bool replaceAllowed(QWidget *parent, const QString &path);
    // The colour selector under `heading`, starting at `initial` and offering
    // "Transparent" for `transparent` when given: the colour chosen, nothing
    // when cancelled. Doubles that do not override it show the real selector.
    virtual std::optional<qint32> chooseColor(QWidget *parent, const QString &heading, qint32 initial,
                                              std::optional<qint32> transparent = std::nullopt);

    // The dialogs in use: the real ones unless a test has put its double in place.
    static UserDialogs &instance();
    // Tests: install a double (nullptr puts the real dialogs back). Not owned.
    static void setInstance(UserDialogs *dialogs);

    static QString programTitle() { return QStringLiteral("Quillmarket"); }

protected:
    // The file dialogs themselves, given a request whose start folder exists.
    virtual QString openFile(QWidget *parent, const FileDialogRequest &request) = 0;
    virtual QString saveFile(QWidget *parent, const FileDialogRequest &request) = 0;
};
