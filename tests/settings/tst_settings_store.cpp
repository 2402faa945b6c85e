// The settings file: exact bytes, the reader's fallbacks, the writer, the flag rule.
#include <QtTest>

#include "app/paths.h"
#include "settings/json_format.h"
#include "settings/settings_store.h"
#include "support/test_home.h"

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

// JSON text written with single quotes for readability.
QByteArray js(const char *text) { return QByteArray(text).replace('\'', '"'); }

// The key order of a default record, as load_config gives it and save_config writes it.
const QStringList DEFAULT_KEYS = {
    "last_folder", "default_zoom",     "show_line_numbers",   "show_line_pattern", "theme",
    "dark_mode",   "resume_on_launch", "start_with_new_file", "open_files",        "shadow_files",
};

// Lists the keys in the record's own iteration order, so a test can check that order is kept.
QStringList keys_of(const json &record)
{
    QStringList keys;
    for (auto it = record.begin(); it != record.end(); ++it)
        keys << qstr(it.key());
    return keys;
}

// save_config writes the platform's line endings, so expected texts written with "\n" are
// converted on Windows.
QByteArray native_lines(QByteArray text)
{
#ifdef Q_OS_WIN
    text.replace("\n", "\r\n");
#endif
    return text;
}

}  // namespace

class TestSettingsStore : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;

private slots:
    // Qt runs init before each test function and cleanup after it, so each test starts in a fresh
    // TestHome.
    void init() { home = std::make_unique<TestHome>(); }
    void cleanup() { home.reset(); }

    void default_record_written_exactly()
    {
        // With no file, load_config gives the defaults, and saving them writes the full record.
        QVERIFY(save_config(load_config()));
        // last_folder defaults to the home folder; passing it through format_json gives the same
        // quoting and escapes the save uses.
        QByteArray folder = format_json(json(sstr(home->path())));  // quoted and escaped
        const QByteArray expected = native_lines("{\n"
                                                 "  \"last_folder\": "
                                                 + folder
                                                 + ",\n"
                                                   "  \"default_zoom\": 100,\n"
                                                   "  \"show_line_numbers\": true,\n"
                                                   "  \"show_line_pattern\": false,\n"
                                                   "  \"theme\": \"standard\",\n"
                                                   "  \"dark_mode\": false,\n"
                                                   "  \"resume_on_launch\": true,\n"
                                                   "  \"start_with_new_file\": false,\n"
                                                   "  \"open_files\": [],\n"
                                                   "  \"shadow_files\": []\n"
                                                   "}");
        // The check is byte for byte: key order, two-space indent, no line break after the closing
        // brace.
        QCOMPARE(read_all(CONFIG_PATH), expected);
        QCOMPARE(CONFIG_PATH, home->file(".scribolt_config.json"));
    }

    void reader_fallbacks_data()
    {
        QTest::addColumn<QByteArray>("content");    // "<folder>" makes a folder there
        QTest::addColumn<QStringList>("keys");      // the record's key order
        QTest::addColumn<QByteArray>("overrides");  // values that differ from the defaults

        QTest::newRow("no file") << QByteArray() << DEFAULT_KEYS << js("{}");
        QTest::newRow("a list") << js("[1, 2]") << DEFAULT_KEYS << js("{}");
        QTest::newRow("a string") << js("'retro'") << DEFAULT_KEYS << js("{}");
        QTest::newRow("null") << js("null") << DEFAULT_KEYS << js("{}");
        QStringList theme_first = DEFAULT_KEYS;
        // "theme", fifth among the defaults, moves to the front: a key the file has keeps its
        // place, and the missing defaults follow in their usual order.
        theme_first.move(4, 0);
        QTest::newRow("only theme, kept first")
            << js("{'theme': 'retro'}") << theme_first << js("{'theme': 'retro'}");
        // The file's keys come first in the file's order, the unknown "mine" included, then the
        // missing defaults in default order.
        QTest::newRow("unknown key between known keys")
            << js("{'default_zoom': 120, 'mine': {'x': [1]}, 'theme': 'retro'}")
            << (QStringList{"default_zoom", "mine", "theme", "last_folder", "show_line_numbers",
                            "show_line_pattern", "dark_mode", "resume_on_launch",
                            "start_with_new_file", "open_files", "shadow_files"})
            << js("{'default_zoom': 120, 'mine': {'x': [1]}, 'theme': 'retro'}");
        // Escapes, the surrogate pair too, are read into UTF-8, so the expectation is given as raw
        // UTF-8 bytes.
        QTest::newRow("non-ascii path read back")
            << js("{'last_folder': '/home/ren\\u00e9/\\ud83d\\ude00'}") << DEFAULT_KEYS
            << QByteArray("{\"last_folder\": \"/home/ren\xc3\xa9/\xf0\x9f\x98\x80\"}");
        // A file that starts with a byte-order mark is refused whole, so even its theme is lost.
        QTest::newRow("byte-order mark")
            << QByteArray("\xEF\xBB\xBF") + js("{'theme': 'retro'}") << DEFAULT_KEYS << js("{}");
        QTest::newRow("invalid utf-8") << js("{'theme': 'retr\xff'}") << DEFAULT_KEYS << js("{}");
        QTest::newRow("not json") << js("{'theme': 'retro',") << DEFAULT_KEYS << js("{}");
        QTest::newRow("empty file") << QByteArray("") << DEFAULT_KEYS << js("{}");
        // Bytes that are not text, NULs among them, give the defaults.
        QTest::newRow("binary") << QByteArray("\x00\x01\x02{\x00}", 6) << DEFAULT_KEYS << js("{}");
        // 200,000 open brackets must give the defaults rather than break the reader.
        QTest::newRow("absurd nesting") << QByteArray(200000, '[') << DEFAULT_KEYS << js("{}");
        QTest::newRow("folder at the path") << QByteArray("<folder>") << DEFAULT_KEYS << js("{}");
    }

    void reader_fallbacks()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, keys);
        QFETCH(QByteArray, overrides);
        const bool folder = content == "<folder>";
        // "no file" and "empty file" both carry empty content, so the row's tag tells them apart:
        // only "no file" leaves no file at the path.
        const bool no_file = QByteArray(QTest::currentDataTag()) == "no file";
        if (folder)
            QVERIFY(QDir().mkpath(CONFIG_PATH));
        else if (!no_file)
            write_all(CONFIG_PATH, content);

        const json record = load_config();
        QCOMPARE(keys_of(record), keys);
        const json changed = json::parse(overrides.toStdString());
        // Every key must hold either its value from overrides or its default.
        for (auto it = record.begin(); it != record.end(); ++it) {
            const json expected =
                changed.contains(it.key()) ? changed[it.key()] : DEFAULT_CONFIG[it.key()];
            QVERIFY2(it.value() == expected, it.key().c_str());
        }
        // Reading never writes.
        if (folder)
            QVERIFY(QFileInfo(CONFIG_PATH).isDir());
        else if (no_file)
            QVERIFY(!QFileInfo::exists(CONFIG_PATH));
        else
            QCOMPARE(read_all(CONFIG_PATH), content);
    }

    void oversized_file_gives_defaults()
    {
        QFile file(CONFIG_PATH);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(js("{'theme': 'retro'}"));
        // resize stretches the file to 65 MiB after the small object.
        QVERIFY(file.resize(65LL * 1024 * 1024));  // sparse: trailing NULs
        file.close();
        QCOMPARE(load_config(), DEFAULT_CONFIG);
    }

    void unreadable_file_gives_defaults()
    {
        write_all(CONFIG_PATH, js("{'theme': 'retro'}"));
        // With only the owner's write permission the file cannot be opened for reading.
        QFile::setPermissions(CONFIG_PATH, QFileDevice::WriteOwner);
        // Where reading works anyway, the test has nothing to show and is skipped.
        if (QFile(CONFIG_PATH).open(QIODevice::ReadOnly))
            QSKIP("running with rights that read any file");
        QCOMPARE(load_config(), DEFAULT_CONFIG);
    }

    void read_modify_write_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("after");  // the file after setting show_line_numbers false

        // The default record with show_line_numbers false; read_modify_write replaces 'HOME' with
        // the home folder before comparing.
        const QByteArray defaults_changed =
            js("{'last_folder': 'HOME', 'default_zoom': 100, 'show_line_numbers': false, "
               "'show_line_pattern': false, 'theme': 'standard', 'dark_mode': false, "
               "'resume_on_launch': true, 'start_with_new_file': false, 'open_files': [], "
               "'shadow_files': []}");
        // A file whose top level is not an object is replaced by the full default record.
        QTest::newRow("a list is replaced") << js("[1, 2]") << defaults_changed;
        QTest::newRow("invalid json is replaced") << js("{oops") << defaults_changed;
        QTest::newRow("theme stays first")
            << js("{'theme': 'retro'}")
            << js("{'theme': 'retro', 'last_folder': 'HOME', 'default_zoom': 100, "
                  "'show_line_numbers': false, 'show_line_pattern': false, 'dark_mode': false, "
                  "'resume_on_launch': true, 'start_with_new_file': false, 'open_files': [], "
                  "'shadow_files': []}");
        // A key the program does not know keeps both its value and its place when the record is
        // saved again.
        QTest::newRow("unknown key keeps value and place")
            << js("{'last_folder': '/x', 'mine': [1, {'a': null}], 'show_line_numbers': true, "
                  "'default_zoom': 110}")
            << js("{'last_folder': '/x', 'mine': [1, {'a': null}], 'show_line_numbers': false, "
                  "'default_zoom': 110, 'show_line_pattern': false, 'theme': 'standard', "
                  "'dark_mode': false, 'resume_on_launch': true, 'start_with_new_file': false, "
                  "'open_files': [], 'shadow_files': []}");
        // Values of the wrong type stay as read; only show_line_numbers, which the test sets, is
        // replaced.
        QTest::newRow("odd values stay until replaced")
            << js("{'default_zoom': 'abc', 'open_files': 5, 'show_line_numbers': 'yes'}")
            << js("{'default_zoom': 'abc', 'open_files': 5, 'show_line_numbers': false, "
                  "'last_folder': 'HOME', 'show_line_pattern': false, 'theme': 'standard', "
                  "'dark_mode': false, 'resume_on_launch': true, 'start_with_new_file': false, "
                  "'shadow_files': []}");
    }

    void read_modify_write()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, after);
        write_all(CONFIG_PATH, content);
        json record = load_config();
        record["show_line_numbers"] = false;
        QVERIFY(save_config(record));
        // The expected record goes through format_json, so the file must match it byte for byte,
        // and loading it again must give the same record.
        const json expected =
            json::parse(after.replace("HOME", sstr(home->path()).c_str()).toStdString());
        QCOMPARE(read_all(CONFIG_PATH), format_json(expected));
        QCOMPARE(load_config(), expected);
    }

    // Changing a loaded record, even appending to its list, leaves DEFAULT_CONFIG and the next
    // load as they were.
    void records_are_copies()
    {
        json record = load_config();
        record["theme"] = "retro";
        record["open_files"].push_back("/a");
        QCOMPARE(DEFAULT_CONFIG["theme"], json("standard"));
        QCOMPARE(DEFAULT_CONFIG["open_files"], json::array());
        QCOMPARE(load_config()["theme"], json("standard"));
    }

    void typed_readers_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("dark");

        QTest::newRow("well typed")
            << js("{'default_zoom': 130, 'theme': 'retro', 'dark_mode': true}") << 130 << "retro"
            << true;
        QTest::newRow("keys missing") << js("{}") << 100 << "standard" << false;
        // A zoom or theme of the wrong type falls back to its default, but a flag follows the flag
        // rule, where a non-empty text counts as set.
        QTest::newRow("texts where numbers belong")
            << js("{'default_zoom': 'abc', 'theme': 7, 'dark_mode': 'no'}") << 100 << "standard"
            << true;
        // A fraction is no int and null is no text, so both give defaults; a null flag is unset.
        QTest::newRow("fraction and null")
            << js("{'default_zoom': 1.5, 'theme': null, 'dark_mode': null}") << 100 << "standard"
            << false;
        // A zoom beyond an int falls back to 100; a non-empty list is a set flag.
        QTest::newRow("out of range and containers")
            << js("{'default_zoom': 99999999999, 'theme': ['retro'], 'dark_mode': [0]}") << 100
            << "standard" << true;
        QTest::newRow("flag as number") << js("{'default_zoom': true, 'theme': {}, 'dark_mode': 0}")
                                        << 100 << "standard" << false;
        // A negative zoom fits an int and is returned as stored, an empty theme text is kept, and
        // an empty object is an unset flag.
        QTest::newRow("negative zoom kept as stored")
            << js("{'default_zoom': -20, 'theme': '', 'dark_mode': {}}") << -20 << "" << false;
    }

    void typed_readers()
    {
        QFETCH(QByteArray, record);
        QFETCH(int, zoom);
        QFETCH(QString, theme);
        QFETCH(bool, dark);
        const json value = json::parse(record.toStdString());
        QCOMPARE(config_int(value, "default_zoom"), zoom);
        QCOMPARE(config_string(value, "theme"), theme);
        QCOMPARE(config_flag(value, "dark_mode"), dark);
        // A missing key falls back to its default, not to false.
        QCOMPARE(config_flag(value, "resume_on_launch"), true);
        QCOMPARE(config_string(value, "last_folder"), home->path());
        // Reading a key the program does not know never adds it to the defaults.
        QCOMPARE(config_int(value, "no_such_key"), 0);
        QVERIFY(!DEFAULT_CONFIG.contains("no_such_key"));
    }

    void flag_rule_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("set");
        // The rule: false, null, zero numbers and empty texts, lists and objects are unset;
        // everything else is set, even the text "false".
        QTest::newRow("false") << js("false") << false;
        QTest::newRow("true") << js("true") << true;
        QTest::newRow("null") << js("null") << false;
        QTest::newRow("zero") << js("0") << false;
        QTest::newRow("zero point zero") << js("0.0") << false;
        QTest::newRow("one") << js("1") << true;
        QTest::newRow("minus one") << js("-1") << true;
        QTest::newRow("a half") << js("0.5") << true;
        QTest::newRow("empty text") << js("''") << false;
        QTest::newRow("text false") << js("'false'") << true;
        QTest::newRow("text zero") << js("'0'") << true;
        QTest::newRow("empty list") << js("[]") << false;
        QTest::newRow("list of zero") << js("[0]") << true;
        QTest::newRow("empty object") << js("{}") << false;
        QTest::newRow("object") << js("{'a': false}") << true;
    }

    void flag_rule()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, set);
        const json v = json::parse(value.toStdString());
        QCOMPARE(flag_is_set(v), set);
        json record = json::object();
        record["show_line_numbers"] = v;
        // config_flag applies the same rule to a value stored in a record.
        QCOMPARE(config_flag(record, "show_line_numbers"), set);
    }

    void save_creates_missing_folder()
    {
        // CONFIG_PATH now points two folders deep, into folders that do not exist yet; saving must
        // create them.
        CONFIG_PATH = home->file("a/b/settings.json");
        QVERIFY(save_config(load_config()));
        QCOMPARE(json::parse(read_all(CONFIG_PATH).toStdString()), DEFAULT_CONFIG);
    }

    void failed_save_keeps_the_old_file()
    {
        // A folder standing at the path: nothing to replace, nothing harmed.
        QVERIFY(QDir().mkpath(CONFIG_PATH + "/inside"));
        // With a folder at the path the save fails, and the folder and its contents stay.
        QVERIFY(!save_config(load_config()));
        QVERIFY(QFileInfo(CONFIG_PATH + "/inside").isDir());
        QVERIFY(QDir(CONFIG_PATH).removeRecursively());

#ifdef Q_OS_UNIX
        // A disk that fills up in the middle of the write.
        const QByteArray old = js("{'theme': 'retro', 'mine': 1}");
        write_all(CONFIG_PATH, old);
        json record = load_config();
        record["open_files"] = json::array();
        // Two thousand paths make the record far larger than the 4096-byte limit set below.
        for (int i = 0; i < 2000; ++i)
            record["open_files"].push_back("/some/long/path/to/a/file/" + std::to_string(i));
        struct rlimit saved;
        getrlimit(RLIMIT_FSIZE, &saved);
        // SIGXFSZ is ignored, so a write past the limit fails with an error instead of ending the
        // process.
        auto *previous = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        small.rlim_cur = 4096;
        // From here no file may grow beyond 4096 bytes.
        setrlimit(RLIMIT_FSIZE, &small);
        const bool saved_ok = save_config(record);
        // The limit and the signal handler are restored before any check, so a failing check
        // cannot leave them in place.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        QVERIFY(!saved_ok);
        // The old file's bytes are untouched by the failed save.
        QCOMPARE(read_all(CONFIG_PATH), old);
        // Only the config file remains in the home folder: no partial or temporary file is left
        // behind.
        QCOMPARE(QDir(home->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{".scribolt_config.json"});
#endif
    }
};

// These tests need no application object.
QTEST_APPLESS_MAIN(TestSettingsStore)
#include "tst_settings_store.moc"
