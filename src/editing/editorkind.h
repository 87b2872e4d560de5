#pragma once

#include <QString>

// The five in-place editors of the design window: three multi-line text boxes,
// one per text alignment, and the two drop-down lists of an input field.
enum class EditorKind {
    None,    // no editor opened yet
    St,      // text aligned left
    Strit,   // text aligned right
    Stcen,   // text centred
    Intypes, // field kind of an input field (paragraph 1)
    Booly,   // required flag of an input field (paragraph 3)
};

namespace EditorKinds {
constexpr int Count = 6;
inline bool isTextEditor(EditorKind kind)
{
    return kind == EditorKind::St || kind == EditorKind::Strit || kind == EditorKind::Stcen;
}
inline bool isList(EditorKind kind) { return kind == EditorKind::Intypes || kind == EditorKind::Booly; }
// The widget's objectName ("st", "strit", "stcen", "intypes", "booly"; "" for None).
QString objectName(EditorKind kind);
} // namespace EditorKinds
