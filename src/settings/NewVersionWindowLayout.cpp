/*
 * Places the update prompt: the larger application icon on the left, the message to its right, and
 * Download Later, then Download Now, along the bottom.
 */
#include "settings/NewVersionWindow.h"

using namespace platform;

const LayoutTable &newVersionWindowLayout()
{
    // The message label has no text in the table and is multiline within its 47-high box.
    static const LayoutTable table = {
        {.name = "StaticText1", .klass = "Label", .left = 150, .top = 33, .width = 286, .height = 47,
         .fontName = "Verdana", .fontSize = 12, .values = "align=left;multiline;color=0,0,0"},
        {.name = "PushButton1", .klass = "PushButton", .left = 292, .top = 105, .width = 140, .height = 20,
         .text = "Download Now", .fontName = "Verdana", .fontSize = 12, .values = "default=true"},
        {.name = "PushButton2", .klass = "PushButton", .left = 146, .top = 105, .width = 140, .height = 20,
         .text = "Download Later", .fontName = "Verdana", .fontSize = 12},
        {.name = "Canvas1", .klass = "Canvas", .left = 13, .top = 8, .width = 125, .height = 131,
         .backdrop = "appicon128"},
    };
    return table;
}
