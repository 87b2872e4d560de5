#pragma once

#include "model/page.h"
#include "model/programstate.h"

#include <QByteArray>
#include <QString>
#include <optional>

// Page templates (".qtp"): a page store whose first field (the page name) is
// replaced by the signature "Ember-Fen Quill Market V1.24 Template".

namespace TemplateMessages {
inline const QString NotValid = QStringLiteral("Not A Valid Quill Market Template File");
} // namespace TemplateMessages

constexpr int TemplateHeaderSize = 38; // the signature and its BEL

// The header check of a template: at least 38 bytes, characters 1 to 26 equal
// to "Ember-Fen Quill Market V1." and characters 30 to 38 to "Template" and a
// BEL, letter case ignored; characters 27 to 29 are not looked at.
bool IsTemplateHeader(const QByteArray &bytes);
// The same for the first 38 bytes of a file. False, with a message, when the
// file cannot be read or is refused (TemplateMessages::NotValid).
bool CheckTemplateFile(const QString &path, QString *error = nullptr);

// The template of a page store: the signature and a BEL, then the store from
// its second field on. Nothing when the store holds no BEL (a damaged store).
std::optional<QByteArray> TemplateFromPageStore(const QByteArray &store);

// Writes the template of the page store at `storePath` to `templatePath`,
// atomically (an existing template is replaced whole or not at all).
bool WritePageTemplate(const QString &storePath, const QString &templatePath, QString *error = nullptr);

// The Save Page As Template command's work once the caller has chosen the file:
// saves the page shown (`pageShown`, the page list's text) to its page store,
// sets state.templatePath to `templatePath` and writes the template from that
// store. Modified, SavePath and the project file are not touched.
bool SavePageAsTemplate(const Page &page, ProgramState &state, const QByteArray &pageShown, const QString &templatePath,
                        QString *error = nullptr);

// The new-page source "blank1.tem" and the installed blank page store "blank1.dat" of a work root.
QString NewPageSourcePath(const QString &workRoot);
QString BlankPageStorePath(const QString &workRoot);

// "Create From Template": makes the template at `templatePath` the new-page
// source. A file refused by the header check gives TemplateMessages::NotValid
// and leaves the previous new-page source as it was.
bool UseTemplateAsNewPageSource(const QString &templatePath, const QString &newPageSource, QString *error = nullptr);
