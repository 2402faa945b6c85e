// Zoom and DPI arithmetic.
#include "app/zoom_math.h"

#include <algorithm>
#include <cmath>

int editor_point_size(int zoom_level) { return std::max(6, 10 * zoom_level / 100); }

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

int startup_zoom(int stored_zoom, double dpi)
{
    const int screen = zoom_from_dpi(dpi);
    // A stored level the program could never have written follows the screen.
    if (stored_zoom < MIN_ZOOM || stored_zoom > MAX_ZOOM)
        return screen;
    return clamped_zoom(std::llround(double(screen) * stored_zoom / 100.0));
}

int zoom_to_store(int zoom_level, double dpi)
{
    const int screen = zoom_from_dpi(dpi);
    // Rounded to the nearest level, so that storing and starting again on
    // the same screen keeps the level instead of creeping down each time.
    return clamped_zoom(std::llround(100.0 * zoom_level / screen));
}
