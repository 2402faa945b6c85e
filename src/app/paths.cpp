// Module-level paths, the resource folder and the private directories.
#include "app/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "settings/settings_store.h"

QString ICON_PATH;
QString LOGO_PATH;
QString CONFIG_PATH;
QString THEMES_DIR;
QString CUSTOM_THEME_PATH;
QString TEMP_DIR;

namespace {

QString executable_dir()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // The paths are computed before the application object exists.
    QFileInfo self(QStringLiteral("/proc/self/exe"));
    if (self.exists())
        return self.canonicalPath();
    return QDir::currentPath();
}

QString resource_dir()
{
    const QString exe = executable_dir();
    // Build tree: assets/ beside the binary; installed: <prefix>/share/scribolt.
    const QStringList candidates = {
        exe,
        QDir::cleanPath(exe + QStringLiteral("/../share/scribolt")),
    };
    for (const QString &dir : candidates) {
        if (QFileInfo(dir + QStringLiteral("/assets")).isDir())
            return dir;
    }
    return exe;
}

QString join(const QString &dir, const QString &name)
{
    return QDir::toNativeSeparators(dir + QLatin1Char('/') + name);
}

}  // namespace

QString resource_path(const QString &relative)
{
    return QDir::toNativeSeparators(resource_dir() + QLatin1Char('/') + relative);
}

QString home_directory()
{
    return QDir::toNativeSeparators(QDir::homePath());
}

bool make_private_dir(const QString &path)
{
    QFileInfo info(path);
    if (info.isDir())
        return true;
    if (info.exists())
        return false;  // a file stands in the way
    if (!QDir().mkpath(path))
        return false;
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                    | QFileDevice::ExeOwner);
    return true;
}

void init_paths()
{
    const QString home = home_directory();
    ICON_PATH = resource_path(QStringLiteral("assets/app_icon.ico"));
    LOGO_PATH = resource_path(QStringLiteral("assets/logo.png"));
    CONFIG_PATH = join(home, QStringLiteral(".scribolt_config.json"));
    THEMES_DIR = join(home, QStringLiteral(".scribolt_themes"));
    CUSTOM_THEME_PATH = join(THEMES_DIR, QStringLiteral("custom_theme.json"));
    TEMP_DIR = join(home, QStringLiteral(".scribolt_temp"));
    // Failure is tolerated: every later write into these folders fails
    // silently on its own terms.
    make_private_dir(THEMES_DIR);
    make_private_dir(TEMP_DIR);
    rebuild_default_config();
}
