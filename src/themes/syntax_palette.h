// SyntaxPalette: the colours code is drawn in, made to fit a theme's editor
// colours and to stay readable on its background.
#pragma once

#include <QColor>
#include <QTextCharFormat>

#include <KSyntaxHighlighting/Theme>

#include <array>

#include "settings/json.h"

// `wanted`, moved towards black or white (whichever the background lets it
// reach) just far enough to stand `ratio` against `background`; its hue
// stays.
QColor readable_on(const QColor &wanted, const QColor &background, double ratio = 4.5);

class SyntaxPalette {
public:
    static constexpr int STYLE_COUNT = KSyntaxHighlighting::Theme::Others + 1;
    static constexpr double MIN_CONTRAST = 4.5;

    // For an editor with this background, text colour and accent. `dark`
    // picks the hues made for dark backgrounds.
    SyntaxPalette(const QColor &background, const QColor &text, const QColor &accent, bool dark);
    // From a theme's colour map (text_area_bg, text, accent), as the editor
    // is styled from it; the background's lightness picks the hues.
    static SyntaxPalette for_theme(const json &colours);

    // How text of `style` is drawn; a format without a foreground draws in
    // the editor's own text colour.
    const QTextCharFormat &format(KSyntaxHighlighting::Theme::TextStyle style) const;
    QColor background() const { return background_; }
    bool operator==(const SyntaxPalette &other) const;

    // Set on the formats of comments, strings and characters: brackets in
    // them do not pair with code.
    static constexpr int NOT_CODE_PROPERTY = QTextFormat::UserProperty + 17;

private:
    QColor background_;
    // The last: a style a later library adds, in the text colour.
    std::array<QTextCharFormat, STYLE_COUNT + 1> formats_;
};
