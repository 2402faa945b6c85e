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

// The stored default zoom is kept relative to the screen, so that a level
// stored on one screen means the same on another: 100 is "what the screen's
// DPI gives", 150 half as much again.

// The level to start at: the stored level applied to the screen's level
// (a stored level outside MIN_ZOOM..MAX_ZOOM counts as 100).
int startup_zoom(int stored_zoom, double dpi);

// The level to store for the zoom in force on a screen of `dpi`.
int zoom_to_store(int zoom_level, double dpi);
