// Zoom and DPI arithmetic, free of widgets.
#pragma once

// Editor point size for a zoom percentage: zoom / 10, truncated, at least 6.
int editor_point_size(int zoom_level);
