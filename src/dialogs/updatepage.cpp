/*
 * Builds the update page as raw bytes. updateAddress forms the script address from the host and
 * the trimmed, percent-encoded account name. html wraps a given address in a fixed table layout
 * with a download image and two outside site links; it inserts the address as given, so callers
 * pass it updateAddress's result. write stores the finished page in the work root under FileName
 * and returns its path.
 */
#include "dialogs/updatepage.h"

#include "model/files.h"

#include <QDir>
#include <QUrl>

namespace UpdatePage {

namespace {
// Other sites the page links to (an anchor with an unquoted address and the
// address without its scheme as its text).
const QByteArray PaymentProviderHost = QByteArrayLiteral("www.payments.example.net");
const QByteArray ScriptArchiveHost = QByteArrayLiteral("www.scripts.example.org");

QByteArray siteLink(const QByteArray &hostAndPath)
{
    return "<a href=https://" + hostAndPath + ">" + hostAndPath + "</a>";
}
} // namespace

QByteArray updateAddress(const QString &updateHost, const QString &accountName)
{
    // The account name is trimmed and then percent-encoded, so " my shop " becomes
    // qmuname=my%20shop.
    return "https://" + updateHost.toUtf8() + "/cgi-bin/form/getupdate124.pl?qmuname="
        + QUrl::toPercentEncoding(accountName.trimmed());
}

QByteArray html(const QByteArray &address)
{
    QByteArray page;
    page += "<html><head></head><body bgcolor=#CCCCCC link=#000099 vlink=#000099 topmargin=0><center>"
            "<table width=598><table border=0 width=598 cellpadding=0 cellspacing=0><tr><td valign=top>"
            "<table border=0 cellpadding=3 cellspacing=0 align=top width=100%><tr><td>"
            "<font size=1 color=#000000><p align=left>&nbsp;</td></tr></table></td></tr></table>"
            "<table border=0 width=598 cellpadding=0 cellspacing=0><tr><td valign=top><center><a href=";
    // Only this href is quoted; toPercentEncoding encodes any double quote in the account name, so
    // the name cannot end the attribute early.
    page += '"' + address + '"';
    page += "><img src=DOWNLOAD.GIF width=97 height=20 border=0></a></center>"
            "<table border=0 cellpadding=3 cellspacing=0 align=top width=100%><tr><td>"
            "<font face=Arial size=2 color=#000000><p align=left><ul>You will need to download this small "
            "self extracting file if you want to use Quillmarket with merchant accounts e.g. Worldpay (";
    page += siteLink(PaymentProviderHost);
    page += ") or other scripts such as FormMail (";
    page += siteLink(ScriptArchiveHost + "/scripts/formmail.shtml");
    page += ").<p>Running this update will also make sure you have the most recent version of the program";
    page += "<p>When you have finished downloading, CLOSE QUILLMARKET and extract the file to<br>"
            "your Quillmarket program folder (usually C:\\Quillmarket).&nbsp;<br>&nbsp;<br>"
            "If you cancel now, you can choose to do this later by selecting 'Download Update'&nbsp;<br>"
            "from the 'Options' menu&nbsp;<br>&nbsp;<br>";
    // This last piece ends the list opened in the middle piece, then the cells, tables and
    // centering opened at the start.
    page += "</ul>&nbsp;</td></tr></table></td></tr></table><hr width=598></table></center></body></html>";
    return page;
}

QString write(const QString &workRoot, const QByteArray &page, QString *error)
{
    // The file name comes from FileName, the same name writeUpdatePage joins to the work root.
    const QString path = QDir(workRoot).filePath(FileName);
    // An empty path is the only sign of failure; the message, when error is given, comes from
    // Files::writeAtomic.
    if (!Files::writeAtomic(path, page, error))
        return QString();
    return path;
}

} // namespace UpdatePage
