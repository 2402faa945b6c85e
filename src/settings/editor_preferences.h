// EditorPreferences: the editor's own preferences (wrapping, white space,
// the current line, indentation), kept in a file of the program's own in the
// application-configuration folder; the settings file keeps its ten keys.
#pragma once

#include <QString>

struct EditorPreferences {
    static constexpr int MIN_INDENT_WIDTH = 1;
    static constexpr int MAX_INDENT_WIDTH = 16;

    bool word_wrap = true;
    bool show_white_space = false;
    bool highlight_current_line = false;
    // How new documents, and documents whose content says nothing, indent.
    bool indent_with_tabs = false;
    int indent_width = 4;
    bool trim_trailing_white_space_on_save = false;

    bool operator==(const EditorPreferences &other) const;
    bool operator!=(const EditorPreferences &other) const { return !(*this == other); }

    // Where they are kept (QStandardPaths::AppConfigLocation).
    static QString path();
    // Reads `path`. A missing file gives the defaults. A value of the wrong
    // kind or out of range keeps its default while the others are read; a
    // file that cannot be read or is not a JSON object gives the defaults.
    // Either way `error` (when given) says what was wrong, starting with the
    // path.
    static EditorPreferences read(const QString &path, QString *error = nullptr);
    // Writes atomically; false with `error` on failure.
    bool write(const QString &path, QString *error = nullptr) const;
};
