/*
 * Defines the character display's text and the main window's layout table: one entry per control,
 * giving its class, optional parent, rectangle, edge locks, font, caption and a values string of
 * class settings written as key=value pairs split by semicolons. The displayfld entry takes its
 * text from kCharacterText, so the header's constant and the display's first content are one
 * string: an empty line, then four lines of characters. Hidden working lists either carry
 * visible=false or sit outside the 919 by 731 design area. The group editor panel's entries have
 * left edges from 918 on, so they stay out of view until the window widens by kGroupPanelWidth.
 */
#include "mainwindow/FontViewerWindow.h"

using namespace platform;

namespace {

// Short aliases for the four edge locks, so each entry's .locks field fits on its line; entries
// combine them with |, as L | T | R | B on MainListbox.
constexpr unsigned L = LockLeft;
// A top lock alone keeps a control at its distance from the top edge; Listbox5, at top -130 and
// locked L | T, therefore never comes into view however the window is sized.
constexpr unsigned T = LockTop;
// The right lock is the anchoring that unlockRight releases before the group editor toggle's width
// steps and that Timer2_Action sets again afterwards. Controls locked R without L, such as
// EditField3 at left 860, follow the right edge when the window widens over the panel.
// MainListbox, locked to both sides, keeps its 196 on the left.
constexpr unsigned R = LockRight;
// Bottom-locked controls without a top lock keep their distance from the bottom edge as the height
// changes. Slider1, at top 519 in the 731-high design, keeps its top 212 pixels (731 - 519) above
// the bottom edge. Controls locked T | B, such as groupsListbox from 18 to 400, change their
// height with the window instead.
constexpr unsigned B = LockBottom;

} // namespace

// The characters the character display shows: an empty first line, the small and the capital
// alphabet, the digits and the punctuation of the keyboard, lines ended by carriage returns.
const char *const FontViewerWindow::kCharacterText =
    "\rabcdefghijklmnopqrstuvwxyz\rABCDEFGHIJKLMNOPQRSTUVWXYZ\r1234567890\r-=!@#$%^&*()_+<>?`~[]\\{}|;:'\"";

// The main window's controls in creation order; a control created later lies above the ones
// before it. Rectangles are in window coordinates, also for a control inside another.
const LayoutTable &fontViewerWindowLayout()
{
    // Built on the first call, as a function-local static, and kept from then on. Designated
    // initializers name only the fields an entry needs; the others keep their defaults, as Timer1
    // and Timer2 give no rectangle at all. An entry's order is its creation order: the numbered
    // group comments count entries, for example 3-13 for the eleven panel entries from Rectangle2
    // to editgroupslistbox. A parent names an earlier entry; Canvas10 inside Canvas6 still gives
    // left 164, top 402 in window coordinates, not an offset within Canvas6. In values, lists use
    // commas (widths=100%,0,0) or | (rows=User|System|Computer).
    static const LayoutTable table = {
        // 1-2: the strip beside the "Favorite Folders" header and its line.
        {.name = "Canvas7", .klass = "Canvas", .left = 0, .top = 529, .width = 197, .height = 18, .locks = L | B},
        {.name = "Line2", .klass = "Line", .parent = "Canvas7", .left = 196, .top = 529, .width = 1, .height = 17,
         .locks = LockNone},

        // 3-13: the group editor panel, beyond the right edge until the window widens over it.
        {.name = "Rectangle2", .klass = "Rectangle", .left = 920, .top = 0, .width = 253, .height = 698,
         .locks = T | R | B,
         .values = "fillcolor=220,220,220;borderwidth=1;bordercolor=232,232,232;topleftcolor=232,232,232;"
                   "bottomrightcolor=232,232,232"},
        {.name = "StaticText21", .klass = "Label", .parent = "Rectangle2", .left = 943, .top = 67, .width = 73,
         .height = 14, .locks = L | T, .fontName = "Verdana", .fontSize = 10, .values = "align=left"},
        {.name = "StaticText11", .klass = "Label", .parent = "Rectangle2", .left = 1021, .top = 67, .width = 130,
         .height = 14, .locks = T | R, .fontName = "Verdana", .fontSize = 10, .values = "align=right"},
        {.name = "groupEditorLabel", .klass = "Label", .parent = "Rectangle2", .left = 930, .top = 9, .width = 232,
         .height = 20, .locks = T | R, .text = "Group Editor", .fontName = "System", .fontSize = 16, .bold = true,
         .values = "align=center"},
        {.name = "deleteFont", .klass = "PushButton", .parent = "Rectangle2", .left = 1031, .top = 658, .width = 125,
         .height = 20, .locks = R | B, .enabled = false, .text = "Remove From Group",
         .helpTag = "Remove selected font from group", .fontName = "Verdana", .fontSize = 10},
        {.name = "editnameBtn", .klass = "PushButton", .parent = "Rectangle2", .left = 1117, .top = 35, .width = 40,
         .height = 20, .locks = T | R, .enabled = false, .text = "Edit", .helpTag = "Edit group name",
         .fontName = "Verdana", .fontSize = 10},
        {.name = "deletegroupbutton", .klass = "PushButton", .parent = "Rectangle2", .left = 977, .top = 658,
         .width = 38, .height = 20, .locks = L | B, .enabled = false, .text = "-", .helpTag = "Delete selected group",
         .fontName = "System", .fontSize = 16},
        {.name = "addgroupbutton", .klass = "PushButton", .parent = "Rectangle2", .left = 936, .top = 658, .width = 38,
         .height = 20, .locks = L | B, .text = "+", .helpTag = "Create new group", .fontName = "System",
         .fontSize = 16},
        {.name = "PopupMenu1", .klass = "PopupMenu", .parent = "Rectangle2", .left = 935, .top = 35, .width = 174,
         .height = 20, .locks = L | T, .fontName = "System", .values = "index=0"},
        {.name = "Separator7", .klass = "Separator", .parent = "Rectangle2", .left = 918, .top = 0, .width = 5,
         .height = 699, .locks = L | T | B, .values = "orientation=vertical"},
        {.name = "editgroupslistbox", .klass = "Listbox", .parent = "Rectangle2", .left = 921, .top = 93,
         .width = 252, .height = 556, .locks = T | R | B, .fontName = "Geneva", .fontSize = 18,
         .values = "columns=3;widths=100%,0,0;heading=true;selection=multiple;reorder=true;drop=true"},

        // 14-28: bottom bar, list area, sidebar.
        {.name = "Canvas2", .klass = "Canvas", .left = 0, .top = 696, .width = 919, .height = 36, .locks = L | R | B,
         .backdrop = "bottomLeopard2"},
        {.name = "StaticText5", .klass = "Label", .left = 219, .top = 3, .width = 269, .height = 20, .locks = L | T,
         .text = "Installed Fonts:", .fontName = "Lucida Grande CY", .fontSize = 10, .bold = true,
         .values = "align=left"},
        // Its one initial row of two spaces is added by the window (a class value cannot hold spaces).
        {.name = "MainListbox", .klass = "Listbox", .left = 196, .top = 25, .width = 724, .height = 486,
         .locks = L | T | R | B, .fontName = "lucida grande", .fontSize = 12,
         .values = "columns=2;widths=100%,0%;hierarchical;selection=multiple;drag=true"},
        {.name = "EditField4", .klass = "TextArea", .left = 230, .top = 560, .width = 120, .height = 60,
         .visible = false, .fontSize = 12, .values = "linespacing=1"},
        {.name = "EditField3", .klass = "TextField", .left = 860, .top = 520, .width = 24, .height = 18,
         .locks = R | B, .text = "30", .fontName = "Lucida Grande CY", .fontSize = 10,
         .values = "readonly=true;align=center"},
        {.name = "groupsListbox", .klass = "Listbox", .left = -1, .top = 18, .width = 198, .height = 382,
         .locks = L | T | B, .fontName = "System", .fontSize = 11,
         .values = "columns=1;rowheight=22;hierarchical;selection=single"},
        {.name = "PushButton1", .klass = "PushButton", .left = 420, .top = 519, .width = 48, .height = 18,
         .locks = L | B, .text = "Apply", .fontName = "Geneva", .fontSize = 10},
        {.name = "EditField2", .klass = "TextField", .left = 239, .top = 520, .width = 173, .height = 18,
         .locks = L | B, .text = "Find fonts fast with Quillory", .fontName = "Geneva", .fontSize = 10,
         .values = "align=left"},
        {.name = "Listbox4", .klass = "Listbox", .left = -1, .top = 441, .width = 197, .height = 88, .locks = L | B,
         .fontName = "System", .values = "columns=1;rows=User|System|Computer;hierarchical;selection=single"},
        {.name = "StaticText2", .klass = "Label", .left = 8, .top = 422, .width = 178, .height = 20, .locks = L | B,
         .text = "Font Libraries", .fontName = "System", .fontSize = 11, .bold = true, .values = "align=center"},
        {.name = "Canvas6", .klass = "Canvas", .left = 0, .top = 401, .width = 195, .height = 21, .locks = L | B,
         .backdrop = "adddelbar"},
        {.name = "Canvas10", .klass = "AutoButton", .parent = "Canvas6", .left = 164, .top = 402, .width = 21,
         .height = 19, .locks = L, .helpTag = "List Font Manager Collections",
         .values = "buttontype=0;toggle=false;toggleon=false", .backdrop = "FontBook2_Icon"},
        {.name = "Separator4", .klass = "Separator", .left = -2, .top = 422, .width = 199, .height = 1, .locks = L | B,
         .values = "orientation=horizontal"},
        {.name = "preBox", .klass = "Listbox", .left = 240, .top = 100, .width = 100, .height = 100, .visible = false,
         .values = "columns=2"},
        {.name = "GroupText", .klass = "Label", .left = 400, .top = 3, .width = 363, .height = 20, .locks = L | T,
         .text = "Group:", .fontName = "Lucida Grande CY", .fontSize = 10, .bold = true, .values = "align=right"},

        // 29: the toolbar; its rectangle lies above the content area: the window shows it as its
        // toolbar across the top.
        {.name = "Toolbar11", .klass = "EditorBtn", .left = 135, .top = -111, .width = 657, .height = 62},

        // 30-55
        {.name = "EditField1", .klass = "TextField", .left = 260, .top = 600, .width = 80, .height = 22,
         .visible = false, .values = "color=0,0,0"},
        {.name = "Timer1", .klass = "Timer", .values = "mode=0;period=1000"},
        {.name = "Canvas8", .klass = "AutoButton", .left = 484, .top = 516, .width = 28, .height = 26, .locks = L | B,
         .helpTag = "Show font file info", .values = "buttontype=0;toggle=false;toggleon=false",
         .backdrop = "info_icon32_2"},
        {.name = "alphabox", .klass = "Listbox", .left = 360, .top = 100, .width = 100, .height = 100,
         .visible = false, .values = "columns=2"},
        {.name = "Slider1", .klass = "Slider", .left = 714, .top = 519, .width = 136, .height = 24, .locks = R | B,
         .helpTag = "Adjust list text size",
         .values = "minimum=12;maximum=72;value=24;linestep=1;pagestep=8;live=true;vertical=false"},
        {.name = "ListboxT", .klass = "Listbox", .left = 480, .top = 100, .width = 100, .height = 100,
         .visible = false, .values = "columns=3"},
        {.name = "activatedFontList", .klass = "Listbox", .left = 600, .top = 100, .width = 100, .height = 100,
         .visible = false, .values = "columns=3"},
        // Lies below the window's bottom edge and moves with it.
        {.name = "arraybox", .klass = "Listbox", .left = 560, .top = 760, .width = 100, .height = 100,
         .locks = L | B, .values = "columns=1"},
        {.name = "mygroupbox", .klass = "Listbox", .left = 680, .top = 760, .width = 100, .height = 100,
         .locks = L | B, .values = "columns=1"},
        {.name = "styleFld", .klass = "TextArea", .left = 360, .top = 560, .width = 120, .height = 60,
         .visible = false, .fontName = "System", .values = "linespacing=1"},
        // Lies above the window's top edge and stays there.
        {.name = "Listbox5", .klass = "Listbox", .left = 480, .top = -130, .width = 100, .height = 100,
         .locks = L | T, .values = "columns=1"},
        {.name = "StaticText1", .klass = "Label", .left = 8, .top = -1, .width = 178, .height = 20, .locks = L | T,
         .text = "Groups", .fontName = "System", .fontSize = 11, .bold = true, .values = "align=center"},
        {.name = "Timer2", .klass = "Timer", .values = "mode=0;period=1000"},
        {.name = "boldBtn", .klass = "BevelButton", .left = 655, .top = 517, .width = 16, .height = 22,
         .locks = R | B, .text = "B", .fontName = "System", .bold = true, .values = "toggle=true;value=false;focus=false"},
        {.name = "ItalicBtn", .klass = "BevelButton", .left = 682, .top = 517, .width = 19, .height = 22,
         .locks = R | B, .fontName = "Verdana", .italic = true, .values = "toggle=true;value=false;focus=false"},
        {.name = "italicLabel", .klass = "Label", .parent = "ItalicBtn", .left = 688, .top = 519, .width = 7,
         .height = 19, .locks = R | B, .text = "I", .fontName = "Verdana", .italic = true, .values = "align=left"},
        {.name = "favsBox", .klass = "Listbox", .left = 0, .top = 546, .width = 197, .height = 127, .locks = L | B,
         .fontName = "System", .values = "columns=1;hierarchical;selection=single"},
        {.name = "Canvas11", .klass = "Canvas", .left = 55, .top = 674, .width = 140, .height = 21, .locks = L | B,
         .backdrop = "adddelbar"},
        {.name = "deleteFavBtn", .klass = "AutoButton", .left = 26, .top = 674, .width = 29, .height = 21,
         .locks = L | B, .values = "buttontype=0;toggle=false;toggleon=false", .backdrop = "DeleteGroup"},
        {.name = "Separator5", .klass = "Separator", .parent = "deleteFavBtn", .left = 53, .top = 674, .width = 2,
         .height = 21, .locks = L | B, .values = "orientation=vertical"},
        {.name = "addgroupbutton1", .klass = "AutoButton", .left = -1, .top = 674, .width = 29, .height = 21,
         .locks = L | B, .values = "buttontype=0;toggle=false;toggleon=false", .backdrop = "AddGroup"},
        {.name = "Separator6", .klass = "Separator", .parent = "addgroupbutton1", .left = 26, .top = 674, .width = 2,
         .height = 21, .locks = L | B, .values = "orientation=vertical"},
        {.name = "StaticText22", .klass = "Label", .left = 9, .top = 528, .width = 178, .height = 20, .locks = L | B,
         .text = "Favorite Folders", .fontName = "System", .fontSize = 11, .bold = true, .values = "align=center"},
        // Five lines of text: shown in a read-only text area, since a one-line field cannot.
        {.name = "displayfld", .klass = "TextArea", .left = 196, .top = 546, .width = 724, .height = 151,
         .locks = L | R | B, .text = FontViewerWindow::kCharacterText, .fontName = "System", .fontSize = 20,
         .values = "readonly=true;styled=false;align=center"},
        {.name = "DisclosureTriangle1", .klass = "DisclosureTriangle", .left = 209, .top = 516, .width = 18,
         .height = 24, .locks = L | B, .helpTag = "Show/Hide character display", .values = "value=false;focus=false"},
        {.name = "Separator1", .klass = "Separator", .left = 196, .top = 0, .width = 1, .height = 698,
         .locks = L | T | B, .values = "orientation=vertical"},
    };
    // Every call returns a reference to the same const table, so callers walk identical entries in
    // identical order, and the reference stays valid for the rest of the run.
    return table;
}
