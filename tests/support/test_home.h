// Test helpers that need no widgets: a private home folder per test, file
// bytes, and find switches from letters.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include "editor/find_match.h"

// A bound on time that guards against a hang, not a speed target: `ms`
// times how much slower this build runs (a sanitizer's build sets
// SCRIBOLT_TEST_SLOWNESS).
qint64 slow_ms(qint64 ms);

// Points HOME at a fresh temporary folder and recomputes the program's paths.
// Create one in init() (or at the top of a test) before any path is used.
class TestHome {
public:
    TestHome();
    ~TestHome();
    QString path() const { return dir_.path(); }
    // A path inside the home folder.
    QString file(const QString &name) const;

private:
    QTemporaryDir dir_;
    QByteArray old_home_;
};

// Whether the tests run with rights that read and write any file.
bool running_as_root();

// Find switches from letters, for data tables: "c" case, "w" whole word,
// "r" regex ("" for none).
FindOptions options_of(const QString &flags);

// Reads a whole file as bytes ("" when missing).
QByteArray read_all(const QString &path);
// Writes bytes to a file, creating parent folders.
void write_all(const QString &path, const QByteArray &data);
