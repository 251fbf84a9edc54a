/*
 * Places the add-site dialog: a label above each text field, and Cancel to the left of OK on the
 * bottom row. OK is also marked as the default here, as pressOnReturn does.
 */
#include "settings/NewURLwindow.h"

using namespace platform;

const LayoutTable &newURLwindowLayout()
{
    // Both fields start 20 from the left and are 344 wide, so they end 21 short of the 385-wide
    // content set in the constructor.
    static const LayoutTable table = {
        {.name = "StaticText1", .klass = "Label", .left = 20, .top = 12, .width = 100, .height = 20,
         .text = "Font Site Name:", .fontName = "Verdana", .fontSize = 12, .values = "align=left;color=0,0,0"},
        {.name = "EditField1", .klass = "TextField", .left = 20, .top = 31, .width = 344, .height = 22,
         .fontName = "Verdana", .fontSize = 12},
        {.name = "StaticText2", .klass = "Label", .left = 20, .top = 65, .width = 100, .height = 20,
         .text = "URL:", .fontName = "Verdana", .fontSize = 12, .values = "align=left;color=0,0,0"},
        {.name = "EditField2", .klass = "TextField", .left = 20, .top = 84, .width = 344, .height = 22,
         .fontName = "Verdana", .fontSize = 12},
        {.name = "PushButton1", .klass = "PushButton", .left = 284, .top = 113, .width = 69, .height = 20,
         .text = "OK", .fontName = "Verdana", .fontSize = 12, .values = "default=true"},
        {.name = "PushButton2", .klass = "PushButton", .left = 203, .top = 113, .width = 69, .height = 20,
         .text = "Cancel", .fontName = "Verdana", .fontSize = 12},
    };
    return table;
}
