/*
 * Returns the character map window's layout table, built on the first call and handed out by
 * reference after that. The page panel has three pages, and each page holds one canvas that shows
 * a backdrop picture and one bold, centred label. All three canvases share one rectangle, and so
 * do all three labels, so only the current page's pair can be seen. The three toggle buttons sit
 * above the panel. Only shiftbtn starts on, which agrees with the panel's value=0, the Shift page.
 */
#include "specimens/CharMapWindow.h"

using namespace platform;

const LayoutTable &charMapWindowLayout()
{
    // A function-local static, so the returned reference stays valid for the rest of the run. The
    // entries are not in page order: Canvas2 (page 1) comes after Canvas3 (page 2).
    static const LayoutTable table = {
        {.name = "PagePanel1", .klass = "PagePanel", .left = 15, .top = 38, .width = 680, .height = 259,
         .values = "pages=3;value=0"},
        {.name = "Canvas1", .klass = "Canvas", .parent = "PagePanel1", .left = 29, .top = 73, .width = 650,
         .height = 221, .values = "page=0", .backdrop = "shift650"},
        {.name = "Canvas3", .klass = "Canvas", .parent = "PagePanel1", .left = 29, .top = 73, .width = 650,
         .height = 221, .values = "page=2", .backdrop = "optionshift650"},
        {.name = "Label1", .klass = "Label", .parent = "PagePanel1", .left = 299, .top = 46, .width = 110,
         .height = 20, .text = "Shift", .bold = true, .values = "page=0;align=center;color=0,0,0"},
        {.name = "Label2", .klass = "Label", .parent = "PagePanel1", .left = 299, .top = 46, .width = 110,
         .height = 20, .text = "AltGr", .bold = true, .values = "page=1;align=center;color=0,0,0"},
        {.name = "Label3", .klass = "Label", .parent = "PagePanel1", .left = 299, .top = 46, .width = 110,
         .height = 20, .text = "AltGr + Shift", .bold = true, .values = "page=2;align=center;color=0,0,0"},
        {.name = "Canvas2", .klass = "Canvas", .parent = "PagePanel1", .left = 29, .top = 73, .width = 650,
         .height = 221, .values = "page=1", .backdrop = "option650"},
        {.name = "optbtn", .klass = "BevelButton", .left = 299, .top = 9, .width = 110, .height = 22,
         .text = "AltGr", .fontSize = 12, .values = "toggle=true;value=false;focus=false"},
        {.name = "shiftbtn", .klass = "BevelButton", .left = 182, .top = 9, .width = 110, .height = 22,
         .text = "Shift", .fontSize = 12, .values = "toggle=true;value=true;focus=false"},
        {.name = "optshiftbtn", .klass = "BevelButton", .left = 416, .top = 9, .width = 110, .height = 22,
         .text = "AltGr + Shift", .fontSize = 12, .values = "toggle=true;value=false;focus=false"},
    };
    return table;
}
