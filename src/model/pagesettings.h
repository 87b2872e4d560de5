#pragma once

#include "model/htmlcolor.h"

#include <QByteArray>

// The settings of the page shown, in the order the page store holds them.
// The page name itself is the program's LoadedPageName.
struct PageSettings
{
    QByteArray pageTitle;
    QByteArray pageDescription;
    QByteArray metaNames;
    QByteArray mailSubject;
    qint16 showQtyBox = 0;
    QByteArray backgroundImage; // file name in the images folder
    qint32 backgroundColor = Colors::White;
    qint32 linkColor = Colors::Blue;
    qint32 visitedLinkColor = Colors::Purple;
    QByteArray currency = QByteArray(1, char(0xA3)); // the pound sign
    QByteArray pageWidth;
    QByteArray responseEmail;
    QByteArray scriptPath;

    bool operator==(const PageSettings &) const = default;
};
