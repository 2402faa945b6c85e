// The built-in families, the custom theme file and the pure theme lookups.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include "app/paths.h"
#include "settings/json_format.h"
#include "support/test_home.h"
#include "themes/hex_colour.h"
#include "themes/theme_catalogue.h"

namespace {

// Lists a json object's keys in iteration order, so the comparisons below check key order as well
// as key set.
QStringList keys_of(const json &map)
{
    QStringList keys;
    for (auto it = map.begin(); it != map.end(); ++it)
        keys << qstr(it.key());
    return keys;
}

QStringList values_of(const json &map)
{
    QStringList values;
    // Every value must be a string, so this is only used on colour maps.
    for (auto it = map.begin(); it != map.end(); ++it)
        values << qstr(it.value().get<std::string>());
    return values;
}

// JSON text written with single quotes, for readable tables.
QByteArray js(const char *text) { return QByteArray(text).replace('\'', '"'); }

// Turns COLOUR_KEYS into a QStringList so it can be compared with keys_of().
QStringList colour_keys()
{
    QStringList keys;
    for (const char *key : COLOUR_KEYS)
        keys << QLatin1String(key);
    return keys;
}

}  // namespace

class TestThemeCatalogue : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;

private slots:
    // Each test gets a fresh TestHome, which points HOME at an empty temporary folder and
    // recomputes the paths, so the theme folder and file start absent. cleanup() restores the old
    // HOME.
    void init() { home = std::make_unique<TestHome>(); }
    void cleanup() { home.reset(); }

    void catalogue_shape()
    {
        QCOMPARE(keys_of(BUILTIN_THEMES), QStringList({"standard", "professional", "retro"}));
        QCOMPARE(colour_keys(),
                 QStringList({"app_bg", "pane", "main_1", "main_2", "text", "text_area_bg",
                              "line_number_bg", "line_number_text", "sidebar_bg", "sidebar_header",
                              "button_bg", "button_border", "accent"}));
        // The display names are matched by position against the counter i, which follows the
        // family order checked above.
        const QStringList displays = {"Standard", "Professional", "Retro"};
        int i = 0;
        for (auto it = BUILTIN_THEMES.begin(); it != BUILTIN_THEMES.end(); ++it, ++i) {
            QCOMPARE(keys_of(it.value()), QStringList({"name", "display", "light", "dark"}));
            // Each family's name field must equal its own key.
            QCOMPARE(it.value()["name"].get<std::string>(), it.key());
            QCOMPARE(qstr(it.value()["display"].get<std::string>()), displays[i]);
            QCOMPARE(keys_of(it.value()["light"]), colour_keys());
            QCOMPARE(keys_of(it.value()["dark"]), colour_keys());
        }
    }

    void catalogue_colours_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("colours");  // in catalogue key order
        QTest::newRow("standard light")
            << "standard"
            << "light" << QStringList{"#F2F2F2", "#EFEFF0", "#F7F7F7", "#F2F2F2", "#111111",
                                      "#FFFFFF", "#CCF2EF", "#777777", "#F7F7F7", "#F7F7F7",
                                      "#EFEFF0", "#d0d0d0", "#5A8CFF"};
        QTest::newRow("standard dark")
            << "standard"
            << "dark" << QStringList{"#2b2b2b", "#1e1e1e", "#141414", "#1b1b1b", "#e6e6e6",
                                     "#1e1e1e", "#2c2c2c", "#999999", "#262626", "#2b2b2b",
                                     "#1e1e1e", "#3a3a3a", "#5A8CFF"};
        QTest::newRow("professional light")
            << "professional"
            << "light" << QStringList{"#F3FBF6", "#ffffff", "#FFFFFF", "#F3FBF6", "#0F1720",
                                      "#FFFFFF", "#EEF8F2", "#2D5540", "#F3FBF6", "#F3FBF6",
                                      "#ffffff", "#e2efe6", "#2E8B57"};
        QTest::newRow("professional dark")
            << "professional"
            << "dark" << QStringList{"#0b1312", "#0f1615", "#07100f", "#0b1312", "#e8f2ee",
                                     "#0f1615", "#0e1a18", "#8fb7a6", "#0b1312", "#0b1312",
                                     "#0f1615", "#23302d", "#2E8B57"};
        QTest::newRow("retro light")
            << "retro"
            << "light" << QStringList{"#FFF6EA", "#FFF9F4", "#FFF9F4", "#FFF6EA", "#222222",
                                      "#FFF9F4", "#FFF1DC", "#7A5A40", "#FFF6EA", "#FFF6EA",
                                      "#FFF9F4", "#dceff0", "#D97A00"};
        QTest::newRow("retro dark")
            << "retro"
            << "dark" << QStringList{"#071024", "#0f1724", "#071020", "#081226", "#E6F0F6",
                                     "#0f1724", "#08122a", "#9fb6d5", "#071024", "#071024",
                                     "#0f1724", "#1f2540", "#D97A00"};
    }

    void catalogue_colours()
    {
        QFETCH(QString, family);
        QFETCH(QString, mode);
        QFETCH(QStringList, colours);
        // The values are compared in catalogue key order, so two swapped colours fail even when
        // the set of values matches.
        QCOMPARE(values_of(BUILTIN_THEMES[sstr(family)][sstr(mode)]), colours);
    }

    void default_custom_theme_copies_standard()
    {
        // Unlike the built-in families, the default record has no display member.
        const json record = default_custom_theme();
        QCOMPARE(keys_of(record), QStringList({"name", "light", "dark"}));
        QCOMPARE(record["name"], json("custom"));
        QCOMPARE(record["light"], BUILTIN_THEMES["standard"]["light"]);
        QCOMPARE(record["dark"], BUILTIN_THEMES["standard"]["dark"]);
    }

    // The file the first start writes, byte for byte.
    void default_file_exact_format()
    {
        // With no file present, load_or_create_custom_theme() must write the default and return
        // it.
        QFile::remove(CUSTOM_THEME_PATH);
        QCOMPARE(load_or_create_custom_theme(), default_custom_theme());
        const QString map_light =
            "    \"app_bg\": \"#F2F2F2\",\n    \"pane\": \"#EFEFF0\",\n"
            "    \"main_1\": \"#F7F7F7\",\n    \"main_2\": \"#F2F2F2\",\n"
            "    \"text\": \"#111111\",\n    \"text_area_bg\": \"#FFFFFF\",\n"
            "    \"line_number_bg\": \"#CCF2EF\",\n    \"line_number_text\": \"#777777\",\n"
            "    \"sidebar_bg\": \"#F7F7F7\",\n    \"sidebar_header\": \"#F7F7F7\",\n"
            "    \"button_bg\": \"#EFEFF0\",\n    \"button_border\": \"#d0d0d0\",\n"
            "    \"accent\": \"#5A8CFF\"\n";
        const QString map_dark =
            "    \"app_bg\": \"#2b2b2b\",\n    \"pane\": \"#1e1e1e\",\n"
            "    \"main_1\": \"#141414\",\n    \"main_2\": \"#1b1b1b\",\n"
            "    \"text\": \"#e6e6e6\",\n    \"text_area_bg\": \"#1e1e1e\",\n"
            "    \"line_number_bg\": \"#2c2c2c\",\n    \"line_number_text\": \"#999999\",\n"
            "    \"sidebar_bg\": \"#262626\",\n    \"sidebar_header\": \"#2b2b2b\",\n"
            "    \"button_bg\": \"#1e1e1e\",\n    \"button_border\": \"#3a3a3a\",\n"
            "    \"accent\": \"#5A8CFF\"\n";
        // Two-space indent at the top level and four inside the maps, with no newline after the
        // closing brace.
        QString expected = "{\n  \"name\": \"custom\",\n  \"light\": {\n" + map_light
                           + "  },\n  \"dark\": {\n" + map_dark + "  }\n}";
#ifdef Q_OS_WIN
        // On Windows the expected text uses CRLF line ends.
        expected.replace("\n", "\r\n");
#endif
        QCOMPARE(QString::fromUtf8(read_all(CUSTOM_THEME_PATH)), expected);
    }

    void themes_dir_is_private()
    {
        QDir(THEMES_DIR).removeRecursively();
        ensure_themes_dir();
        const QFileInfo info(THEMES_DIR);
        QVERIFY(info.isDir());
        // The folder must grant no read to group or others, no write to others and no execute to
        // group or others. Owner bits and group write are outside the mask.
        QCOMPARE(info.permissions()
                     & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeGroup
                        | QFile::ExeOther),
                 QFile::Permissions());
    }

    void save_round_trip()
    {
        json record = default_custom_theme();
        record["light"]["pane"] = "#abc";
        record["note"] = "caf\xc3\xa9";  // non-ASCII is escaped on disk
        QVERIFY(save_custom_theme(record));
        QVERIFY(read_all(CUSTOM_THEME_PATH).contains("\"note\": \"caf\\u00e9\""));
        QCOMPARE(load_custom_theme(), record);
    }

    void save_fails_without_directory()
    {
        QDir(THEMES_DIR).removeRecursively();
        // A regular file at THEMES_DIR's path stands where the folder would be, so saving must
        // fail and loading must give the empty json value.
        write_all(THEMES_DIR, "a file where the folder belongs");
        QVERIFY(!save_custom_theme(default_custom_theme()));
        QCOMPARE(load_custom_theme(), json());
    }

    // What the reader turns into "no record" and what it returns as stored.
    void reading_the_file_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("is_record");
        QTest::newRow("nominal: object") << js("{'name': 'x', 'light': 5}") << true;
        QTest::newRow("nominal: empty object") << QByteArray("{}") << true;
        QTest::newRow("robustness: array") << QByteArray("[1, 2]") << false;
        QTest::newRow("robustness: string") << QByteArray("\"custom\"") << false;
        QTest::newRow("robustness: not JSON") << QByteArray("name = custom") << false;
        QTest::newRow("robustness: empty file") << QByteArray() << false;
        QTest::newRow("robustness: truncated") << js("{'name': 'cu") << false;
        // A leading UTF-8 byte-order mark is enough to make the content unreadable.
        QTest::newRow("robustness: byte-order mark")
            << QByteArray("\xEF\xBB\xBF{\"name\": \"custom\"}") << false;
        QTest::newRow("robustness: invalid UTF-8")
            << QByteArray("{\"name\": \"\xff\xfe\"}") << false;
        // The explicit length 5 keeps the bytes after the leading zero byte, where a plain C
        // string would end.
        QTest::newRow("robustness: binary") << QByteArray("\x00\x01\x02{}", 5) << false;
        // This is valid JSON of just over 2 MiB (2 × 1024 × 1024 'a' bytes plus the wrapper), yet
        // it is refused, so the reader has a size bound.
        QTest::newRow("robustness: huge")
            << (QByteArray("{\"pad\": \"") + QByteArray(2 * 1024 * 1024, 'a') + "\"}") << false;
    }

    void reading_the_file()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, is_record);
        write_all(CUSTOM_THEME_PATH, content);
        const json loaded = load_custom_theme();
        // A usable record must come back equal to the parsed bytes; any other content gives the
        // empty json value.
        if (is_record)
            QCOMPARE(loaded, json::parse(content.toStdString()));
        else
            QCOMPARE(loaded, json());
    }

    // A file the reader cannot use is replaced by the default, but not
    // before the user's text is kept beside it; one generation of backup.
    void unusable_file_is_kept_as_backup_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("backed_up");
        QTest::newRow("fault mended: trailing comma from hand-editing")
            << js("{'name': 'custom', 'light': {'pane': '#123456'},}") << true;
        QTest::newRow("fault mended: byte-order mark")
            << QByteArray("\xEF\xBB\xBF{\"name\": \"custom\"}") << true;
        QTest::newRow("fault mended: not JSON") << QByteArray("pane = #123") << true;
        QTest::newRow("fault mended: an array") << QByteArray("[1, 2]") << true;
        // load_custom_theme() accepts an empty object, yet here it counts as unusable, so it is
        // backed up and replaced.
        QTest::newRow("empty object") << QByteArray("{}") << true;
        // An empty file is replaced by the default, but there is no text to keep, so the older
        // backup survives.
        QTest::newRow("edge: empty file keeps no backup") << QByteArray() << false;
        QTest::newRow("nominal: a usable file is left alone")
            << js("{'name': 'custom', 'light': {'pane': '#123456'}}") << false;
    }
    void unusable_file_is_kept_as_backup()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, backed_up);
        // Seeding an older backup shows whether load_or_create replaced it (one generation) or
        // left it alone.
        write_all(custom_theme_backup_path(), "an older backup");
        write_all(CUSTOM_THEME_PATH, content);
        // Decided before load_or_create runs, because that call may rewrite the file. Content
        // counts as usable only when it is a non-empty object.
        const bool usable = load_custom_theme().is_object() && !load_custom_theme().empty();
        const json record = load_or_create_custom_theme();
        if (usable) {
            QCOMPARE(read_all(CUSTOM_THEME_PATH), content);
        } else {
            QCOMPARE(record, default_custom_theme());
            // The replacement must be byte-identical to format_json() of the default.
            QCOMPARE(read_all(CUSTOM_THEME_PATH), format_json(default_custom_theme()));
        }
        QCOMPARE(read_all(custom_theme_backup_path()),
                 backed_up ? content : QByteArray("an older backup"));
        QCOMPARE(custom_theme_backup_path(), CUSTOM_THEME_PATH + ".bak");
    }

    void missing_file_makes_no_backup()
    {
        QVERIFY(!QFileInfo::exists(CUSTOM_THEME_PATH));
        QCOMPARE(load_or_create_custom_theme(), default_custom_theme());
        QVERIFY(!QFileInfo::exists(custom_theme_backup_path()));
    }

    void load_folder_in_place_of_file()
    {
        // mkpath puts a folder at the theme file's own path.
        QVERIFY(QDir().mkpath(CUSTOM_THEME_PATH));
        QCOMPARE(load_custom_theme(), json());
        // The default cannot replace a folder; the record is still usable.
        QCOMPARE(load_or_create_custom_theme(), default_custom_theme());
        // The folder is left in place; the default exists only in memory.
        QVERIFY(QFileInfo(CUSTOM_THEME_PATH).isDir());
    }

    void resolving_keys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::newRow("standard") << "standard"
                                  << "standard";
        QTest::newRow("professional") << "professional"
                                      << "professional";
        QTest::newRow("retro") << "retro"
                               << "retro";
        // Lookup is case-sensitive: "Retro" is not a family, so it falls back to Standard, as do
        // unknown and empty keys.
        QTest::newRow("other case") << "Retro"
                                    << "standard";
        QTest::newRow("unknown") << "solarized"
                                 << "standard";
        QTest::newRow("empty") << ""
                               << "standard";
    }

    void resolving_keys()
    {
        QFETCH(QString, key);
        QFETCH(QString, name);
        // The custom record is passed but plays no part for the built-in keys.
        QCOMPARE(resolve_theme(key, default_custom_theme()), BUILTIN_THEMES[sstr(name)]);
    }

    void resolve_custom()
    {
        json custom = {{"name", "mine"}};
        // "custom" returns the given record as it is, keeping the name "mine", with no completion
        // from Standard.
        QCOMPARE(resolve_theme("custom", custom), custom);
        const json empty = {
            {"name", "custom"}, {"light", json::object()}, {"dark", json::object()}};
        // A null or empty record becomes a skeleton with empty maps, not a copy of Standard.
        QCOMPARE(resolve_theme("custom", json()), empty);
        QCOMPARE(resolve_theme("custom", json::object()), empty);
    }

    void colours_of_a_mode_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray standard_dark =
            QByteArray::fromStdString(BUILTIN_THEMES["standard"]["dark"].dump());
        QTest::newRow("nominal: own map")
            << js("{'light': {'pane': '#111'}, 'dark': {'pane': '#222'}}") << true
            << js("{'pane': '#222'}");
        QTest::newRow("nominal: empty map stays empty")
            << js("{'light': {}, 'dark': {}}") << true << QByteArray("{}");
        // A missing member, a member that is not a map, or a record that is not a map all give the
        // whole Standard map for that mode. An empty map is kept as it is.
        QTest::newRow("fallback: member missing")
            << js("{'light': {'pane': '#111'}}") << true << standard_dark;
        QTest::newRow("robustness: member not a map")
            << js("{'dark': '#222'}") << true << standard_dark;
        QTest::newRow("robustness: record not a map") << QByteArray("[]") << true << standard_dark;
        // Non-text values are dropped one at a time: 5 and null go, '#eee' stays.
        QTest::newRow("robustness: values not text dropped")
            << js("{'dark': {'pane': 5, 'text': '#eee', 'accent': null}}") << true
            << js("{'text': '#eee'}");
    }

    void colours_of_a_mode()
    {
        QFETCH(QByteArray, record);
        QFETCH(bool, dark);
        QFETCH(QByteArray, expected);
        QCOMPARE(colours_for_mode(json::parse(record.toStdString()), dark),
                 json::parse(expected.toStdString()));
    }

    void completing_a_record_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QByteArray>("light_changes");  // over the Standard light map
        QTest::addColumn<QByteArray>("dark_changes");   // over the Standard dark map
        QTest::newRow("nominal: partial light, no dark")
            << js("{'name': 'x', 'light': {'pane': 'red', 'text': '#abc'}}")
            << js("{'text': '#abc'}") << QByteArray("{}");
        QTest::newRow("fault mended: text that is not a colour takes the Standard value")
            << js("{'dark': {'accent': '#', 'pane': '#1}2', 'text': '#ABC', 'main_1': 'red'}}")
            << QByteArray("{}") << js("{'text': '#ABC'}");
        QTest::newRow("robustness: unknown keys dropped")
            << js("{'light': {'glow': '#123456', 'main_1': '#010101'}}")
            << js("{'main_1': '#010101'}") << QByteArray("{}");
        QTest::newRow("robustness: values not text")
            << js("{'light': {'pane': 5, 'text': ['#fff']}, 'dark': {'text': null}}")
            << QByteArray("{}") << QByteArray("{}");
        QTest::newRow("robustness: members not maps")
            << js("{'light': '#fff', 'dark': [1]}") << QByteArray("{}") << QByteArray("{}");
        // A number in place of a record gives the plain default.
        QTest::newRow("robustness: not a record")
            << QByteArray("42") << QByteArray("{}") << QByteArray("{}");
    }

    void completing_a_record()
    {
        QFETCH(QByteArray, record);
        QFETCH(QByteArray, light_changes);
        QFETCH(QByteArray, dark_changes);
        // Starting from the default means every key not listed must hold its Standard value. The
        // name must also become "custom", as in the first row, where 'x' is replaced.
        json expected = default_custom_theme();
        const json light = json::parse(light_changes.toStdString());
        const json dark = json::parse(dark_changes.toStdString());
        for (auto it = light.begin(); it != light.end(); ++it)
            expected["light"][it.key()] = it.value();
        for (auto it = dark.begin(); it != dark.end(); ++it)
            expected["dark"][it.key()] = it.value();
        const json complete = ensure_theme_complete(json::parse(record.toStdString()));
        QCOMPARE(complete, expected);
        // Key order is checked too: name, light, dark, and each map in COLOUR_KEYS order.
        QCOMPARE(keys_of(complete), QStringList({"name", "light", "dark"}));
        QCOMPARE(keys_of(complete["light"]), colour_keys());
        QCOMPARE(keys_of(complete["dark"]), colour_keys());
    }

    void hex_text_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("normalized");  // with fallback "#F00"
        QTest::newRow("six digits") << "#A1b2C3" << true << "#A1b2C3";
        QTest::newRow("three digits") << "#abc" << true << "#abc";
        // Whitespace on both sides is trimmed before checking and normalising: "  #123456\t" gives
        // "#123456".
        QTest::newRow("surrounding space") << "  #123456\t" << true << "#123456";
        QTest::newRow("fault mended: not hex digits") << "#xyz" << false << "#F00";
        QTest::newRow("fault mended: a brace that breaks style sheets")
            << "#1}2" << false << "#F00";
        QTest::newRow("fault mended: six characters, one not hex") << "#12345g" << false << "#F00";
        QTest::newRow("hex digits in either case") << "#aBcDeF" << true << "#aBcDeF";
        // Only a hash followed by exactly 3 or 6 hex digits is valid, so 2, 4 and 8 digits are all
        // rejected.
        QTest::newRow("two digits") << "#12" << false << "#F00";
        QTest::newRow("four digits") << "#1234" << false << "#F00";
        QTest::newRow("eight digits") << "#12345678" << false << "#F00";
        QTest::newRow("no hash") << "123456" << false << "#F00";
        QTest::newRow("colour name") << "red" << false << "#F00";
        QTest::newRow("hash alone") << "#" << false << "#F00";
        QTest::newRow("empty") << "" << false << "#F00";
        QTest::newRow("null") << QString() << false << "#F00";
    }

    void hex_text()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, normalized);
        QCOMPARE(is_valid_hex(text), valid);
        // Valid text keeps its letter case ("#A1b2C3" stays as it is); invalid text yields the
        // fallback as given.
        QCOMPARE(normalize_hex(text, "#F00"), normalized);
    }
};

// The GUI-less main is enough because these tests create no widgets.
QTEST_GUILESS_MAIN(TestThemeCatalogue)
#include "tst_theme_catalogue.moc"
