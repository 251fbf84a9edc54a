/*
 * Defines the character sheet's text and its layout table. The sheet's lines are separated by
 * carriage returns, and the first line is empty. The slider runs from 12 to 32 and starts at 32,
 * which is the same size the text area's font is given, so the sheet first shows at the slider's
 * largest size. The text area is read-only and centred, and the label starts as "Untitled".
 */
#include "specimens/CharSheetWindow.h"

using namespace platform;

// An empty first line; the number rows; the alphabet; the four key rows typed with Option; the
// same rows typed with Option and Shift (as the sheet has always shown them).
const char *const CharSheetWindow::kSheetText =
    "\r"
    "`1234567890-=\r"
    "~!@#$%^&*()_+\r"
    "ABCDEFGHIJKLMN\r"
    "OPQRSTUVWXYZ\r"
    "abcdefghijklmn\r"
    "opqrstuvwxyz\r"
    "`\u00A1\u2122\u00A3\u00A2\u221E\u00A7\u00B6\u2022\u00AA\u00BA\u2013\u2260\r"
    "\u0153\u2211\u00B4\u00AE\u2020\u00A5\u00A8\u02C6\u00F8\u03C0\u201C\u2018\u00AB\r"
    "\u00E5\u00DF\u0192\u00A9\u02D9\u2206\u00AC\u2026\u00E6\r"
    "\u03A9\u2248\u00E7\u221A\u222B\u02DC\u00B5\u2264\u2265\u00F7\r"
    "`\u2044\u20AC\u2039\uFB01\uFB02\u2021\u00B0\u00B7\u201A\u2014\u00B1\r"
    "\u0152\u00B4\u2030\u02C7\u00C1\u00A8\u02C6\u00D8\u220F\u201D\u2019\u00BB\r"
    "\u00C5\u00CD\u00CF\u02DD\u00D3\u00D4\uF8FF\u00D2\u00DA\u00C6\r"
    "\u00B8\u02DB\u00C7\u25CA\u00C2\u00AF\u02D8\u00BF";

const LayoutTable &charSheetWindowLayout()
{
    // A function-local static, built on the first call and shared by reference afterwards. The
    // text area's text points at kSheetText, which is defined above it.
    static const LayoutTable table = {
        {.name = "fontLabel", .klass = "Label", .left = 28, .top = 27, .width = 331, .height = 20,
         .text = "Untitled", .fontName = "System"},
        {.name = "Canvas1", .klass = "AutoButton", .left = 534, .top = 14, .width = 44, .height = 39,
         .values = "buttontype=0", .backdrop = "printer4"},
        {.name = "Slider1", .klass = "Slider", .left = 457, .top = 737, .width = 116, .height = 23,
         .values = "minimum=12;maximum=32;value=32;linestep=1;pagestep=4"},
        {.name = "TextArea1", .klass = "TextArea", .left = 28, .top = 59, .width = 545, .height = 666,
         .text = CharSheetWindow::kSheetText, .fontName = "System", .fontSize = 32,
         .values = "readonly=true;align=center;linespacing=1"},
    };
    return table;
}
