/*
 * The splash window's layout table, one static list of control specs with positions, fonts and
 * values. The SplashWindow constructor applies it, and showTexts() walks it again to give each
 * "Label" entry its font once fontconfig has read the fonts.
 */
#include "settings/SplashWindow.h"

using namespace platform;

// Built once, on the first call; every later call returns the same table.
const LayoutTable &splashWindowLayout()
{
    // Names must match the strings the SplashWindow accessors pass to control(). Timer1's period
    // of 1000 is replaced in the constructor by the show time left.
    static const LayoutTable table = {
        {.name = "StaticText1", .klass = "Label", .left = 183, .top = 90, .width = 200, .height = 20,
         .text = "\u00A9 Quillory Software. All rights reserved.", .fontName = "Verdana", .fontSize = 10,
         .values = "align=center;color=#4c4c4c"},
        {.name = "Timer1", .klass = "Timer", .values = "mode=1;period=1000"},
        {.name = "Canvas1", .klass = "Canvas", .left = 27, .top = 17, .width = 132, .height = 132,
         .backdrop = "appicon128"},
        {.name = "AppNameLabel", .klass = "Label", .left = 163, .top = 33, .width = 245, .height = 56,
         .fontName = "System", .fontSize = 32, .values = "align=center"},
        {.name = "StaticText11", .klass = "Label", .left = 183, .top = 122, .width = 200, .height = 20,
         .text = "Checking for newer version...", .fontName = "Verdana", .fontSize = 10,
         .values = "align=center;color=#4c4c4c"},
        {.name = "ProgressWheel1", .klass = "ProgressWheel", .parent = "StaticText11", .left = 367, .top = 122,
         .width = 16, .height = 16},
    };
    return table;
}
