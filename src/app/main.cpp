// Program entry: paths, application object, main window, session replay.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>

#include "app/command_line.h"
#include "app/paths.h"
#include "app/simple_editor.h"
#include "app/startup.h"
#include "settings/settings_store.h"

#ifdef Q_OS_WIN
#include <windows.h>

namespace {
// Per-monitor DPI awareness must be declared before any window exists. The
// function lives in shcore.dll on Windows 8.1 and later; older systems lack
// it, which is fine.
void declare_per_monitor_dpi_awareness()
{
    HMODULE shcore = LoadLibraryW(L"shcore.dll");
    if (!shcore)
        return;
    using SetAwarenessFn = long(__stdcall *)(int);
    auto set_awareness = reinterpret_cast<SetAwarenessFn>(
        reinterpret_cast<void *>(GetProcAddress(shcore, "SetProcessDpiAwareness")));
    if (set_awareness)
        set_awareness(2);  // per-monitor aware; the result is deliberately ignored
}
}  // namespace
#endif

int main(int argc, char *argv[])
{
    // Answered before any application object exists: --help and --version
    // work without a display.
    const CommandLine command_line =
        parse_command_line(process_arguments(argc, argv), QDir::currentPath());
    const int early_status = print_and_exit_status(command_line);
    if (early_status >= 0)
        return early_status;

    init_paths();

#ifdef Q_OS_WIN
    declare_per_monitor_dpi_awareness();
#endif
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);

    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("Segoe UI"), 10));
    if (QFileInfo::exists(ICON_PATH))
        QApplication::setWindowIcon(QIcon(ICON_PATH));

    SimpleEditor window;
    finish_startup(window);
    window.show();
    return app.exec();
}
