/*
 * Turns page stores into templates, and checks and installs templates. A template is a page store
 * whose first field, the page name, is replaced by the template signature, so
 * TemplateFromPageStore is the one conversion. WritePageTemplate feeds it a store file, while
 * SavePageAsTemplate first saves the page shown through SavePageStore and then reads that store
 * back from the working folder. IsTemplateHeader is the test that CheckTemplateFile and
 * UseTemplateAsNewPageSource apply before a template is used.
 */
#include "storage/pagetemplate.h"

#include "model/constants.h"
#include "model/files.h"
#include "model/sectionfiles.h"
#include "model/win1252.h"
#include "model/workfolder.h"
#include "storage/pagestorewriter.h"

#include <QDir>
#include <QFile>

#include <cerrno>

bool IsTemplateHeader(const QByteArray &bytes)
{
    // Input shorter than the header is rejected before any comparison; both parts are then matched
    // ignoring letter case.
    if (bytes.size() < TemplateHeaderSize)
        return false;
    static const QByteArray tail = QByteArrayLiteral("Template") + char(FieldTerminator);
    const QByteArray &prefix = Signatures::ProjectPrefix; // characters 1 to 26
    return qstrnicmp(bytes.constData(), prefix.constData(), prefix.size()) == 0
        && qstrnicmp(bytes.constData() + 29, tail.constData(), tail.size()) == 0;
}

bool CheckTemplateFile(const QString &path, QString *error)
{
    QFile f;
    QString why;
    if (!Files::openRegular(f, path, &why)) {
        if (error)
            *error = QStringLiteral("%1 could not be opened: %2")
                .arg(Win1252::shownInMessage(QDir::toNativeSeparators(path)), why);
        return false;
    }
    // Only the header bytes are read; a file shorter than that fails the header test and gets the
    // same not-valid message.
    if (!IsTemplateHeader(f.read(TemplateHeaderSize))) {
        if (error)
            *error = TemplateMessages::NotValid;
        return false;
    }
    return true;
}

std::optional<QByteArray> TemplateFromPageStore(const QByteArray &store)
{
    // The first BEL ends field 1; without one there is nothing to keep. Example: Home BEL Title
    // BEL ... becomes the template signature, a BEL, then Title BEL ... unchanged.
    const qsizetype end = store.indexOf(FieldTerminator);
    if (end < 0)
        return std::nullopt;
    QByteArray out;
    out.reserve(TemplateHeaderSize + store.size() - end - 1);
    out.append(Signatures::Template);
    out.append(FieldTerminator);
    out.append(QByteArrayView(store).sliced(end + 1));
    return out;
}

namespace {

// Writes the template of the page store `store` to `templatePath`.
bool writeTemplateOf(const QByteArray &store, const QString &templatePath, QString *error)
{
    const std::optional<QByteArray> bytes = TemplateFromPageStore(store);
    QString why;
    // A damaged store and a failed write both yield the same could-not-be-written message naming
    // the template path.
    if (!bytes)
        why = QStringLiteral("the page store is damaged.");
    else if (Files::writeAtomic(templatePath, *bytes, &why, Files::KeptFile))
        return true;
    if (error)
        *error = QStringLiteral("The template %1 could not be written: %2")
                     .arg(Win1252::shownInMessage(QDir::toNativeSeparators(templatePath)), why);
    return false;
}

} // namespace

bool WritePageTemplate(const QString &storePath, const QString &templatePath, QString *error)
{
    QByteArray store;
    QString why;
    if (!Files::readAll(storePath, &store, &why)) {
        // The page store is what failed: the message names it.
        if (error)
            *error = QStringLiteral("%1 could not be opened: %2")
                         .arg(Win1252::shownInMessage(QDir::toNativeSeparators(storePath)), why);
        return false;
    }
    return writeTemplateOf(store, templatePath, error);
}

bool SavePageAsTemplate(const Page &page, ProgramState &state, const QByteArray &pageShown, const QString &templatePath,
                        QString *error)
{
    if (pageShown.isEmpty()) {
        if (error)
            *error = QStringLiteral("No page is shown.");
        return false;
    }
    // SavePageStore writes only when state.pageToSave is set, so it is set for this call and
    // cleared afterwards whether or not the save worked.
    state.pageToSave = pageShown;
    const bool saved = SavePageStore(page, state, error);
    state.pageToSave.clear();
    if (!saved)
        return false;
    // templatePath stays set even when reading the store back or writing the template then fails.
    state.templatePath = templatePath;
    // The store just saved is read as every working file is: its own file,
    // nothing through a link in its place, a pipe not waited on.
    const QString storeFile = FileNames::pageStoreFile(pageShown);
    const WorkFileRead store = state.work.read(storeFile);
    if (store.status != WorkFileRead::Status::Read) {
        if (error) {
            WorkFileRead told = store;
            if (told.status == WorkFileRead::Status::Missing) // gone since it was saved
                told.error = qt_error_string(ENOENT);
            *error = QStringLiteral("The template %1 could not be written: %2")
                         .arg(Win1252::shownInMessage(QDir::toNativeSeparators(templatePath)),
                              state.work.readFailure(storeFile, told));
        }
        return false;
    }
    // The template is built from the bytes read back from the working folder, not from a freshly
    // composed store.
    return writeTemplateOf(store.bytes, templatePath, error);
}

// Fixed file names directly in the work root, joined with a forward slash.
QString NewPageSourcePath(const QString &workRoot) { return workRoot + QStringLiteral("/blank1.tem"); }
QString BlankPageStorePath(const QString &workRoot) { return workRoot + QStringLiteral("/blank1.dat"); }

bool UseTemplateAsNewPageSource(const QString &templatePath, const QString &newPageSource, QString *error)
{
    QByteArray bytes;
    QString why;
    if (!Files::readAll(templatePath, &bytes, &why)) {
        if (error)
            *error = QStringLiteral("%1 could not be opened: %2")
                .arg(Win1252::shownInMessage(QDir::toNativeSeparators(templatePath)), why);
        return false;
    }
    if (!IsTemplateHeader(bytes)) {
        if (error)
            *error = TemplateMessages::NotValid;
        return false;
    }
    // The template is copied byte for byte, header included; it is not turned back into a page
    // store.
    if (!Files::writeAtomic(newPageSource, bytes, &why, Files::KeptFile)) {
        if (error)
            *error = QStringLiteral("%1 could not be written: %2")
                .arg(Win1252::shownInMessage(QDir::toNativeSeparators(newPageSource)), why);
        return false;
    }
    return true;
}
