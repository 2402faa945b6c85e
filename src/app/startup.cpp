// The entry's steps between building the main window and showing it.
#include "app/startup.h"

#include <QFileInfo>

#include "app/paths.h"
#include "app/simple_editor.h"
#include "settings/settings_store.h"
#include "themes/theme_catalogue.h"

// A "custom" key without its file, or any key that is neither "custom" nor a built-in theme's
// name, becomes "standard".
QString startup_theme_key(const Settings &settings)
{
    QString key = settings.theme();
    if (key == QLatin1String("custom") && !QFileInfo::exists(CUSTOM_THEME_PATH))
        key = QStringLiteral("standard");
    if (key != QLatin1String("custom") && !BUILTIN_THEMES.contains(sstr(key)))
        key = QStringLiteral("standard");
    return key;
}

void finish_startup(SimpleEditor &window)
{
    const Settings settings = Settings::load();
    window.apply_theme(json(sstr(startup_theme_key(settings))), settings.dark_mode(), false);
    // The session replay runs before new_file, so with both set the new tab follows the restored
    // ones.
    if (settings.resume_on_launch())
        window.resume_last_session();
    if (settings.start_with_new_file())
        window.new_file();
}
