// Reading the command line, and the program's answers that need no window.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "app/command_line.h"
#include "support/test_home.h"

// Each test gets a fresh home and a temporary tree holding a.txt and b.txt at the root,
// real/c.txt, the empty folders proj, sub and real/deep, and a link l to real/deep.
class TestCommandLine : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;
    std::unique_ptr<QTemporaryDir> dir;
    QString root;  // resolved, as the system reports the current folder

    // Replaces every "{root}" in each item with the resolved root. For example, "{root}/a.txt"
    // becomes root + "/a.txt". The list is taken by value, so the caller's data is unchanged.
    QStringList expand(QStringList items) const
    {
        for (QString &item : items)
            item.replace(QStringLiteral("{root}"), root);
        return items;
    }

private slots:
    void init()
    {
        home = std::make_unique<TestHome>();
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        // Expected paths are built from this canonical form, so they match the parser's results
        // even when the temporary location itself lies behind a link.
        root = QFileInfo(dir->path()).canonicalFilePath();
        write_all(root + "/a.txt", "a\n");
        write_all(root + "/b.txt", "b\n");
        write_all(root + "/real/c.txt", "c\n");
        QVERIFY(QDir().mkpath(root + "/proj"));
        QVERIFY(QDir().mkpath(root + "/sub"));
        QVERIFY(QDir().mkpath(root + "/real/deep"));
        // l stands one level below real. So l/.. means real to the system, but the root when the
        // path is cleaned as text; the link row relies on this.
        QVERIFY(QFile::link(root + "/real/deep", root + "/l"));
    }

    void cleanup()
    {
        dir.reset();
        home.reset();
    }

    // Where the FILEs and FOLDERs end up.
    void paths_data()
    {
        // Paths are written with "{root}"; `cwd` is below the root.
        QTest::addColumn<QStringList>("arguments");
        // "" means the root itself; otherwise a folder below it.
        QTest::addColumn<QString>("cwd");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("folder");
        using L = QStringList;

        QTest::newRow("nominal: no arguments") << L() << "" << L() << "";
        QTest::newRow("nominal: relative file from the current folder")
            << L{"a.txt"} << "" << L{"{root}/a.txt"} << "";
        QTest::newRow("nominal: relative file from a subfolder")
            << L{"../a.txt"} << "sub" << L{"{root}/a.txt"} << "";
        QTest::newRow("nominal: absolute file")
            << L{"{root}/b.txt"} << "sub" << L{"{root}/b.txt"} << "";
        // A file that does not exist yet is kept, in its argument position.
        QTest::newRow("nominal: files keep the argument order, missing ones included")
            << L{"b.txt", "new.txt", "a.txt"} << ""
            << L{"{root}/b.txt", "{root}/new.txt", "{root}/a.txt"} << "";
        // A folder argument becomes the project folder and is not listed among the files.
        QTest::newRow("nominal: a folder becomes the project folder")
            << L{"proj", "a.txt"} << "" << L{"{root}/a.txt"} << "{root}/proj";
        // The trailing separator is dropped: "{root}/sub/" ends up as "{root}/sub".
        QTest::newRow("edge: the last of two folders wins")
            << L{"proj", "{root}/sub/"} << "" << L() << "{root}/sub";
        QTest::newRow("edge: -- makes later arguments paths")
            << L{"--", "--help", "-style"} << "" << L{"{root}/--help", "{root}/-style"} << "";
        QTest::newRow("edge: ./ and .. are cleaned")
            << L{"./sub/../a.txt"} << "" << L{"{root}/a.txt"} << "";
        // The system follows l to real/deep, so .. is real and the result is real/c.txt. Cleaning
        // as text would give the root's c.txt, which does not exist.
        QTest::newRow("edge: .. after a folder link goes where the system goes")
            << L{"l/../c.txt"} << "" << L{"{root}/real/c.txt"} << "";
        // %20 is decoded to a space; the file does not need to exist.
        QTest::newRow("edge: file URL")
            << L{"file://{root}/with%20space.txt"} << "" << L{"{root}/with space.txt"} << "";
    }

    void paths()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, cwd);
        QFETCH(QStringList, files);
        QFETCH(QString, folder);
        // The program name is prepended as the first argument, as the runtime passes it. An empty
        // cwd parses from the root itself.
        const CommandLine line = parse_command_line(QStringList{"scribolt"} + expand(arguments),
                                                    cwd.isEmpty() ? root : root + "/" + cwd);
        QCOMPARE(line.errors, QStringList());
        QCOMPARE(line.files, expand(files));
        // Expanding a one-item list keeps "" as "", so rows without a folder expect an empty one.
        QCOMPARE(line.folder, expand({folder}).first());
        QCOMPARE(line.qt_arguments, QStringList{"scribolt"});
        QVERIFY(!line.help && !line.version);
        // All paths, in argument order: the files and the folders.
        QStringList from_paths;
        QString folder_from_paths;
        // Splitting line.paths again must give the same files and folder, which shows that paths
        // holds them all in argument order.
        split_paths(line.paths, &from_paths, &folder_from_paths);
        QCOMPARE(from_paths, line.files);
        QCOMPARE(folder_from_paths, line.folder);
    }

    // Our options, Qt's options, and what is wrong.
    void options_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("files");  // below the current folder
        QTest::addColumn<QStringList>("qt");     // after the program name
        QTest::addColumn<bool>("help");
        QTest::addColumn<bool>("version");
        QTest::addColumn<QString>("error");  // part of the one error; "" for none
        using L = QStringList;

        QTest::newRow("nominal: --help") << L{"--help"} << L() << L() << true << false << "";
        QTest::newRow("nominal: -h") << L{"-h"} << L() << L() << true << false << "";
        QTest::newRow("nominal: --version") << L{"--version"} << L() << L() << false << true << "";
        QTest::newRow("nominal: -v") << L{"-v"} << L() << L() << false << true << "";

        // -platform consumes "offscreen", so only a.txt is a file.
        QTest::newRow("qt: -platform takes the next argument")
            << L{"-platform", "offscreen", "a.txt"} << L{"a.txt"} << L{"-platform", "offscreen"}
            << false << false << "";
        QTest::newRow("qt: --platform=NAME is one argument")
            << L{"--platform=offscreen", "a.txt"} << L{"a.txt"} << L{"--platform=offscreen"}
            << false << false << "";
        // The value is taken even when it names an existing file: a.txt goes to Qt and only b.txt
        // is opened.
        QTest::newRow("qt: -style NAME is no file") << L{"-style", "a.txt", "b.txt"} << L{"b.txt"}
                                                    << L{"-style", "a.txt"} << false << false << "";
        QTest::newRow("qt: -stylesheet FILE is no file")
            << L{"-stylesheet", "b.txt"} << L() << L{"-stylesheet", "b.txt"} << false << false
            << "";
        QTest::newRow("qt: -reverse takes no value")
            << L{"-reverse", "a.txt"} << L{"a.txt"} << L{"-reverse"} << false << false << "";
        QTest::newRow("qt: -qwindowgeometry")
            << L{"-qwindowgeometry", "800x600+0+0", "a.txt"} << L{"a.txt"}
            << L{"-qwindowgeometry", "800x600+0+0"} << false << false << "";

        // The error does not stop parsing: a.txt after it is still a file.
        QTest::newRow("robustness: unknown long option")
            << L{"--bogus", "a.txt"} << L{"a.txt"} << L() << false << false
            << "unknown option '--bogus'";
        QTest::newRow("robustness: unknown short option")
            << L{"-x"} << L() << L() << false << false << "unknown option '-x'";
        // With no value left, -platform is still passed on to Qt and reported; the file before it
        // is kept.
        QTest::newRow("robustness: Qt option without its value")
            << L{"a.txt", "-platform"} << L{"a.txt"} << L{"-platform"} << false << false
            << "option '-platform' needs a value";
        // A value on a flag is an error, and help is not set.
        QTest::newRow("robustness: --help with a value")
            << L{"--help=yes"} << L() << L() << false << false
            << "option '--help=yes' takes no value";
        QTest::newRow("robustness: missing folder with a trailing separator")
            << L{"nodir/"} << L() << L() << false << false << "no such folder: 'nodir/'";
        // A trailing separator asks for a folder, so an existing file given this way is reported
        // the same as a missing folder.
        QTest::newRow("robustness: a file with a trailing separator")
            << L{"a.txt/"} << L() << L() << false << false << "no such folder: 'a.txt/'";
        QTest::newRow("robustness: standard input")
            << L{"-"} << L() << L() << false << false << "standard input is not supported";
        QTest::newRow("robustness: empty argument")
            << L{""} << L() << L() << false << false << "an empty argument is not a file name";
    }

    void options()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, files);
        QFETCH(QStringList, qt);
        QFETCH(bool, help);
        QFETCH(bool, version);
        QFETCH(QString, error);
        const CommandLine line = parse_command_line(QStringList{"scribolt"} + arguments, root);
        for (QString &file : files)
            file = root + "/" + file;
        QCOMPARE(line.files, files);
        // None of these rows names a folder.
        QCOMPARE(line.folder, QString());
        QCOMPARE(line.qt_arguments, QStringList{"scribolt"} + qt);
        QCOMPARE(line.help, help);
        QCOMPARE(line.version, version);
        if (error.isEmpty()) {
            QCOMPARE(line.errors, QStringList());
        } else {
            QCOMPARE(line.errors.size(), 1);
            // Rows give only the distinctive part of the message, so the test checks containment,
            // not equality.
            QVERIFY2(line.errors.first().contains(error), qPrintable(line.errors.first()));
        }
    }

    // The real program, with no display to reach: what it prints and its
    // exit status prove these answers come before any application object.
    void program_answers_without_display_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("nominal: --help")
            << QStringList{"--help"} << 0 << "Usage: scribolt [OPTION]... [FILE|FOLDER]..."
            << "";
        // The platform plugin is named but no display is reachable, yet the version is printed
        // with status 0.
        QTest::newRow("nominal: --version") << QStringList{"-platform", "xcb", "--version"} << 0
                                            << "Scribolt++ " SCRIBOLT_VERSION "\n"
                                            << "";
        QTest::newRow("robustness: unknown option")
            << QStringList{"notes.txt", "--bogus"} << 2 << ""
            << "scribolt: unknown option '--bogus'\nTry 'scribolt --help' for more information.\n";
        // The missing value wins: status 2 and nothing printed to standard output, even though
        // --help was given.
        QTest::newRow("robustness: errors win over --help")
            << QStringList{"--help", "-style"} << 2 << ""
            << "option '-style' needs a value";
    }

    void program_answers_without_display()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        // A home of its own, empty, unlike ours that TestHome has set up.
        const QString child_home = home->file("child_home");
        QVERIFY(QDir().mkpath(child_home));
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With no display variables and the X11 platform forced, creating a GUI application would
        // fail to connect. A normal exit with the expected status therefore shows the answer came
        // first.
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("HOME", child_home);
        program.setProcessEnvironment(environment);
        // Runs the program built beside the test executable.
        program.start(QCoreApplication::applicationDirPath() + "/scribolt", arguments);
        // waitForFinished returns false if 30 seconds pass without the program ending.
        QVERIFY(program.waitForFinished(30000));
        const QString printed = QString::fromLocal8Bit(program.readAllStandardOutput());
        const QString complained = QString::fromLocal8Bit(program.readAllStandardError());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), status);
        // Output is compared exactly when the row's text is empty or ends in a newline, and as a
        // prefix otherwise. For example, the help row gives only the usage line, while the version
        // row must match exactly.
        if (out.isEmpty() || out.endsWith('\n'))
            QCOMPARE(printed, out);
        else
            QVERIFY2(printed.startsWith(out), qPrintable(printed));
        // An empty err without a newline is contained in anything, so for those rows standard
        // error is checked only by the next line.
        if (err.endsWith('\n'))
            QCOMPARE(complained, err);
        else
            QVERIFY2(complained.contains(err), qPrintable(complained));
        // A run that succeeds must print nothing to standard error.
        QVERIFY2(status != 0 || complained.isEmpty(), qPrintable(complained));
        // The program set up none of its state.
        QCOMPARE(QDir(child_home).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }
};

// QTEST_GUILESS_MAIN creates only a QCoreApplication, which is enough since these tests show no
// widgets.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
