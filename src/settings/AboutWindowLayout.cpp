/*
 * Builds the About window's controls from one table: a centred notice label, a canvas showing the
 * icon backdrop, and a bold centred title under the icon.
 */
#include "settings/AboutWindow.h"

using namespace platform;

const LayoutTable &aboutWindowLayout()
{
    // A function-local static, so the table is built on the first call and that same table is
    // returned from then on.
    static const LayoutTable table = {
        {.name = "StaticText1", .klass = "Label", .left = 29, .top = 165, .width = 246, .height = 13,
         .text = "\u00A9 Quillory Software. All rights reserved.", .fontName = "Geneva", .fontSize = 10,
         .values = "align=center;color=51,51,51"},
        {.name = "Canvas1", .klass = "Canvas", .left = 105, .top = 30, .width = 100, .height = 100,
         .backdrop = "appicon96"},
        {.name = "StaticText4", .klass = "Label", .left = 9, .top = 133, .width = 286, .height = 20,
         .text = "Quillory", .fontName = "Lucida Grande", .fontSize = 12, .bold = true,
         .values = "align=center;color=0,0,0"},
    };
    return table;
}
