// Screen positions and sizes of the two panes.
#pragma once

#include <cstdint>

struct PaneGeometry {
    int32_t leftColumn;
    int32_t leftRow;
    int32_t rightColumn;
    int32_t rightRow;
    int32_t paneHeight;  // including the top and bottom border rows
    int32_t paneWidth;
};
