// Showing a folder in the desktop's file manager.
#include "sidebar/file_manager.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <shellapi.h>
#include <windows.h>
#endif

namespace {

QString &program_override()
{
    static QString program;
    return program;
}

bool start_opener(const QString &program, const QString &folder, QString *error)
{
    // QProcess reports no reason for a failed detached start, so look the
    // program up first and give the system's text for a missing one.
    const QString located = QStandardPaths::findExecutable(program);
    if (located.isEmpty()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(program, qt_error_string(ENOENT));
        return false;
    }
    if (!QProcess::startDetached(located, {folder})) {
        if (error)
            *error =
                QCoreApplication::translate("FileManager", "%1: could not be started").arg(program);
        return false;
    }
    return true;
}

#ifdef Q_OS_WIN
bool shell_open(const QString &folder, QString *error)
{
    const std::wstring target = QDir::toNativeSeparators(folder).toStdWString();
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW signals failure with a value of 32 or less.
    if (result > 32)
        return true;
    DWORD code = GetLastError();
    if (code == 0)
        code = DWORD(result);  // the low results share the system's error numbers
    if (error)
        *error = qt_error_string(int(code));
    return false;
}
#endif

}  // namespace

QString file_manager_program()
{
    if (!program_override().isEmpty())
        return program_override();
#if defined(Q_OS_LINUX)
    return QStringLiteral("xdg-open");
#else
    return QStringLiteral("open");
#endif
}

void set_file_manager_program(const QString &program) { program_override() = program; }

bool show_folder_in_file_manager(const QString &folder, QString *error)
{
#ifdef Q_OS_WIN
    if (program_override().isEmpty())
        return shell_open(folder, error);
#endif
    return start_opener(file_manager_program(), folder, error);
}
