#include "specimens/ProgressWindow.h"

using namespace platform;

// The family's name and the count are given room for long names and "20000 of 20000" at the
// desktop's fonts (the sheet is 340 wide for them).
const LayoutTable &progressWindowLayout()
{
    static const LayoutTable table = {
        {.name = "ProgressBar1", .klass = "ProgressBar", .left = 95, .top = 57, .width = 187, .height = 12,
         .values = "maximum=100;value=0"},
        {.name = "StaticText1", .klass = "Label", .left = 96, .top = 33, .width = 236, .height = 20,
         .text = "Label:", .fontName = "System", .fontSize = 12},
        {.name = "StaticText2", .klass = "Label", .left = 34, .top = 81, .width = 186, .height = 20,
         .text = "Press Esc or Ctrl+. to abort.", .fontName = "System", .fontSize = 10},
        {.name = "StaticText3", .klass = "Label", .left = 222, .top = 81, .width = 110, .height = 20,
         .text = "0 of 0", .fontName = "System", .fontSize = 12},
        {.name = "StaticText4", .klass = "Label", .left = 96, .top = 12, .width = 139, .height = 20,
         .text = "Building WYSIWYG list...", .fontName = "System", .fontSize = 12},
        {.name = "Canvas1", .klass = "Canvas", .left = 13, .top = 12, .width = 71, .height = 63,
         .backdrop = "appicon64"},
    };
    return table;
}
