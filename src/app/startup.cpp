// The entry's steps between building the main window and showing it.
#include "app/startup.h"

#include <QFileInfo>

#include "app/paths.h"
#include "app/simple_editor.h"
#include "settings/settings_store.h"
#include "themes/theme_catalogue.h"

QString startup_theme_key(const json &config)
{
    QString key = QStringLiteral("standard");
    auto it = config.find("theme");
    if (it != config.end() && it->is_string())
        key = qstr(it->get<std::string>());
    if (key == QLatin1String("custom") && !QFileInfo::exists(CUSTOM_THEME_PATH))
        key = QStringLiteral("standard");
    if (key != QLatin1String("custom") && !BUILTIN_THEMES.contains(sstr(key)))
        key = QStringLiteral("standard");
    return key;
}

void finish_startup(SimpleEditor &window)
{
    const json config = load_config();
    window.apply_theme(json(sstr(startup_theme_key(config))), config_flag(config, "dark_mode"),
                       false);
    if (flag_is_set(config.value("resume_on_launch", json())))
        window.resume_last_session();
    if (flag_is_set(config.value("start_with_new_file", json())))
        window.new_file();
}
