// The program's state paths and its private folders.
#include "settings/state_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

QString CONFIG_PATH;
QString THEMES_DIR;
QString CUSTOM_THEME_PATH;
QString TEMP_DIR;
QString APP_DATA_DIR;

namespace {

QString join(const QString &dir, const QString &name)
{
    return QDir::toNativeSeparators(dir + QLatin1Char('/') + name);
}

}  // namespace

QString home_directory() { return QDir::toNativeSeparators(QDir::homePath()); }

bool make_private_dir(const QString &path)
{
    QFileInfo info(path);
    if (info.isDir())
        return true;
    if (info.exists())
        return false;  // a file stands in the way
    if (!QDir().mkpath(path))
        return false;
    QFile::setPermissions(path,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

void init_state_paths()
{
    const QString home = home_directory();
    CONFIG_PATH = join(home, QStringLiteral(".scribolt_config.json"));
    THEMES_DIR = join(home, QStringLiteral(".scribolt_themes"));
    CUSTOM_THEME_PATH = join(THEMES_DIR, QStringLiteral("custom_theme.json"));
    TEMP_DIR = join(home, QStringLiteral(".scribolt_temp"));
    APP_DATA_DIR = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Failure is tolerated: every later write into these folders fails
    // silently on its own terms.
    make_private_dir(THEMES_DIR);
    make_private_dir(TEMP_DIR);
}
