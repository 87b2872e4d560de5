#pragma once

#include "model/constants.h"
#include "model/workfolder.h"

#include <QByteArray>
#include <QHash>
#include <QString>

// A paragraph text an editor could not write to its file in the working
// folder: what the file is to hold, and the label caption it was typed as.
// It stands in for the file only while the label still shows that caption
// (a later change of the paragraph by other means makes it void).
struct UnwrittenParagraph
{
    int slot = 0;
    int paragraph = 0;
    QByteArray fileText;
    QByteArray caption;
};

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

    WorkFolder work; // WorkRoot and WorkName
    // While an output run goes through the pages, the section files and
    // pictures of the pages it loads are held here instead of the working
    // folder (nobody can look at the folder before the run ends, and its last
    // page switch, back to the page shown, writes that page's files as usual).
    // The page loads, the layout, the page store and the page writer use
    // them when set.
    WorkFiles *filesInMemory = nullptr;
    // The paragraph files of the page shown whose last write failed, by file
    // name: a save writes them again first and composes the page store from
    // these texts where the files still lag behind. Emptied whenever the
    // working folder's section files are replaced (a page load, Open, New).
    QHash<QString, UnwrittenParagraph> unwrittenParagraphs;
};
