// Program entry: the command line, paths, one running copy, the main window,
// the session replay and the files named on the command line.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>

#include <cstdio>

#include "app/command_line.h"
#include "app/paths.h"
#include "app/simple_editor.h"
#include "app/single_instance.h"
#include "app/startup.h"
#include "app/translations.h"
#include "dialogs/fonts.h"
#include "documents/language.h"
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
    // Answered before the application object exists: --help and --version
    // work without a display. A core application, which needs none, carries
    // the translation for the answer.
    const CommandLine command_line =
        parse_command_line(process_arguments(argc, argv), QDir::currentPath());
    if (command_line.help || command_line.version || !command_line.errors.isEmpty()) {
        QCoreApplication core(argc, argv);
        install_translations(&core);
        return print_and_exit_status(
            parse_command_line(process_arguments(argc, argv), QDir::currentPath()));
    }
    // Qt's X11 plugin takes it away when it starts.
    const QString activation_token = activation_token_from_environment();

    // Names the application-data folder; set before any path is computed.
    QCoreApplication::setApplicationName(QStringLiteral("scribolt"));
    // The installed desktop entry's name, given to Wayland as the app id: a
    // desktop matches windows with their launcher and icon by it.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.scribolt.Scribolt"));
    init_paths();

#ifdef Q_OS_WIN
    declare_per_monitor_dpi_awareness();
#endif
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
    // Every widget paints with the raster engine. A window that could also
    // host OpenGL widgets loads and starts the GL driver when it is made,
    // which is most of the cost of a start and shows nothing.
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets, true);

    QApplication app(argc, argv);
    // Before any widget: menus and dialogs take their texts when made.
    install_translations(&app);

    // One copy per settings file: a later launch hands its files over and
    // ends, so two windows never share the snapshot folder.
    SingleInstance instance(CONFIG_PATH);
    switch (instance.claim()) {
    case SingleInstance::Role::Secondary: {
        QString reason;
        if (instance.deliver_and_wait(command_line.paths, SingleInstance::DEFAULT_TIMEOUT_MS,
                                      activation_token, &reason))
            return 0;
        std::fprintf(stderr, "scribolt: %s\n", qPrintable(reason));
        return 1;
    }
    case SingleInstance::Role::Primary:
        if (!instance.is_listening())
            std::fprintf(stderr, "scribolt: %s\n", qPrintable(instance.error()));
        break;
    default:
        std::fprintf(stderr, "scribolt: %s\n", qPrintable(instance.error()));
        break;
    }

    prepare_syntax_repository();
    QApplication::setFont(base_font());
    if (QFileInfo::exists(ICON_PATH))
        QApplication::setWindowIcon(QIcon(ICON_PATH));

    SimpleEditor window;
    QObject::connect(&instance, &SingleInstance::open_requested, &window,
                     [&window](const QStringList &paths, const QString &) {
                         QStringList files;
                         QString folder;
                         split_paths(paths, &files, &folder);
                         window.open_from_command_line(files, folder);
                         window.bring_to_front();
                     });
    finish_startup(window);
    // After the restore: named files come last, the last one current.
    window.open_from_command_line(command_line.files, command_line.folder);
    window.show();
    // Requests from later launches wait until the restore is done.
    instance.set_ready();
    return app.exec();
}
