/*
 * Describes the search dialog's four controls by name, class, position, size, text and font,
 * placed within its 328 by 115 content area.
 */
#include "mainwindow/NewSearchWindow.h"

using namespace platform;

const LayoutTable &newSearchWindowLayout()
{
    // Built once on first call; the names must match the dialog's control lookups, and OK's
    // default and Cancel's cancel flags give Return and Escape their buttons.
    static const LayoutTable table = {
        {.name = "TextField1", .klass = "TextField", .left = 20, .top = 39, .width = 288, .height = 22,
         .fontName = "System", .values = "align=left;color=0,0,0"},
        {.name = "StaticText1", .klass = "Label", .left = 20, .top = 14, .width = 100, .height = 20,
         .text = "Font Name:", .fontName = "System", .values = "align=left;color=0,0,0"},
        {.name = "PushButton1", .klass = "PushButton", .left = 228, .top = 73, .width = 80, .height = 20,
         .text = "OK", .fontName = "System", .values = "default=true"},
        {.name = "PushButton2", .klass = "PushButton", .left = 136, .top = 73, .width = 80, .height = 20,
         .text = "Cancel", .fontName = "System", .values = "cancel=true"},
    };
    return table;
}
