/*
 * Sets up each design test with a temporary work root holding copies of the stock pictures from
 * the source tree, a created working folder, an empty page and the fake measurer. The layout
 * helpers set the state's current section and run the layout engine with hooks whose focus height
 * reads the mutable focus member, so a test can change focus before calling layout. The remaining
 * helpers reshape page slots and name the files a layout is expected to produce.
 */
#pragma once

// Shared set-up of the design tests: a work root holding the stock pictures,
// a working folder, a page, the fake measurer and a focus that tests can move.

#include "support/faketextmeasurer.h"
#include "design/layoutengine.h"
#include "model/page.h"
#include "model/programstate.h"
#include "model/stockpictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

struct LayoutFixture
{
    QTemporaryDir root;
    ProgramState state;
    Page page;
    FakeTextMeasurer measurer;
    std::optional<float> focus = 315.0f;
    LayoutCounters counters;
    LayoutHooks hooks;

    LayoutFixture()
    {
        const QDir data(QStringLiteral(QM_SOURCE_DIR "/resources/data"));
        for (const StockPicture &p : StockPictures::All)
            QFile::copy(data.filePath(QString::fromLatin1(p.fileName)), QDir(root.path()).filePath(QString::fromLatin1(p.fileName)));
        state.work = WorkFolder(root.path(), QStringLiteral("untitled.1234"));
        state.work.create();
        state.activeControlHeight = 315;
        // The lambda captures this, so each call reads the focus of this fixture object at that
        // moment.
        hooks.focusHeight = [this] { return focus; };
        hooks.counters = &counters;
    }

    void layout(int slot)
    {
        state.currentSection = qint16(slot);
        LayoutSections(page, state, measurer, hooks);
    }
    void forceLayout(int slot)
    {
        // The value stays in state after the call, so later layout() calls also see ForceReflow
        // instead of the 315 set in the constructor.
        state.activeControlHeight = ForceReflow;
        layout(slot);
    }
    void layoutWholePage() { LayoutWholePage(page, state, measurer, hooks); }

    // Puts slots 0..count-1 in use as full-width boxes stacked from the top.
    void useSlots(int count)
    {
        for (int i = 0; i < count; ++i)
            page.slot(i).boxVisible = true;
    }
    void makeHalf(int slot, bool right)
    {
        page.slot(slot).boxWidth = Geometry::HalfBoxWidth;
        page.slot(slot).boxLeft = right ? Geometry::HalfBoxWidth : 0;
    }
    void makeShopItem(int slot) { page.slot(slot).button.caption = Marks::ShopItemCaption; }
    void makeInputField(int slot, const QByteArray &keyword) { page.slot(slot).paragraph(1).caption = keyword; }

    QString paragraphFile(int slot, int paragraph) const
    {
        // Slot and paragraph numbers are joined with no separator: slot 1, paragraph 2 gives
        // 12.tmp.
        return state.work.filePath(QString::number(slot) + QString::number(paragraph) + QStringLiteral(".tmp"));
    }
    QString pictureName(int slot) const { return QFileInfo(page.slot(slot).image.picturePath).fileName(); }
};
