// The editor's preferences and their file.
#include "settings/editor_preferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QStringList>

#include "settings/state_file.h"

namespace {

// A handful of flags; anything much larger is not ours.
constexpr qint64 MAX_BYTES = 64 * 1024;

}  // namespace

bool EditorPreferences::operator==(const EditorPreferences &other) const
{
    return word_wrap == other.word_wrap && show_white_space == other.show_white_space
           && highlight_current_line == other.highlight_current_line
           && indent_with_tabs == other.indent_with_tabs && indent_width == other.indent_width
           && trim_trailing_white_space_on_save == other.trim_trailing_white_space_on_save;
}

QString EditorPreferences::path()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
           + QStringLiteral("/editor.json");
}

// Every key that is missing or holds a bad value keeps its default, so this always returns usable
// preferences. `error` is set on a read failure, on a root that is not an object, or when some
// values were bad; only the first two leave every field at its default.
EditorPreferences EditorPreferences::read(const QString &path, QString *error)
{
    EditorPreferences preferences;
    const auto fail = [&](const QString &why) {
        if (error)
            *error = QDir::toNativeSeparators(path) + QStringLiteral(": ") + why;
        return EditorPreferences();
    };
    // A file over MAX_BYTES or one that cannot be read gives the defaults, with `error` left as
    // read_state_json set it.
    const std::optional<json> read = read_state_json(path, MAX_BYTES, error);
    if (!read)
        return preferences;
    const json &root = *read;
    if (!root.is_object())
        return fail(QCoreApplication::translate("EditorPreferences", "not a JSON object"));

    QStringList bad;
    // A missing key leaves the field alone; a key of any other JSON type than boolean goes into
    // `bad`.
    const auto flag = [&](const char *key, bool *into) {
        const auto it = root.find(key);
        if (it == root.end())
            return;
        if (it->is_boolean())
            *into = it->get<bool>();
        else
            bad << QString::fromLatin1(key);
    };
    flag("word_wrap", &preferences.word_wrap);
    flag("show_white_space", &preferences.show_white_space);
    flag("highlight_current_line", &preferences.highlight_current_line);
    flag("indent_with_tabs", &preferences.indent_with_tabs);
    flag("trim_trailing_white_space_on_save", &preferences.trim_trailing_white_space_on_save);
    const auto width = root.find("indent_width");
    if (width != root.end()) {
        // Only a JSON integer passes: 4.0 is rejected. The range is checked on the 64-bit value
        // before the cast to int, so a huge number cannot wrap into range.
        if (width->is_number_integer() && width->get<std::int64_t>() >= MIN_INDENT_WIDTH
            && width->get<std::int64_t>() <= MAX_INDENT_WIDTH)
            preferences.indent_width = int(width->get<std::int64_t>());
        else
            bad << QStringLiteral("indent_width");
    }
    // Every bad key is named in one message, for example "editor.json: bad values for word_wrap,
    // indent_width (defaults used)".
    if (!bad.isEmpty() && error)
        *error = QCoreApplication::translate("EditorPreferences",
                                             "%1: bad values for %2 (defaults used)")
                     .arg(QDir::toNativeSeparators(path), bad.join(QStringLiteral(", ")));
    return preferences;
}

// Writes the same six keys that read looks for, so a written file reads back equal under
// operator==.
bool EditorPreferences::write(const QString &path, QString *error) const
{
    json root = json::object();
    root["word_wrap"] = word_wrap;
    root["show_white_space"] = show_white_space;
    root["highlight_current_line"] = highlight_current_line;
    root["indent_with_tabs"] = indent_with_tabs;
    root["indent_width"] = indent_width;
    root["trim_trailing_white_space_on_save"] = trim_trailing_white_space_on_save;
    return write_state_json(path, root, error);
}
