#pragma once

#include "model/sectionslot.h"

#include <QString>

// The preset a shop item loaded from a page store or pasted from the section
// clipboard gets before its layout: the shop-item caption and the row geometry
// of a full-width or half box. Returns the file name of the stock picture the
// section shows ("litem.gif" or "sitem.gif").
QString ApplyShopItemPreset(SectionSlot &slot);
