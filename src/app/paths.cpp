// The resource folder and the start-up path set-up.
#include "app/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "settings/settings_store.h"

QString ICON_PATH;
QString LOGO_PATH;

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

}  // namespace

QString resource_path(const QString &relative)
{
    return QDir::toNativeSeparators(resource_dir() + QLatin1Char('/') + relative);
}

void init_paths()
{
    ICON_PATH = resource_path(QStringLiteral("assets/app_icon.ico"));
    LOGO_PATH = resource_path(QStringLiteral("assets/logo.png"));
    init_state_paths();
    rebuild_default_config();
}
