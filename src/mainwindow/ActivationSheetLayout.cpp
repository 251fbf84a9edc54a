/*
 * Builds the activation sheet's layout table once, on first call: a bold left-aligned label and,
 * below it, a progress bar whose maximum and value are both zero.
 */
#include "mainwindow/ActivationSheet.h"

using namespace platform;

const LayoutTable &loadingWindowLayout()
{
    static const LayoutTable table = {
        {.name = "StaticText1", .klass = "Label", .left = 30, .top = 29, .width = 209, .height = 20,
         .text = "Activating uninstalled fonts...", .fontName = "System", .bold = true,
         .values = "align=left;color=0,0,0"},
        {.name = "ProgressBar1", .klass = "ProgressBar", .left = 31, .top = 58, .width = 331, .height = 20,
         .values = "maximum=0;value=0"},
    };
    return table;
}
