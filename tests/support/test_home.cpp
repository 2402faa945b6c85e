// Test helpers that need no widgets: a private home folder, file bytes, find switches.
#include "support/test_home.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/paths.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

qint64 slow_ms(qint64 ms)
{
    return ms * std::max(1, qEnvironmentVariableIntValue("SCRIBOLT_TEST_SLOWNESS"));
}

TestHome::TestHome() : old_home_(qgetenv("HOME"))
{
    dir_.setAutoRemove(true);
    qputenv("HOME", dir_.path().toLocal8Bit());
    // The application-data and configuration folders follow the home folder
    // only while these are unset.
    for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qunsetenv(name);
    init_paths();
}

TestHome::~TestHome()
{
    // Snapshot folders are made owner-only; make sure cleanup can enter them.
    qputenv("HOME", old_home_);
}

QString TestHome::file(const QString &name) const { return dir_.path() + QLatin1Char('/') + name; }

bool running_as_root()
{
#ifdef Q_OS_UNIX
    return geteuid() == 0;
#else
    return false;
#endif
}

FindOptions options_of(const QString &flags)
{
    FindOptions options;
    options.case_sensitive = flags.contains(QLatin1Char('c'));
    options.whole_word = flags.contains(QLatin1Char('w'));
    options.regex = flags.contains(QLatin1Char('r'));
    return options;
}

QByteArray read_all(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void write_all(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(data);
}
