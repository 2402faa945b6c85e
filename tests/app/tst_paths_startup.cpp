// The program's paths, its private folders and the theme the entry applies.
#include <QtTest>

#include "app/paths.h"
#include "app/startup.h"
#include "support/test_support.h"

namespace {

// Read, write and execute for the owner; each private folder must have all three bits.
constexpr QFileDevice::Permissions OWNER_ONLY =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
// Every group and other bit; each private folder must have none of them.
constexpr QFileDevice::Permissions GROUP_AND_OTHERS =
    QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
    | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// Lets JSON be written without escapes inside C string literals: "{'theme': 'retro'}" becomes
// {"theme": "retro"}.
QByteArray js(const char *text) { return QByteArray(text).replace('\'', '"'); }

}  // namespace

class TestPathsStartup : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;

private slots:
    // Each test function gets a fresh TestHome, and paths_under_home shows that CONFIG_PATH and
    // the folders resolve under its folder.
    void init() { home = std::make_unique<TestHome>(); }
    void cleanup() { home.reset(); }

    void paths_under_home()
    {
        // Native separators on both sides, so the comparisons also hold where the separator is a
        // backslash.
        const QString h = QDir::toNativeSeparators(home->path());
        const QString sep = QDir::separator();
        QCOMPARE(CONFIG_PATH, h + sep + ".scribolt_config.json");
        QCOMPARE(THEMES_DIR, h + sep + ".scribolt_themes");
        QCOMPARE(CUSTOM_THEME_PATH, THEMES_DIR + sep + "custom_theme.json");
        QCOMPARE(TEMP_DIR, h + sep + ".scribolt_temp");
        // Only the endings of the icon and logo paths are fixed here, not the folder they sit in.
        QVERIFY(ICON_PATH.endsWith(QDir::toNativeSeparators("assets/app_icon.ico")));
        QVERIFY(LOGO_PATH.endsWith(QDir::toNativeSeparators("assets/logo.png")));
    }

    void private_folders_are_owner_only()
    {
        // Both folders already exist when the test starts, without this test creating them.
        for (const QString &dir : {THEMES_DIR, TEMP_DIR}) {
            QVERIFY2(QFileInfo(dir).isDir(), qPrintable(dir));
            const auto permissions = QFile::permissions(dir);
            QCOMPARE(permissions & OWNER_ONLY, OWNER_ONLY);
            QCOMPARE(permissions & GROUP_AND_OTHERS, QFileDevice::Permissions());
        }
        // Existing folders are left as they are; init_paths can run again.
        init_paths();
        // The second init_paths call must neither fail on the existing folders nor remove them.
        QVERIFY(QFileInfo(TEMP_DIR).isDir());
    }

    void file_in_the_way_of_a_private_folder_data()
    {
        QTest::addColumn<QString>("blocked");
        QTest::addColumn<QString>("other");
        // Each row blocks one folder name with a plain file and checks that the other folder is
        // still made.
        QTest::newRow("snapshot folder") << ".scribolt_temp"
                                         << ".scribolt_themes";
        QTest::newRow("themes folder") << ".scribolt_themes"
                                       << ".scribolt_temp";
    }

    void file_in_the_way_of_a_private_folder()
    {
        QFETCH(QString, blocked);
        QFETCH(QString, other);
        // Both folders are removed first, so init_paths has to create them again with one name
        // already taken by a file.
        QVERIFY(QDir(THEMES_DIR).removeRecursively());
        QVERIFY(QDir(TEMP_DIR).removeRecursively());
        write_all(home->file(blocked), "not a folder");
        init_paths();
        // The file in the way is neither replaced nor deleted.
        QCOMPARE(read_all(home->file(blocked)), QByteArray("not a folder"));
        // One blocked folder does not stop the other from being created.
        QVERIFY(QFileInfo(home->file(other)).isDir());
        // make_private_dir reports failure both for a path that is a file and for a path beneath a
        // file.
        QVERIFY(!make_private_dir(home->file(blocked)));
        QVERIFY(!make_private_dir(home->file(blocked + "/inner")));
    }

    void startup_theme_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<bool>("custom_file");
        QTest::addColumn<QString>("key");
        // Only the exact, lower-case names are accepted. "custom" also needs custom_theme.json,
        // and every other case, including non-string values and a missing key, falls back to
        // "standard".
        QTest::newRow("retro") << js("{'theme': 'retro'}") << false << "retro";
        QTest::newRow("professional") << js("{'theme': 'professional'}") << false << "professional";
        QTest::newRow("custom with its file") << js("{'theme': 'custom'}") << true << "custom";
        QTest::newRow("custom without its file")
            << js("{'theme': 'custom'}") << false << "standard";
        QTest::newRow("capitalised") << js("{'theme': 'Retro'}") << true << "standard";
        QTest::newRow("unknown name") << js("{'theme': 'solarized'}") << true << "standard";
        QTest::newRow("a number") << js("{'theme': 3}") << true << "standard";
        QTest::newRow("null") << js("{'theme': null}") << true << "standard";
        QTest::newRow("missing key") << js("{'dark_mode': true}") << true << "standard";
    }

    void startup_theme()
    {
        QFETCH(QByteArray, config);
        QFETCH(bool, custom_file);
        QFETCH(QString, key);
        // The custom theme file is written only when the row asks for it, so "custom without its
        // file" finds nothing at CUSTOM_THEME_PATH.
        if (custom_file)
            write_all(CUSTOM_THEME_PATH, js("{'name': 'custom'}"));
        write_all(CONFIG_PATH, config);
        // Settings::load reads the CONFIG_PATH file that was written just above.
        QCOMPARE(startup_theme_key(Settings::load()), key);
    }
};

// No QCoreApplication is created, because none of these tests uses an event loop.
QTEST_APPLESS_MAIN(TestPathsStartup)
#include "tst_paths_startup.moc"
