// Zoom and DPI arithmetic, free of widgets.
#pragma once

constexpr int MIN_ZOOM = 20;
constexpr int MAX_ZOOM = 500;

// Editor point size for a zoom percentage: zoom / 10, truncated, at least 6.
int editor_point_size(int zoom_level);

// A zoom level after a manual step, held within MIN_ZOOM..MAX_ZOOM.
int clamped_zoom(long long zoom_level);

// The zoom level for a screen's logical DPI: the plain ratio up to 125 %,
// three quarters of the rate above it, held within 50..400.
int zoom_from_dpi(double dpi);

// The application font size for a logical DPI: smaller on dense screens.
int app_font_point_size_for_dpi(double dpi);

// Whether a stored default zoom is kept at start-up instead of the level
// derived from the screen: any level the program itself could have stored,
// except the untouched default of 100.
bool stored_zoom_stands(int stored_zoom);
