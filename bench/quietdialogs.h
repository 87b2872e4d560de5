#pragma once

// Message boxes for the benchmarks that run the designer's window: they note
// every message, answer No to a question (no preview after an output run)
// and choose no file.

#include "dialogs/userdialogs.h"

#include <QStringList>

class QuietDialogs : public UserDialogs
{
public:
    QStringList messages;
    void message(QWidget *, const QString &text, Icon, const QString &) override { messages << text; }
    Answer question(QWidget *, const QString &, bool, Icon, const QString &) override { return No; }
    bool confirm(QWidget *, const QString &, Icon, const QString &) override { return true; }
    QString openFile(QWidget *, const FileDialogRequest &) override { return QString(); }
    QString saveFile(QWidget *, const FileDialogRequest &) override { return QString(); }
};
