/*
 * Returns the deletion question's controls as one static table, built on the first call and then
 * shared by every caller. Each control is placed by left, top, width and height. OK sits to the
 * right of Cancel (229 against 152) and is marked default.
 */
#include "groups/DeleteWarning.h"

using namespace platform;

const LayoutTable &deleteWarningLayout()
{
    static const LayoutTable table = {
        {.name = "Canvas1", .klass = "Canvas", .left = 12, .top = 11, .width = 68, .height = 73,
         .backdrop = "appicon64"},
        {.name = "PushButton1", .klass = "PushButton", .left = 229, .top = 62, .width = 60, .height = 20,
         .text = "OK", .fontName = "Geneva", .fontSize = 10, .values = "default=true"},
        {.name = "PushButton2", .klass = "PushButton", .left = 152, .top = 62, .width = 60, .height = 20,
         .text = "Cancel", .fontName = "Geneva", .fontSize = 10},
        {.name = "StaticText1", .klass = "Label", .left = 87, .top = 24, .width = 213, .height = 35,
         .fontName = "Geneva", .fontSize = 12, .values = "align=left;color=0,0,0;multiline=true"},
    };
    return table;
}
