#pragma once

#include <QByteArray>

// Program-wide codes and the geometry of the section slots (twips).
namespace Slots {
constexpr int Count = 102;          // slots 0..101
constexpr int MaxStored = 100;      // slots 0..99 are saved and written out
constexpr int ParkingSlot = 100;    // the idle editor is parked on this slot
constexpr int NoSection = -1;
constexpr int PageBackground = -3;
constexpr int NoNewSection = -3;
} // namespace Slots

namespace Geometry {
constexpr float FullBoxWidth = 9240;
constexpr float HalfBoxWidth = 4620;
constexpr float RowGap = 50;
constexpr float ImageTop = 390;
constexpr float FixedBoxHeight = 1120;
constexpr float InitialWindowHeight = 19005;
constexpr int TwipsPerPixel = 15;
} // namespace Geometry

enum BusyState : qint16 {
    Idle = 0,
    Busy = 1,
    PageDeleted = 46,
    InsertingLeft = 47,
    OutputCancelled = 53,
};

enum TimerRequest : qint16 {
    NoRequest = 0,
    RedrawAll = 1,
    RenamePending = 2,
    SavePage = 4,
    OutputRunning = 5,
    OutputDone = 6,
};

enum Modified : qint16 {
    NotModified = 0,
    UnsavedChanges = 1,
    JustOpened = 2,
};

enum PastePending : qint16 {
    NoPaste = 0,
    PasteRequested = 1,
};

// ActiveControlHeight value that makes the next layout re-flow.
constexpr qint16 ForceReflow = 0;
// ActiveControlHeight recorded while no control has the focus (no control is
// this high, so the focus coming back is a change of height).
constexpr qint16 NoFocusHeight = -1;

namespace Marks {
inline const QByteArray ShopItemCaption = QByteArrayLiteral(" Section Options ");
inline const QByteArray NormalCaption = QByteArrayLiteral("Section Options");
inline const QByteArray HtmlMarker = QByteArrayLiteral("<!--html-->");
inline const QByteArray CartImageName = QByteArrayLiteral("Display_Shopping_Cart.gif");
} // namespace Marks

namespace Signatures {
inline const QByteArray Project = QByteArrayLiteral("Ember-Fen Quill Market V1.24");
inline const QByteArray ProjectPrefix = QByteArrayLiteral("Ember-Fen Quill Market V1.");
inline const QByteArray Template = QByteArrayLiteral("Ember-Fen Quill Market V1.24 Template");
} // namespace Signatures

constexpr char FieldTerminator = 7;
inline const QByteArray ProgramVersion = QByteArrayLiteral("1.2.4");
