#pragma once

#include <QDialog>

#include <optional>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

// The output folder dialog (objectName "outloc", caption "Output Folder"): a
// folder tree of the whole file system (Dir1) with a list of places to jump to
// (Drive1: the home folder, the root "/" and mounted media), and the folder
// path (Text1), which follows the tree and can be typed into to name a new
// folder one level below the folder selected. It opens at LastFolder, which it
// shares with the image browser, and sets it when a folder is accepted.
class OutputFolderDialog : public QDialog
{
    Q_OBJECT
public:
    OutputFolderDialog(QString &lastFolder, const QString &workFolder, QWidget *parent = nullptr);
    ~OutputFolderDialog() override;

    // Shows the dialog modally; the accepted folder, or nullopt for Cancel.
    std::optional<QString> choose();
    // The folder accepted by OK (set before the dialog closes).
    const std::optional<QString> &chosenFolder() const { return m_chosen; }

    // The folder selected in the tree (the root of the typed text).
    QString treeFolder() const;
    // Selects a folder in the tree; false when it cannot be shown.
    bool setTreeFolder(const QString &folder);
    QString typedText() const;
    // The places of Drive1, and choosing one as the user does.
    QStringList places() const;
    void choosePlace(int index);

    void done(int result) override;

private:
    void Text1_Change();
    void Dir1_Change();
    void Drive1_Change(int index);
    void okbut_Click();

    QString &m_lastFolder;
    QString m_workFolder;
    std::optional<QString> m_chosen;
    int m_lastDrive = 0;

    QLineEdit *m_text = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QTreeView *m_tree = nullptr;
    QComboBox *m_drives = nullptr;
    QLabel *m_icon = nullptr;
    QFileSystemModel *m_model = nullptr;
};
