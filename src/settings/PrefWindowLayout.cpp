/*
 * Describes the preferences window's fourteen controls as one table of entries, each giving a
 * control's name and class, its place and size in the window, and as it needs its text, font,
 * parent group, help tag, backdrop or a values string of further settings; the three controls
 * placed inside GroupBox1 name it as their parent.
 */
#include "settings/PrefWindow.h"

using namespace platform;

// Builds the table on the first call and answers the same object after that, so a reference the
// caller keeps stays valid for the rest of the program.
const LayoutTable &prefWindowLayout()
{
    // In the values strings, rows lists a pop-up's items separated by bars and index picks the
    // item shown first: PopupMenu2 offers sizes 24 to 72 in steps of 6 with 24 shown, and
    // PopupMenu3 shows its tenth item, 60. Labels whose text holds a line break are marked
    // multiline so they show on two lines.
    static const LayoutTable table = {
        {.name = "GroupBox1", .klass = "GroupBox", .left = 317, .top = 18, .width = 243, .height = 111,
         .text = "Filters", .fontName = "System", .bold = true},
        {.name = "CheckBox3", .klass = "CheckBox", .parent = "GroupBox1", .left = 325, .top = 42, .width = 224,
         .height = 20, .text = "Filter out bold and italic versions",
         .helpTag = "Just list regular fonts (not bold or italic versions)", .fontName = "Verdana", .fontSize = 12},
        {.name = "CheckBox4", .klass = "CheckBox", .parent = "GroupBox1", .left = 325, .top = 69, .width = 208,
         .height = 22, .text = "Filter out names with ", .fontName = "Verdana", .fontSize = 12},
        {.name = "Label1", .klass = "Label", .parent = "GroupBox1", .left = 345, .top = 85, .width = 153,
         .height = 28, .text = "non-english characters", .fontName = "Verdana", .fontSize = 12,
         .values = "align=left;color=0,0,0"},
        {.name = "PushButton1", .klass = "PushButton", .left = 489, .top = 197, .width = 60, .height = 20,
         .text = "OK", .fontName = "System", .fontSize = 12, .values = "default=true"},
        {.name = "Canvas1", .klass = "Canvas", .left = 35, .top = 29, .width = 77, .height = 76,
         .backdrop = "appicon64"},
        {.name = "StaticText2", .klass = "Label", .left = 115, .top = 22, .width = 150, .height = 32,
         .text = "Main Window\nDefault Text Size:", .fontName = "Lucida Grande", .fontSize = 12, .bold = true,
         .values = "multiline;color=0,0,0"},
        {.name = "CheckBox2", .klass = "CheckBox", .left = 329, .top = 151, .width = 220, .height = 20,
         .text = "Check for new version at launch", .fontName = "Verdana", .fontSize = 12},
        {.name = "StaticText5", .klass = "Label", .left = 115, .top = 66, .width = 119, .height = 32,
         .text = "Display Window\nDefault Text Size:", .fontName = "Lucida Grande", .fontSize = 12, .bold = true,
         .values = "multiline;color=0,0,0"},
        {.name = "EditField1", .klass = "TextField", .left = 35, .top = 150, .width = 266, .height = 20,
         .fontName = "Lucida Grande CY", .fontSize = 12},
        {.name = "StaticText4", .klass = "Label", .left = 35, .top = 125, .width = 138, .height = 20,
         .text = "Default Sample Text:", .fontName = "Lucida Grande CY", .fontSize = 12, .bold = true,
         .values = "color=0,0,0"},
        {.name = "CheckBox1", .klass = "CheckBox", .left = 35, .top = 174, .width = 235, .height = 34,
         .text = "Display fonts within nested folders", .fontName = "Verdana", .fontSize = 12},
        {.name = "PopupMenu2", .klass = "PopupMenu", .left = 237, .top = 26, .width = 64, .height = 20,
         .fontName = "System", .values = "rows=24|30|36|42|48|54|60|66|72;index=0"},
        {.name = "PopupMenu3", .klass = "PopupMenu", .left = 237, .top = 70, .width = 64, .height = 20,
         .fontName = "System", .values = "rows=9|10|12|14|18|24|36|48|54|60|66|72|80|86|92;index=9"},
    };
    return table;
}
