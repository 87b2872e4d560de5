#pragma once

#include "model/constants.h"
#include "model/workfolder.h"

#include <QByteArray>
#include <QString>

// The program-wide state every part of the designer shares.
struct ProgramState
{
    qint16 currentSection = 0;
    qint16 currentParagraph = 0;
    qint16 activeControlHeight = 0;
    qint16 busyState = Idle;
    qint16 timerRequest = NoRequest;
    qint16 modified = NotModified;
    QString templatePath;
    QString lastFolder;
    QByteArray pageToSave;
    QByteArray loadedPageName;
    QString savePath;
    QString outputFolder;
    qint16 newSectionIndex = 0;
    qint16 pastePending = NoPaste;
    qint16 openedFromCommandLine = 0;
    qint16 saveAsFlag = 0;
    qint16 outputSingleFlag = 0;
    QByteArray requiredFieldList;
    QByteArray sortFieldList;
    qint16 duplicateCodesFound = 0;
    QByteArray duplicateCodePages;

    // WorkRoot and WorkName; it also keeps what the section files could not
    // take of what the user typed (see WorkFolder::writeFile).
    WorkFolder work;
    // While an output run goes through the pages, the section files and
    // pictures of the pages it loads are held here instead of the working
    // folder (nobody can look at the folder before the run ends, and its last
    // page switch, back to the page shown, writes that page's files as usual).
    // The page loads, the layout, the page store and the page writer use
    // them when set.
    WorkFiles *filesInMemory = nullptr;
};
