#pragma once

#include "sectionoptions/linkmanagermodel.h"

#include <QDialog>
#include <QSet>

class AppWindow;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// The link manager (objectName "linkman", caption "Quill Market Link
// Manager"): the text links, image link, alternate text and section name of
// the section state().currentSection, written to the section's link files as
// they change. Closing it (Close, Enter or the close box) adds a link still
// being typed and marks the site changed; it has no Cancel, so Esc does not
// close it. Each command tells in one message what it could not save, and
// closing does not tell again what the user has heard of.
class LinkManagerDialog : public QDialog
{
    Q_OBJECT
public:
    explicit LinkManagerDialog(AppWindow *window);

    LinkManagerModel &model() { return m_model; }
    // The section image's name; without one the image link is disabled.
    void setImageName(const QByteArray &name, bool imageLinkEnabled);
    // The text to link.
    void setLinkText(const QByteArray &text);

    void add();      // "Add"
    void remove();   // "Remove"
    void edit();     // "Edit"
    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showModel();
    // One message for what a command could not save. A text the working
    // folder keeps for the next save is told once, until its file is written
    // again; a change that did not happen is told at each button that asks
    // for it (`asked`), and not again by closing.
    void tell(const LinkManagerModel::Failures &failures, bool asked);
    void readFields();
    QByteArray selectedEntry() const;

    AppWindow *m_window;
    LinkManagerModel m_model;
    bool m_syncing = false;
    bool m_closed = false;
    bool m_linksUnread = false; // the link file could not be read: no link is added or removed
    QSet<QString> m_told; // files whose failure the user has been told
    QLineEdit *m_sectionName = nullptr;
    QLineEdit *m_linkText = nullptr;
    QLineEdit *m_linkAddress = nullptr;
    QComboBox *m_linkTarget = nullptr;
    QListWidget *m_list = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_remove = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_close = nullptr;
    QLineEdit *m_imageName = nullptr;
    QLineEdit *m_imageAddress = nullptr;
    QComboBox *m_imageTarget = nullptr;
    QLineEdit *m_altText = nullptr;
};
