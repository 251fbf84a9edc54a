/*
 * Layout table for the list window with one entry, its text area, locked to all four edges so it
 * resizes with the window.
 */
#include "specimens/WysiwygListWindow.h"

using namespace platform;

const LayoutTable &wysiwygListWindowLayout()
{
    static const LayoutTable table = {
        {.name = "TextArea1", .klass = "TextArea", .left = 0, .top = 0, .width = 536, .height = 414,
         .locks = LockLeft | LockTop | LockRight | LockBottom, .fontName = "System", .fontSize = 12,
         .values = "linespacing=1"},
    };
    return table;
}
