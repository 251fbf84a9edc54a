#pragma once

#include <initializer_list>
#include <vector>

namespace platform {

// Edge anchoring flags of a control.
enum Lock : unsigned {
    LockNone = 0,
    LockLeft = 1,
    LockTop = 2,
    LockRight = 4,
    LockBottom = 8,
};

// One control of a window's layout table. Rectangles are in window (content) coordinates,
// also for a control that has a parent. Font sizes are the layout's points, drawn as pixels.
struct ControlSpec {
    const char *name = "";
    const char *klass = "";
    const char *parent = "";
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    unsigned locks = LockLeft | LockTop;
    bool visible = true;
    bool enabled = true;
    const char *text = "";
    const char *helpTag = "";
    const char *fontName = "";
    double fontSize = 0;
    bool bold = false;
    bool italic = false;
    // Class values as "key=value;key=value" (for example "mode=1;period=1000" for a timer).
    const char *values = "";
    // A project picture's name for canvases and picture buttons.
    const char *backdrop = "";
};

using LayoutTable = std::vector<ControlSpec>;

} // namespace platform
