// Reading the program's arguments; the texts of --help and --version.
#include "app/command_line.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <cstdio>

#include "documents/file_identity.h"

#ifdef Q_OS_WIN
#include <shellapi.h>
#include <windows.h>
#endif

namespace {

// Options that Qt (QCoreApplication, QGuiApplication, QApplication and the
// platform plugins) reads with a value, as "-style NAME" or "-style=NAME".
const QStringList QT_VALUE_OPTIONS = {
    QStringLiteral("platform"),
    QStringLiteral("platformpluginpath"),
    QStringLiteral("platformtheme"),
    QStringLiteral("plugin"),
    QStringLiteral("qwindowgeometry"),
    QStringLiteral("qwindowtitle"),
    QStringLiteral("qwindowicon"),
    QStringLiteral("session"),
    QStringLiteral("style"),
    QStringLiteral("stylesheet"),
    QStringLiteral("qmljsdebugger"),
    // X11's traditional spellings, read by the xcb plugin.
    QStringLiteral("display"),
    QStringLiteral("geometry"),
    QStringLiteral("title"),
    QStringLiteral("icon"),
    QStringLiteral("name"),
    QStringLiteral("visual"),
};

// Options that Qt reads alone.
const QStringList QT_FLAG_OPTIONS = {
    QStringLiteral("reverse"), QStringLiteral("testability"), QStringLiteral("nograb"),
    QStringLiteral("dograb"),  QStringLiteral("widgetcount"),
};

// Stands in as the first Qt argument when the list is empty, and prefixes each error line.
const QString PROGRAM = QStringLiteral("scribolt");

// On Unix only '/' ends a folder name; where the native separator is '\', that counts too.
bool ends_with_separator(const QString &argument)
{
    return argument.endsWith(QLatin1Char('/'))
           || (QDir::separator() == QLatin1Char('\\') && argument.endsWith(QLatin1Char('\\')));
}

QString absolute_path(const QString &argument, const QString &current_folder)
{
    QString path = argument;
    // "file:name" is a valid file name on Unix; only the "file://" form is a URL.
    if (path.startsWith(QLatin1String("file://"), Qt::CaseInsensitive)) {
        const QUrl url(path);
        if (url.isLocalFile())
            path = url.toLocalFile();
    }
    // Separators are made '/' first, so the split on '/' below also sees ".." in a Windows path.
    path = QDir::fromNativeSeparators(path);
    if (QDir::isRelativePath(path))
        path = QDir(current_folder).filePath(path);  // keeps "..": see below
    const QString cleaned = QDir::cleanPath(path);
    // Cleaning drops "link/.." by text; where the system goes elsewhere
    // (the link's target's parent), the system's answer is the file meant.
    if (path.split(QLatin1Char('/')).contains(QStringLiteral(".."))
        && canonical_key(cleaned) != canonical_key(path))
        return resolved_path(path);
    // Without "..", or when both forms name the same file, the cleaned text stands.
    return cleaned;
}

// Converts to the local 8-bit encoding for the console. The flush gets the text out before the
// caller returns its exit status.
void print(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

}  // namespace

QStringList process_arguments(int argc, char *argv[])
{
    QStringList arguments;
#ifdef Q_OS_WIN
    // argv is in the ANSI code page, which cannot hold every file name.
    int count = 0;
    // Splits the wide command line by the system's rules. If it fails, the code falls back to argv
    // below.
    LPWSTR *wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide) {
        for (int i = 0; i < count; ++i)
            arguments.append(QString::fromWCharArray(wide[i]));
        LocalFree(wide);
        return arguments;
    }
#endif
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

CommandLine parse_command_line(const QStringList &arguments, const QString &current_folder)
{
    CommandLine line;
    // Qt expects a program name first, so one is supplied even when the list is empty.
    line.qt_arguments.append(arguments.value(0, PROGRAM));
    bool options_done = false;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // After "--", or for anything not starting with '-', the argument is a path. Only before
        // "--" can "-" or "--x" reach the option branch.
        if (options_done || !argument.startsWith(QLatin1Char('-'))) {
            if (argument.isEmpty()) {
                line.errors.append(QCoreApplication::translate(
                    "CommandLine", "an empty argument is not a file name"));
                continue;
            }
            const QString path = absolute_path(argument, current_folder);
            // The original argument is checked because cleaning drops a trailing slash. "notes/"
            // where notes is a file or absent is an error, not a file to create.
            if (ends_with_separator(argument) && !QFileInfo(path).isDir()) {
                line.errors.append(
                    QCoreApplication::translate("CommandLine", "no such folder: '%1'")
                        .arg(argument));
                continue;
            }
            line.paths.append(path);
            continue;
        }
        if (argument == QLatin1String("--")) {
            options_done = true;
            continue;
        }
        if (argument == QLatin1String("-")) {
            line.errors.append(QCoreApplication::translate(
                "CommandLine", "reading from standard input is not supported"));
            continue;
        }
        if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
            line.help = true;
            continue;
        }
        if (argument == QLatin1String("-v") || argument == QLatin1String("--version")) {
            line.version = true;
            continue;
        }

        // Qt takes its options with one dash or two.
        QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        // "--style=fusion" leaves "style=fusion" above, then the name "style" with has_value true.
        const int equals = name.indexOf(QLatin1Char('='));
        const bool has_value = equals >= 0;
        if (has_value)
            name.truncate(equals);
        if (QT_VALUE_OPTIONS.contains(name)) {
            line.qt_arguments.append(argument);
            // In "-style fusion", the next argument is taken as the value whatever it looks like.
            // At the end of the list, the option is still passed on, but an error is recorded.
            if (!has_value) {
                if (i + 1 >= arguments.size()) {
                    line.errors.append(
                        QCoreApplication::translate("CommandLine", "option '%1' needs a value")
                            .arg(argument));
                    continue;
                }
                line.qt_arguments.append(arguments.at(++i));
            }
            continue;
        }
        // A flag given with "=value" falls through to the unknown-option error.
        if (QT_FLAG_OPTIONS.contains(name) && !has_value) {
            line.qt_arguments.append(argument);
            continue;
        }
#ifdef Q_OS_MACOS
        // The Finder's process serial number, which Qt itself swallows.
        if (argument.startsWith(QLatin1String("-psn_"))) {
            line.qt_arguments.append(argument);
            continue;
        }
#endif
        // "--help=x" lands here, because the exact spellings were handled above.
        if (name == QLatin1String("help") || name == QLatin1String("version"))
            line.errors.append(
                QCoreApplication::translate("CommandLine", "option '%1' takes no value")
                    .arg(argument));
        else
            line.errors.append(
                QCoreApplication::translate("CommandLine", "unknown option '%1'").arg(argument));
    }
    // Splitting after the loop makes the folder the last existing folder among the paths.
    split_paths(line.paths, &line.files, &line.folder);
    return line;
}

// Appends to files without clearing it. folder is overwritten by each folder found and left as it
// was when there is none. A path that does not exist counts as a file.
void split_paths(const QStringList &paths, QStringList *files, QString *folder)
{
    for (const QString &path : paths) {
        if (QFileInfo(path).isDir())
            *folder = path;
        else
            files->append(path);
    }
}

QString help_text()
{
    return QCoreApplication::translate(
        "CommandLine",
        "Usage: scribolt [OPTION]... [FILE|FOLDER]...\n"
        "Opens each FILE in a tab of Scribolt++, in the order given, the last one\n"
        "in front. A FILE that does not exist yet opens empty and is created by its\n"
        "first Save. A FOLDER becomes the project folder. When Scribolt++ already\n"
        "runs for this user, the files open in its window.\n"
        "\n"
        "Options:\n"
        "  -h, --help      show this help and exit\n"
        "  -v, --version   show the version and exit\n"
        "  --              take every later argument as a FILE or FOLDER\n"
        "\n"
        "Qt's own options, such as -platform NAME, -style NAME, -stylesheet FILE\n"
        "and -reverse, are passed on to Qt.\n");
}

QString version_text() { return QStringLiteral("Scribolt++ " SCRIBOLT_VERSION); }

// Errors win over help, and help over version: "-h --bogus" prints the error and returns 2.
int print_and_exit_status(const CommandLine &command_line)
{
    if (!command_line.errors.isEmpty()) {
        QString text;
        for (const QString &error : command_line.errors)
            text += PROGRAM + QStringLiteral(": ") + error + QLatin1Char('\n');
        text +=
            QCoreApplication::translate("CommandLine", "Try '%1 --help' for more information.\n")
                .arg(PROGRAM);
        print(stderr, text);
        return 2;
    }
    if (command_line.help) {
        print(stdout, help_text());
        return 0;
    }
    if (command_line.version) {
        print(stdout, version_text() + QLatin1Char('\n'));
        return 0;
    }
    return -1;
}
