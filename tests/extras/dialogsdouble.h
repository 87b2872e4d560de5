/*
 * Test double for UserDialogs that installs itself as the UserDialogs instance for its lifetime.
 * It records the text of every message and question and answers every question Yes. Each file
 * dialog request is logged and answered with the next path in files.
 */
#pragma once

#include "dialogs/userdialogs.h"

#include <QStringList>

// Records every message and answers file dialogs from a queue.
class DialogsDouble : public UserDialogs
{
public:
    // Declare it before any window that shows dialogs, so it is destroyed after them and the
    // instance is cleared only once nothing uses it.
    DialogsDouble() { UserDialogs::setInstance(this); }
    ~DialogsDouble() override { UserDialogs::setInstance(nullptr); }

    QStringList messages;
    QList<Icon> icons;
    QList<FileDialogRequest> requests;
    QStringList files; // answers of the file dialogs, in order ("" cancels)

    void message(QWidget *, const QString &text, Icon icon, const QString &) override
    {
        messages << text;
        icons << icon;
    }
    Answer question(QWidget *, const QString &text, bool, Icon, const QString &) override
    {
        messages << text;
        return Yes;
    }
    QString openFile(QWidget *, const FileDialogRequest &r) override { return answer(r); }
    QString saveFile(QWidget *, const FileDialogRequest &r) override { return answer(r); }

private:
    QString answer(const FileDialogRequest &r)
    {
        requests << r;
        // An empty queue answers with an empty string, the same as a queued "" that cancels.
        return files.isEmpty() ? QString() : files.takeFirst();
    }
};
