// Reading the command line, and the program's answers that need no window.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "app/command_line.h"
#include "support/test_support.h"

class TestCommandLine : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;
    std::unique_ptr<QTemporaryDir> dir;
    QString root;  // resolved, as the system reports the current folder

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
        root = QFileInfo(dir->path()).canonicalFilePath();
        write_all(root + "/a.txt", "a\n");
        write_all(root + "/b.txt", "b\n");
        write_all(root + "/real/c.txt", "c\n");
        QVERIFY(QDir().mkpath(root + "/proj"));
        QVERIFY(QDir().mkpath(root + "/sub"));
        QVERIFY(QDir().mkpath(root + "/real/deep"));
        QVERIFY(QFile::link(root + "/real/deep", root + "/l"));
    }

    void cleanup()
    {
        dir.reset();
        home.reset();
    }

    void parse_data()
    {
        // Paths are written with "{root}"; `cwd` is below the root.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("cwd");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("qt");
        QTest::addColumn<bool>("help");
        QTest::addColumn<bool>("version");
        QTest::addColumn<QString>("error");  // part of the error text; "" for none
        const QStringList none;

        QTest::newRow("nominal: no arguments") << none << "" << none << "" << none << false << false << "";
        QTest::newRow("nominal: relative file from the current folder")
            << QStringList{"a.txt"} << "" << QStringList{"{root}/a.txt"} << "" << none << false << false << "";
        QTest::newRow("nominal: relative file from a subfolder")
            << QStringList{"../a.txt"} << "sub" << QStringList{"{root}/a.txt"} << "" << none << false << false << "";
        QTest::newRow("nominal: absolute file")
            << QStringList{"{root}/b.txt"} << "sub" << QStringList{"{root}/b.txt"} << "" << none << false << false << "";
        QTest::newRow("nominal: files keep the argument order, missing ones included")
            << QStringList{"b.txt", "new.txt", "a.txt"} << ""
            << QStringList{"{root}/b.txt", "{root}/new.txt", "{root}/a.txt"} << "" << none << false << false << "";
        QTest::newRow("nominal: a folder becomes the project folder")
            << QStringList{"proj", "a.txt"} << "" << QStringList{"{root}/a.txt"} << "{root}/proj" << none
            << false << false << "";
        QTest::newRow("edge: the last of two folders wins")
            << QStringList{"proj", "{root}/sub/"} << "" << none << "{root}/sub" << none << false << false << "";
        QTest::newRow("nominal: --help") << QStringList{"--help"} << "" << none << "" << none << true << false << "";
        QTest::newRow("nominal: -h") << QStringList{"-h"} << "" << none << "" << none << true << false << "";
        QTest::newRow("nominal: --version") << QStringList{"--version"} << "" << none << "" << none << false << true << "";
        QTest::newRow("nominal: -v") << QStringList{"-v"} << "" << none << "" << none << false << true << "";

        QTest::newRow("qt: -platform takes the next argument")
            << QStringList{"-platform", "offscreen", "a.txt"} << "" << QStringList{"{root}/a.txt"} << ""
            << QStringList{"-platform", "offscreen"} << false << false << "";
        QTest::newRow("qt: --platform=NAME is one argument")
            << QStringList{"--platform=offscreen", "a.txt"} << "" << QStringList{"{root}/a.txt"} << ""
            << QStringList{"--platform=offscreen"} << false << false << "";
        QTest::newRow("qt: -style NAME is no file")
            << QStringList{"-style", "a.txt", "b.txt"} << "" << QStringList{"{root}/b.txt"} << ""
            << QStringList{"-style", "a.txt"} << false << false << "";
        QTest::newRow("qt: -stylesheet FILE is no file")
            << QStringList{"-stylesheet", "b.txt"} << "" << none << "" << QStringList{"-stylesheet", "b.txt"}
            << false << false << "";
        QTest::newRow("qt: -reverse takes no value")
            << QStringList{"-reverse", "a.txt"} << "" << QStringList{"{root}/a.txt"} << ""
            << QStringList{"-reverse"} << false << false << "";
        QTest::newRow("qt: -qwindowgeometry")
            << QStringList{"-qwindowgeometry", "800x600+0+0", "a.txt"} << "" << QStringList{"{root}/a.txt"} << ""
            << QStringList{"-qwindowgeometry", "800x600+0+0"} << false << false << "";

        QTest::newRow("edge: -- makes later arguments paths")
            << QStringList{"--", "--help", "-style"} << ""
            << QStringList{"{root}/--help", "{root}/-style"} << "" << none << false << false << "";
        QTest::newRow("edge: ./ and .. are cleaned")
            << QStringList{"./sub/../a.txt"} << "" << QStringList{"{root}/a.txt"} << "" << none << false << false << "";
        QTest::newRow("edge: .. after a folder link goes where the system goes")
            << QStringList{"l/../c.txt"} << "" << QStringList{"{root}/real/c.txt"} << "" << none << false << false << "";
        QTest::newRow("edge: file URL")
            << QStringList{"file://{root}/with%20space.txt"} << "" << QStringList{"{root}/with space.txt"} << ""
            << none << false << false << "";

        QTest::newRow("robustness: unknown long option")
            << QStringList{"--bogus", "a.txt"} << "" << QStringList{"{root}/a.txt"} << "" << none << false << false
            << "unknown option '--bogus'";
        QTest::newRow("robustness: unknown short option")
            << QStringList{"-x"} << "" << none << "" << none << false << false << "unknown option '-x'";
        QTest::newRow("robustness: Qt option without its value")
            << QStringList{"a.txt", "-platform"} << "" << QStringList{"{root}/a.txt"} << ""
            << QStringList{"-platform"} << false << false << "option '-platform' needs a value";
        QTest::newRow("robustness: --help with a value")
            << QStringList{"--help=yes"} << "" << none << "" << none << false << false << "takes no value";
        QTest::newRow("robustness: missing folder with a trailing separator")
            << QStringList{"nodir/"} << "" << none << "" << none << false << false << "no such folder: 'nodir/'";
        QTest::newRow("robustness: a file with a trailing separator")
            << QStringList{"a.txt/"} << "" << none << "" << none << false << false << "no such folder";
        QTest::newRow("robustness: standard input")
            << QStringList{"-"} << "" << none << "" << none << false << false << "standard input";
        QTest::newRow("robustness: empty argument")
            << QStringList{""} << "" << none << "" << none << false << false << "empty argument";
    }

    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, cwd);
        QFETCH(QStringList, files);
        QFETCH(QString, folder);
        QFETCH(QStringList, qt);
        QFETCH(bool, help);
        QFETCH(bool, version);
        QFETCH(QString, error);

        const CommandLine line = parse_command_line(QStringList{"scribolt"} + expand(arguments),
                                                    cwd.isEmpty() ? root : root + "/" + cwd);
        QCOMPARE(line.files, expand(files));
        QCOMPARE(line.folder, expand({folder}).first());
        QCOMPARE(line.qt_arguments, QStringList{"scribolt"} + qt);
        QCOMPARE(line.help, help);
        QCOMPARE(line.version, version);
        if (error.isEmpty()) {
            QCOMPARE(line.errors, QStringList());
        } else {
            QCOMPARE(line.errors.size(), 1);
            QVERIFY2(line.errors.first().contains(error), qPrintable(line.errors.first()));
        }
        // The paths list is the files and folders in argument order.
        for (const QString &file : line.files)
            QVERIFY(line.paths.contains(file));
        if (!line.folder.isEmpty())
            QVERIFY(line.paths.contains(line.folder));
    }

    // The real program, with no display to reach: what it prints and its
    // exit status prove these answers come before any application object.
    void program_answers_without_display_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("nominal: --help") << QStringList{"--help"} << 0 << "Usage: scribolt [OPTION]... [FILE|FOLDER]..." << "";
        QTest::newRow("nominal: --version")
            << QStringList{"-platform", "xcb", "--version"} << 0 << "Scribolt++ " SCRIBOLT_VERSION "\n" << "";
        QTest::newRow("robustness: unknown option")
            << QStringList{"notes.txt", "--bogus"} << 2 << ""
            << "scribolt: unknown option '--bogus'\nTry 'scribolt --help' for more information.\n";
        QTest::newRow("robustness: errors win over --help")
            << QStringList{"--help", "-style"} << 2 << "" << "option '-style' needs a value";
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
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("HOME", child_home);
        program.setProcessEnvironment(environment);
        program.start(QCoreApplication::applicationDirPath() + "/scribolt", arguments);
        QVERIFY(program.waitForFinished(30000));
        const QString printed = QString::fromLocal8Bit(program.readAllStandardOutput());
        const QString complained = QString::fromLocal8Bit(program.readAllStandardError());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), status);
        if (out.isEmpty() || out.endsWith('\n'))
            QCOMPARE(printed, out);
        else
            QVERIFY2(printed.startsWith(out), qPrintable(printed));
        if (err.endsWith('\n'))
            QCOMPARE(complained, err);
        else
            QVERIFY2(complained.contains(err), qPrintable(complained));
        QVERIFY2(status != 0 || complained.isEmpty(), qPrintable(complained));
        // The program set up none of its state.
        QCOMPARE(QDir(child_home).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
