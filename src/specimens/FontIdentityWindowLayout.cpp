/*
 * Lays out the font identification window. The locks decide which edges follow a resize. The
 * sample area is locked on all four sides, so it grows in both directions. The button, the result
 * field and the note are locked to the bottom. The result field and the note also stretch with the
 * width.
 */
#include "specimens/FontIdentityWindow.h"

using namespace platform;

const LayoutTable &fontIdentityWindowLayout()
{
    // Built once on the first call, and the same table is returned every time.
    static const LayoutTable table = {
        {.name = "SampleFld", .klass = "TextArea", .left = 20, .top = 58, .width = 630, .height = 279,
         .locks = LockLeft | LockTop | LockRight | LockBottom, .fontName = "System", .values = "linespacing=1"},
        {.name = "PushButton3", .klass = "PushButton", .left = 20, .top = 381, .width = 108, .height = 20,
         .locks = LockLeft | LockBottom, .text = "Identify", .fontName = "System"},
        {.name = "FontNamesFld", .klass = "TextArea", .left = 140, .top = 380, .width = 510, .height = 23,
         .locks = LockLeft | LockRight | LockBottom, .fontName = "System", .values = "linespacing=1"},
        {.name = "Label2", .klass = "Label", .left = 20, .top = 14, .width = 623, .height = 40,
         .text = "Paste text below then select some or all of the text. Click the Identify button to get the "
                 "names of the fonts used within the selected text.",
         .fontName = "System", .fontSize = 12, .values = "multiline=true"},
        {.name = "Label1", .klass = "Label", .left = 20, .top = 349, .width = 623, .height = 20,
         .locks = LockLeft | LockRight | LockBottom,
         .text = "NOTE: Fonts in selected text must be installed on this computer to be recognized.",
         .fontName = "System", .fontSize = 12},
    };
    return table;
}
