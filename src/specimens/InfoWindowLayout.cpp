/*
 * The information window's controls as one table, which infoWindow's constructor applies and whose
 * names its accessors look up, so a name changed here must change there too. Captions stand
 * right-aligned in a column at left 20, 68 wide, and their values at left 100, 370 wide, about 24
 * apart downward. getInfo fills the two hidden fields first and copies them into kindtext and
 * versionText. The content is 503 by 277: OK at left 403, 80 wide, ends at 483, and at top 237, 20
 * high, ends at 257, each 20 short of the edge.
 */
#include "specimens/InfoWindow.h"

using namespace platform;

const LayoutTable &infoWindowLayout()
{
    // Built once, on the first call; later calls get the same table. versionText alone is
    // multiline and 44 high, room for a version that wraps, and the constructor aligns it to the
    // top left.
    static const LayoutTable table = {
        // Working storage above the top edge: the kind and the version between cutting and display.
        {.name = "TextField1", .klass = "TextField", .left = 355, .top = -40, .width = 336, .height = 22,
         .visible = false},
        {.name = "TextField2", .klass = "TextField", .left = -10, .top = -40, .width = 336, .height = 22,
         .visible = false},
        {.name = "StaticText1", .klass = "Label", .left = 20, .top = 30, .width = 68, .height = 20,
         .text = "Name:", .fontSize = 12, .values = "align=right"},
        {.name = "StaticText2", .klass = "Label", .left = 20, .top = 54, .width = 68, .height = 20,
         .text = "Kind:", .fontSize = 12, .values = "align=right"},
        {.name = "StaticText3", .klass = "Label", .left = 20, .top = 78, .width = 68, .height = 20,
         .text = "Size:", .fontSize = 12, .values = "align=right"},
        {.name = "StaticText4", .klass = "Label", .left = 20, .top = 102, .width = 68, .height = 20,
         .text = "Where:", .fontSize = 12, .values = "align=right"},
        {.name = "StaticText5", .klass = "Label", .left = 20, .top = 126, .width = 68, .height = 20,
         .text = "Created:", .fontSize = 12, .values = "align=right"},
        {.name = "StaticText6", .klass = "Label", .left = 20, .top = 150, .width = 68, .height = 20,
         .text = "Modified:", .fontSize = 12, .values = "align=right"},
        {.name = "nameText", .klass = "Label", .left = 100, .top = 29, .width = 370, .height = 20, .text = "untitled", .fontSize = 12},
        {.name = "kindtext", .klass = "Label", .left = 100, .top = 53, .width = 370, .height = 20, .text = "untitled", .fontSize = 12},
        {.name = "sizeText", .klass = "Label", .left = 100, .top = 77, .width = 370, .height = 20, .text = "untitled", .fontSize = 12},
        {.name = "whereText", .klass = "Label", .left = 100, .top = 101, .width = 370, .height = 20, .text = "untitled", .fontSize = 12},
        {.name = "createdText", .klass = "Label", .left = 100, .top = 125, .width = 370, .height = 20,
         .text = "untitled", .fontSize = 12},
        {.name = "modifiedText", .klass = "Label", .left = 100, .top = 150, .width = 370, .height = 20,
         .text = "untitled", .fontSize = 12},
        {.name = "versionText", .klass = "Label", .left = 100, .top = 175, .width = 370, .height = 44,
         .text = "untitled", .fontSize = 12, .values = "multiline=true"},
        {.name = "StaticText7", .klass = "Label", .left = 20, .top = 173, .width = 68, .height = 20,
         .text = "Version:", .fontSize = 12, .values = "align=right"},
        {.name = "PushButton1", .klass = "PushButton", .left = 403, .top = 237, .width = 80, .height = 20,
         .text = "OK", .values = "default=true"},
    };
    // A reference to the static table, valid until the program ends.
    return table;
}
