/*
 * Describes the Group Manager's window as one table of control entries, whose order matches the
 * header's accessors from GroupBox1 through del2. Each entry gives a control's name, its kind, its
 * geometry, and optionally its parent, starting enabled state, caption, font and initial values.
 * The command code reads these controls through those accessors.
 */
#include "groups/GroupManager.h"

using namespace platform;

// The Group Manager's controls in creation order; every control anchored left and top. The
// side choice and its two commands are drawn at 12 pixels, so that their captions fit.
const LayoutTable &groupManagerLayout()
{
    // A function-local static, built once on the first call and kept for the program's life, so
    // the returned reference stays valid. Both lists are one column with multiple selection, which
    // the copy and remove commands rely on when they read cell 0 of every selected row. The side
    // radios, Duplicate, Delete, the arrow buttons and both minus buttons all start disabled; the
    // radios also start unchecked. sideChoice enables Duplicate and Delete once a side's radio is
    // checked.
    static const LayoutTable table = {
        {.name = "GroupBox1", .klass = "GroupBox", .left = 601, .top = 210, .width = 145, .height = 121,
         .fontName = "System"},
        {.name = "PushButton2", .klass = "PushButton", .parent = "GroupBox1", .left = 612, .top = 258, .width = 124,
         .height = 20, .enabled = false, .text = "Duplicate Group", .fontName = "System", .fontSize = 12},
        {.name = "PushButton1", .klass = "PushButton", .parent = "GroupBox1", .left = 611, .top = 290, .width = 124,
         .height = 20, .enabled = false, .text = "Delete Group", .fontName = "System", .fontSize = 12},
        {.name = "RadioButton1", .klass = "RadioButton", .parent = "GroupBox1", .left = 616, .top = 226, .width = 53,
         .height = 20, .enabled = false, .text = "Left", .fontName = "System", .fontSize = 12, .values = "value=false"},
        {.name = "RadioButton2", .klass = "RadioButton", .parent = "GroupBox1", .left = 672, .top = 226, .width = 57,
         .height = 20, .enabled = false, .text = "Right", .fontName = "System", .fontSize = 12, .values = "value=false"},
        {.name = "Listbox1", .klass = "Listbox", .left = 20, .top = 50, .width = 258, .height = 366,
         .fontName = "System", .values = "columns=1;selection=multiple"},
        {.name = "Listbox2", .klass = "Listbox", .left = 322, .top = 50, .width = 258, .height = 366,
         .fontName = "System", .values = "columns=1;selection=multiple"},
        {.name = "PopupMenu1", .klass = "PopupMenu", .left = 20, .top = 22, .width = 258, .height = 20,
         .fontName = "System"},
        {.name = "PopupMenu2", .klass = "PopupMenu", .left = 322, .top = 22, .width = 258, .height = 20,
         .fontName = "System"},
        {.name = "rightbtn", .klass = "PushButton", .left = 287, .top = 183, .width = 28, .height = 20,
         .enabled = false, .text = ">", .fontName = "System"},
        {.name = "leftbtn", .klass = "PushButton", .left = 287, .top = 215, .width = 28, .height = 20,
         .enabled = false, .text = "<", .fontName = "System"},
        {.name = "PushButton3", .klass = "PushButton", .left = 632, .top = 405, .width = 80, .height = 20,
         .text = "Close", .fontName = "System"},
        {.name = "Canvas1", .klass = "Canvas", .left = 624, .top = 82, .width = 105, .height = 106,
         .backdrop = "appicon96"},
        {.name = "del1", .klass = "PushButton", .left = 248, .top = 424, .width = 28, .height = 20, .enabled = false,
         .text = "-", .fontName = "System", .fontSize = 17},
        {.name = "del2", .klass = "PushButton", .left = 552, .top = 424, .width = 28, .height = 20, .enabled = false,
         .text = "-", .fontName = "System", .fontSize = 18},
    };
    // Every call returns this same table; callers share it and never get a copy.
    return table;
}
