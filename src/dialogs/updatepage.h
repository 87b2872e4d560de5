#pragma once

#include <QByteArray>
#include <QString>

// The update page "getupdate.html" in the work root: a link to the maker's
// update script carrying the user's hosted account name.
namespace UpdatePage {

inline const QString FileName = QStringLiteral("getupdate.html");

// "https://" + host + "/cgi-bin/form/getupdate124.pl?qmuname=" + the account
// name without its outer blanks, percent-encoded (UTF-8).
QByteArray updateAddress(const QString &updateHost, const QString &accountName);

// The whole page linking to updateAddress.
QByteArray html(const QByteArray &updateAddress);

// Writes the page into the work root; returns its path, or an empty text with
// *error when it cannot be written.
QString write(const QString &workRoot, const QByteArray &page, QString *error = nullptr);

} // namespace UpdatePage
