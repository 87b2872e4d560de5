#pragma once

#include <QString>

// The program's own settings (QSettings): the web addresses the program opens
// or links to and the user's account at the hosted form script. Every value
// has a neutral default.
namespace ProgramSettings {

QString makerName();          // shown in the about box
QString makerAddress();       // "web/makerAddress"
QString productPageAddress(); // "web/productPageAddress"
QString updateHost();         // "web/updateHost": a host name, nothing else
QString hostedAccountName();  // "HostedAccountName", trimmed

void setHostedAccountName(const QString &name);

} // namespace ProgramSettings
