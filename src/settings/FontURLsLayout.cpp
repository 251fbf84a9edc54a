/*
 * Lays out the Font Links window: the site list on the right with the Add a Site, Remove and Close
 * buttons below it, and the icon canvas above a hint label in the left column.
 */
#include "settings/FontURLs.h"

using namespace platform;

const LayoutTable &fontURLsLayout()
{
    // Remove starts disabled because no row is selected when the list opens; ListBox1_Change
    // enables it only while a row is selected, through listIndex() >= 0.
    static const LayoutTable table = {
        {.name = "ListBox1", .klass = "Listbox", .left = 232, .top = 20, .width = 341, .height = 230,
         .fontName = "Verdana", .fontSize = 12, .values = "columns=1;heading=true;selection=single"},
        {.name = "PushButton1", .klass = "PushButton", .left = 232, .top = 262, .width = 92, .height = 20,
         .text = "Add a Site", .fontName = "Verdana", .fontSize = 12},
        {.name = "StaticText1", .klass = "Label", .left = 25, .top = 182, .width = 178, .height = 43,
         .text = "Double click on a font site name to go to the site.", .fontName = "Verdana", .fontSize = 12,
         .values = "align=center;multiline;color=0,0,0"},
        {.name = "PushButton2", .klass = "PushButton", .left = 336, .top = 262, .width = 92, .height = 20,
         .enabled = false, .text = "Remove", .fontName = "Verdana", .fontSize = 12},
        {.name = "Canvas1", .klass = "Canvas", .left = 60, .top = 59, .width = 96, .height = 111,
         .backdrop = "appicon96"},
        {.name = "PushButton3", .klass = "PushButton", .left = 486, .top = 261, .width = 80, .height = 20,
         .text = "Close", .fontName = "System"},
    };
    return table;
}
