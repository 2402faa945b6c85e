// Zoom and DPI arithmetic.
#include "app/zoom_math.h"

#include <algorithm>
#include <cmath>

int editor_point_size(int zoom_level)
{
    return std::max(6, 10 * zoom_level / 100);
}

int clamped_zoom(long long zoom_level)
{
    return static_cast<int>(std::clamp<long long>(zoom_level, MIN_ZOOM, MAX_ZOOM));
}

int zoom_from_dpi(double dpi)
{
    // A screen that reports nonsense is treated as an ordinary 96-DPI one.
    if (std::isnan(dpi))
        dpi = 96.0;
    double level = std::trunc(dpi / 96.0 * 100.0);
    if (level > 125.0)
        level = std::trunc(125.0 + (level - 125.0) * 0.75);
    return static_cast<int>(std::clamp(level, 50.0, 400.0));
}

int app_font_point_size_for_dpi(double dpi)
{
    if (dpi > 192.0)
        return 8;
    if (dpi > 144.0)
        return 9;
    return 10;
}

bool stored_zoom_stands(int stored_zoom)
{
    return stored_zoom != 100 && stored_zoom >= MIN_ZOOM && stored_zoom <= MAX_ZOOM;
}
