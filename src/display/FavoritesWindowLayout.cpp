/*
 * Builds the layout table of the favourite phrases window: twelve rows, one per control, in the
 * order the window's accessors list them, each giving its class, its place and size, its locks,
 * and its caption, font, backdrop or values where it has them. Four rows are separators framing
 * the add and delete buttons, and three of them name one of those buttons as parent.
 */
#include "display/FavoritesWindow.h"

using namespace platform;

const LayoutTable &favoritesWindowLayout()
{
    // Built on the first call and kept for the program's life, so every caller gets a reference to
    // the same table. The list is the only control locked to all four sides. The add and delete
    // buttons start disabled.
    static const LayoutTable table = {
        {.name = "PushButton1", .klass = "PushButton", .left = 314, .top = 214, .width = 69, .height = 20,
         .locks = LockRight | LockBottom, .text = "OK", .fontName = "Geneva", .fontSize = 12},
        {.name = "ListBox1", .klass = "Listbox", .left = 20, .top = 45, .width = 276, .height = 158,
         .locks = LockLeft | LockTop | LockRight | LockBottom, .fontName = "Lucida Grande", .fontSize = 12,
         .values = "columns=1;selection=single"},
        {.name = "EditField1", .klass = "TextField", .left = 20, .top = 215, .width = 195, .height = 21,
         .locks = LockLeft | LockBottom, .fontName = "Lucida grande", .fontSize = 12,
         .values = "align=left;color=0,0,0"},
        {.name = "Canvas1", .klass = "Canvas", .left = 314, .top = 68, .width = 65, .height = 76,
         .backdrop = "appicon64"},
        {.name = "StaticText1", .klass = "Label", .left = 23, .top = 19, .width = 192, .height = 20,
         .text = "Display Text Favorites", .fontName = "System", .bold = true, .values = "align=left;color=0,0,0"},
        {.name = "delTextBtn", .klass = "AutoButton", .left = 254, .top = 215, .width = 29, .height = 21,
         .locks = LockLeft | LockBottom, .enabled = false, .values = "toggle=false;buttontype=0",
         .backdrop = "DeleteGroup"},
        {.name = "Separator1", .klass = "Separator", .parent = "delTextBtn", .left = 281, .top = 215, .width = 2,
         .height = 21, .locks = LockLeft | LockBottom},
        {.name = "AddTextBtn", .klass = "AutoButton", .left = 227, .top = 215, .width = 29, .height = 21,
         .locks = LockLeft | LockBottom, .enabled = false, .values = "toggle=false;buttontype=0",
         .backdrop = "AddGroup"},
        {.name = "Separator2", .klass = "Separator", .parent = "AddTextBtn", .left = 254, .top = 215, .width = 2,
         .height = 21, .locks = LockLeft | LockBottom},
        {.name = "Separator5", .klass = "Separator", .parent = "AddTextBtn", .left = 226, .top = 216, .width = 3,
         .height = 20, .locks = LockLeft | LockBottom},
        {.name = "Separator3", .klass = "Separator", .left = 227, .top = 214, .width = 56, .height = 2,
         .locks = LockLeft | LockBottom},
        {.name = "Separator4", .klass = "Separator", .left = 227, .top = 234, .width = 56, .height = 2,
         .locks = LockLeft | LockBottom},
    };
    return table;
}
