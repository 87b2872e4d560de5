#pragma once

#include "dialogs/userdialogs.h"

#include <QList>
#include <QStringList>

// A stand-in for the program's message boxes and file dialogs: it notes every
// text and gives the answers queued by the test (Yes when none is queued).
class RecordingDialogs : public UserDialogs
{
public:
    RecordingDialogs() { UserDialogs::setInstance(this); }
    ~RecordingDialogs() override { UserDialogs::setInstance(nullptr); }

    QStringList messages;
    // Messages that start with one of these go to `ignored` instead (page
    // load warnings about fonts this machine lacks, for instance).
    QStringList ignorePrefixes;
    QStringList ignored;
    QStringList questions;
    QList<Answer> answers;
    QString fileToOpen;

    void message(QWidget *, const QString &text, Icon, const QString &) override
    {
        for (const QString &prefix : ignorePrefixes) {
            if (text.startsWith(prefix)) {
                ignored << text;
                return;
            }
        }
        messages << text;
    }
    Answer question(QWidget *, const QString &text, bool, Icon, const QString &) override
    {
        questions << text;
        return answers.isEmpty() ? Yes : answers.takeFirst();
    }
    QString openFile(QWidget *, const FileDialogRequest &) override { return fileToOpen; }
    QString saveFile(QWidget *, const FileDialogRequest &) override { return QString(); }
};
