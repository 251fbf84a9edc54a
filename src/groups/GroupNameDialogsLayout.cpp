/*
 * Describes the one layout the group-name dialogs share: a prompt label over a text field, with
 * Cancel and OK below.
 */
#include "groups/GroupNameDialogs.h"

using namespace platform;

LayoutTable groupNameDialogLayout(const char *prompt, int labelWidth)
{
    // OK starts disabled and is the default button; only the prompt and its label width differ
    // between dialogs.
    return {
        {.name = "EditField1", .klass = "TextField", .left = 20, .top = 32, .width = 286, .height = 22,
         .fontName = "Verdana", .fontSize = 12, .values = "align=left;color=0,0,0"},
        {.name = "PushButton1", .klass = "PushButton", .left = 228, .top = 66, .width = 69, .height = 20,
         .enabled = false, .text = "OK", .fontName = "Verdana", .fontSize = 12, .values = "default=true"},
        {.name = "PushButton2", .klass = "PushButton", .left = 147, .top = 66, .width = 69, .height = 20,
         .text = "Cancel", .fontName = "Verdana", .fontSize = 12},
        {.name = "StaticText1", .klass = "Label", .left = 20, .top = 13, .width = labelWidth, .height = 20,
         .text = prompt, .fontName = "Verdana", .fontSize = 12, .values = "align=left;color=0,0,0"},
    };
}
