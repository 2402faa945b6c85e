// Theme state, application, family choice and dark mode on the main window.
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include "app/paths.h"
#include "app/simple_editor.h"
#include "editor/code_editor.h"
#include "editor/find_replace_panel.h"
#include "settings/json_format.h"
#include "settings/settings_store.h"
#include "support/test_support.h"
#include "support/window_probe.h"
#include "themes/theme_catalogue.h"
#include "themes/theme_style.h"

namespace {

// JSON text written with single quotes, for readable tables.
json js(const char *text) { return json::parse(QByteArray(text).replace('\'', '"').toStdString()); }

// Parses with exceptions off, so a missing or malformed settings file gives a discarded value
// instead of throwing, and any comparison made on it fails rather than aborting the test run.
json settings_on_disk() { return json::parse(read_all(CONFIG_PATH).toStdString(), nullptr, false); }

// Reads the whole stored config, changes one key and saves it back, so the other settings stay as
// they were. A failed save ends only this helper, but the failure is still recorded against the
// calling test.
void write_settings(const char *key, const json &value)
{
    json config = load_config();
    config[key] = value;
    QVERIFY(save_config(config));
}

// The checked entry of the Themes submenu, or "" when none is checked.
QString checked_theme(SimpleEditor &window)
{
    // Only these four texts count, so any other checked entry in the same submenu is ignored.
    const QStringList labels = {"Standard", "Professional", "Retro", "Custom"};
    // Walks every top-level menu and every submenu titled "Themes" in it, and returns the first
    // checked family found.
    for (QAction *top : probe(window).menu_bar()->actions()) {
        if (!top->menu())
            continue;
        for (QAction *entry : top->menu()->actions()) {
            if (!entry->menu() || entry->menu()->title() != QLatin1String("Themes"))
                continue;
            for (QAction *theme : entry->menu()->actions()) {
                if (theme->isChecked() && labels.contains(theme->text()))
                    return theme->text();
            }
        }
    }
    // Used when no family entry is checked, or when no "Themes" submenu exists at all.
    return QString();
}

// Each family in each mode, and the default custom theme.
void add_theme_variants()
{
    // Gives eight rows, one for each family in light and in dark. The "custom" rows resolve to the
    // default custom record.
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("dark");
    for (const char *family : {"standard", "professional", "retro", "custom"}) {
        QTest::addRow("%s light", family) << family << false;
        QTest::addRow("%s dark", family) << family << true;
    }
}

// The strongest contrast of any pixel in `area` of `image` against `background`.
double strongest_contrast(const QImage &image, const QRect &area, const QColor &background)
{
    // Starts at 1.0, the ratio of a colour against itself, so an area lying wholly outside the
    // image yields 1.0.
    double strongest = 1.0;
    // Clipping to the image keeps every pixelColor call within the grabbed pixels.
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            strongest = qMax(strongest, contrast_ratio(image.pixelColor(x, y), background));
    }
    return strongest;
}

// Expected editor rule for retro in dark mode. Tests look for it as a substring of the window
// sheet.
const QString RETRO_DARK_EDITOR = QStringLiteral(
    "QPlainTextEdit { background-color: #0f1724; color: #E6F0F6; border: 1px solid #1f2540; }");
// Expected editor rule for standard in light mode, shared by every fallback case that lands on
// standard light.
const QString STANDARD_LIGHT_EDITOR = QStringLiteral(
    "QPlainTextEdit { background-color: #FFFFFF; color: #111111; border: 1px solid #d0d0d0; }");

}  // namespace

// Qt Test calls init before each test function and cleanup after it, so each test starts from a
// new TestHome and the previous one is released first.
class TestThemeWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;

private slots:
    void init() { home = std::make_unique<TestHome>(); }
    void cleanup() { home.reset(); }

    // "replaced" means the constructor must discard the file and write the default custom record
    // in its place. Of these rows, only objects that carry a name survive; a missing file, an
    // empty object, an array and non-JSON text are all replaced.
    void constructor_loads_or_creates_custom_file_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("missing") << false << QByteArray() << true;
        QTest::newRow("empty object") << true << QByteArray("{}") << true;
        QTest::newRow("array") << true << QByteArray("[{\"name\": \"custom\"}]") << true;
        QTest::newRow("not JSON") << true << QByteArray("light: #fff") << true;
        QTest::newRow("only name kept") << true << QByteArray("{\"name\": \"custom\"}") << false;
        QTest::newRow("own colours kept")
            << true << QByteArray("{\n\"name\": \"custom\", \"light\": {\"pane\": \"#123\"}}")
            << false;
    }

    void constructor_loads_or_creates_custom_file()
    {
        QFETCH(bool, present);
        QFETCH(QByteArray, content);
        QFETCH(bool, replaced);
        // Removing the file first means the row's "present" flag alone decides whether the
        // constructor finds one.
        QFile::remove(CUSTOM_THEME_PATH);
        if (present)
            write_all(CUSTOM_THEME_PATH, content);

        SimpleEditor window;
        if (replaced) {
            QCOMPARE(probe(window).custom_theme(), default_custom_theme());
            // The rewritten file must match format_json of the default record byte for byte.
            QCOMPARE(read_all(CUSTOM_THEME_PATH), format_json(default_custom_theme()));
        } else {
            QCOMPARE(probe(window).custom_theme(), json::parse(content.toStdString()));
            // A kept file is not rewritten. The embedded newline in the "own colours kept" row
            // would be lost by any reformatting, so this compare catches one.
            QCOMPARE(read_all(CUSTOM_THEME_PATH), content);
        }
        // Loading the custom record must not leave the window in preview mode.
        QVERIFY(!probe(window).theme_preview_mode().has_value());
    }

    // The settings ask for custom, but the stored record has no colour maps. The window falls back
    // to the standard key and record, while _resolve_theme still returns the record unchanged. The
    // fallback therefore happens when the theme is applied, not when it is resolved.
    void custom_record_without_maps_applies_standard()
    {
        write_all(CUSTOM_THEME_PATH, "{\"name\": \"custom\"}");
        write_settings("theme", "custom");
        SimpleEditor window;
        QCOMPARE(probe(window).current_theme_key(), QStringLiteral("standard"));
        QCOMPARE(probe(window).applied_theme(), BUILTIN_THEMES["standard"]);
        QVERIFY(window.styleSheet().contains(STANDARD_LIGHT_EDITOR));
        QCOMPARE(window._resolve_theme("custom"), js("{'name': 'custom'}"));
    }

    // Keys match exactly: "retro" finds the built-in, but "Retro" falls back to standard. A null
    // custom record resolves to a skeleton with the name and two empty maps.
    void resolve_theme_keys()
    {
        SimpleEditor window;
        probe(window).custom_theme() = js("{'name': 'custom', 'light': {'pane': '#010'}}");
        QCOMPARE(window._resolve_theme("custom"), probe(window).custom_theme());
        QCOMPARE(window._resolve_theme("retro"), BUILTIN_THEMES["retro"]);
        QCOMPARE(window._resolve_theme("Retro"), BUILTIN_THEMES["standard"]);
        probe(window).custom_theme() = json();
        QCOMPARE(window._resolve_theme("custom"),
                 js("{'name': 'custom', 'light': {}, 'dark': {}}"));
    }

    // With no argument the result follows the dark_mode flag. An explicit true picks the light map
    // and false the dark one, whatever the flag says. apply_theme itself leaves the flag alone,
    // which is why it is set by hand here.
    void theme_colors_follow_mode_and_preview()
    {
        SimpleEditor window;
        probe(window).dark_mode() = true;
        window.apply_theme("retro", true);
        QCOMPARE(window.theme_colors(), BUILTIN_THEMES["retro"]["dark"]);
        QCOMPARE(window.theme_colors(true), BUILTIN_THEMES["retro"]["light"]);
        probe(window).dark_mode() = false;
        QCOMPARE(window.theme_colors(), BUILTIN_THEMES["retro"]["light"]);
        QCOMPARE(window.theme_colors(false), BUILTIN_THEMES["retro"]["dark"]);

        // With no applied record the current key decides.
        probe(window).applied_theme() = json::object();
        // Once the applied record is emptied, the colours come from the built-in named by the
        // current key.
        probe(window).current_theme_key() = "professional";
        QCOMPARE(window.theme_colors(), BUILTIN_THEMES["professional"]["light"]);
    }

    // The returned map is a copy. Editing or erasing its entries changes neither the applied
    // record nor the BUILTIN_THEMES table.
    void theme_colors_returns_a_copy()
    {
        SimpleEditor window;
        window.apply_theme("retro", false);
        json colours = window.theme_colors();
        colours["pane"] = "#000000";
        colours.erase("text");
        QCOMPARE(window.theme_colors(), BUILTIN_THEMES["retro"]["light"]);
        QCOMPARE(probe(window).applied_theme(), BUILTIN_THEMES["retro"]);
        QCOMPARE(BUILTIN_THEMES["retro"]["light"]["pane"], json("#FFF9F4"));
    }

    // A record whose maps are empty reports no colours at all, yet the status bar and the editor
    // are still styled from standard light. The current key also takes the record's name, "bare".
    void empty_map_styles_from_standard()
    {
        SimpleEditor window;
        window.apply_theme(js("{'name': 'bare', 'light': {}, 'dark': {}}"), false);
        QCOMPARE(window.theme_colors(), json::object());
        QCOMPARE(probe(window).status_bar()->styleSheet(),
                 QStringLiteral("background-color: #F2F2F2; color: #111111;"));
        QVERIFY(window.styleSheet().contains(STANDARD_LIGHT_EDITOR));
        QCOMPARE(probe(window).current_theme_key(), QStringLiteral("bare"));
    }

    // Completion rebuilds the record from the default custom record. Only the accepted "#abc"
    // override survives; "tomato" is replaced by the default pane "#EFEFF0", and even the name
    // comes from the default rather than "mine". The light map ends with 13 entries, and the
    // missing dark map is filled from standard dark.
    void ensure_theme_complete_example()
    {
        SimpleEditor window;
        const json complete = window._ensure_theme_complete(
            js("{'name': 'mine', 'light': {'pane': 'tomato', 'text': '#abc'}}"));
        json expected = default_custom_theme();
        expected["light"]["text"] = "#abc";
        QCOMPARE(complete, expected);
        QCOMPARE(complete["light"]["pane"], json("#EFEFF0"));
        QCOMPARE(complete["light"].size(), size_t(13));
        QCOMPARE(complete["dark"], BUILTIN_THEMES["standard"]["dark"]);
    }

    // Each row's family is JSON text written with single quotes, so "'retro'" is a key given as a
    // JSON string and a braced text is a full record. "key" is the current key expected
    // afterwards.
    void apply_theme_data()
    {
        QTest::addColumn<QByteArray>("family");  // a record, or a key as a JSON string
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("applied");  // the family whose colours show
        QTest::addColumn<QString>("bar");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("editor");
        const QString std_bar = "background-color: #F7F7F7;";
        const QString std_status = "background-color: #F2F2F2; color: #111111;";
        QTest::newRow("nominal: retro dark")
            << QByteArray("'retro'") << true << "retro"
            << "retro"
            << "background-color: #071020;"
            << "background-color: #081226; color: #E6F0F6;" << RETRO_DARK_EDITOR;
        // An unknown key falls back to the standard colours in the requested dark mode.
        QTest::newRow("fallback: unknown key")
            << QByteArray("'amber'") << true << "standard"
            << "standard"
            << "background-color: #141414;"
            << "background-color: #1b1b1b; color: #e6e6e6;"
            << "QPlainTextEdit { background-color: #1e1e1e; color: #e6e6e6; "
               "border: 1px solid #3a3a3a; }";
        // A record lacking its dark map falls back to standard entirely, even though only light
        // mode is asked for.
        QTest::newRow("fallback: record without dark")
            << QByteArray("{'name': 'half', 'light': {'main_1': '#123456'}}") << false << "standard"
            << "standard" << std_bar << std_status << STANDARD_LIGHT_EDITOR;
        // A non-object value also falls back to standard.
        QTest::newRow("fallback: not a record")
            << QByteArray("[1, 2]") << false << "standard"
            << "standard" << std_bar << std_status << STANDARD_LIGHT_EDITOR;
        QTest::newRow("nominal: record without name keeps the key")
            << QByteArray::fromStdString(json{{"light", BUILTIN_THEMES["retro"]["light"]},
                                              {"dark", BUILTIN_THEMES["retro"]["dark"]}}
                                             .dump())
            << true << "professional"
            << "retro"
            << "background-color: #071020;"
            << "background-color: #081226; color: #E6F0F6;" << RETRO_DARK_EDITOR;
    }

    void apply_theme()
    {
        QFETCH(QByteArray, family);
        QFETCH(bool, dark);
        QFETCH(QString, key);
        QFETCH(QString, applied);
        QFETCH(QString, bar);
        QFETCH(QString, status);
        QFETCH(QString, editor);

        // Two tabs let the test check that re-theming keeps the row pattern shown on every editor,
        // not just one.
        SimpleEditor window;
        window.new_file();
        window.new_file();
        // Presetting the key to "professional" lets the nameless-record row show that the key is
        // kept.
        probe(window).current_theme_key() = "professional";
        probe(window).show_line_pattern() = true;
        // Snapshot of the settings file, used to prove that apply_theme writes nothing unless
        // asked.
        const QByteArray settings_before = read_all(CONFIG_PATH);

        window.apply_theme(js(family.constData()), dark);

        QCOMPARE(probe(window).current_theme_key(), key);
        // The flag stays false, so the mode must be chosen explicitly. Passing !dark picks the
        // dark map when dark is true, following the mapping shown in
        // theme_colors_follow_mode_and_preview.
        QCOMPARE(window.theme_colors(!dark),
                 BUILTIN_THEMES[sstr(applied)][dark ? "dark" : "light"]);
        QCOMPARE(probe(window).button_bar()->styleSheet(), bar);
        QCOMPARE(probe(window).status_bar()->styleSheet(), status);
        QVERIFY2(window.styleSheet().contains(editor), qPrintable(window.styleSheet()));
        // Each tab must still be a CodeEditor whose row pattern survives the new style sheet.
        for (int i = 0; i < probe(window).tabs()->count(); ++i) {
            auto *code = dynamic_cast<CodeEditor *>(probe(window).tabs()->widget(i));
            QVERIFY(code);
            QVERIFY(code->row_pattern_visible());
        }
        // The caller owns the flag and the settings.
        QVERIFY(!probe(window).dark_mode());
        // Compared as raw bytes, so even a rewrite with identical content would fail.
        QCOMPARE(read_all(CONFIG_PATH), settings_before);
    }

    void apply_theme_colours_the_widgets()
    {
        SimpleEditor window;
        window.new_file();
        // The window is shown and polished so the style sheet is resolved into the widgets'
        // palettes before they are read.
        window.show();
        window.apply_theme("retro", true);
        auto *editor = window.current_editor();
        QVERIFY(editor);
        editor->ensurePolished();
        probe(window).status_bar()->ensurePolished();
        probe(window).button_bar()->ensurePolished();
        QCOMPARE(editor->palette().color(QPalette::Base), QColor("#0f1724"));
        QCOMPARE(editor->palette().color(QPalette::Text), QColor("#E6F0F6"));
        QCOMPARE(probe(window).status_bar()->palette().color(QPalette::Window), QColor("#081226"));
        QCOMPARE(probe(window).button_bar()->palette().color(QPalette::Window), QColor("#071020"));
    }

    void apply_theme_persists_on_request()
    {
        SimpleEditor window;
        // The third argument writes both theme and dark_mode to the settings, but the window's own
        // dark_mode flag still stays false.
        window.apply_theme("professional", true, true);
        const json settings = settings_on_disk();
        QCOMPARE(settings["theme"], json("professional"));
        QCOMPARE(settings["dark_mode"], json(true));
        QVERIFY(!probe(window).dark_mode());
    }

    void set_theme_family_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<bool>("custom_file");
        QTest::addColumn<QString>("key");
        // An empty "stored" value means no settings file may exist after the call.
        QTest::addColumn<QString>("stored");  // settings "theme", "" when nothing is written
        QTest::addColumn<QString>("checked");
        QTest::newRow("family") << "retro" << true << "retro"
                                << "retro"
                                << "Retro";
        QTest::newRow("custom from file") << "custom" << true << "custom"
                                          << "custom"
                                          << "Custom";
        QTest::newRow("custom without file") << "custom" << false << "custom"
                                             << "custom"
                                             << "Custom";
        // A case-mismatched key is rejected: the window lands on standard, checks "Standard" and
        // writes no settings.
        QTest::newRow("unknown key") << "Retro" << true << "standard"
                                     << ""
                                     << "Standard";
    }

    void set_theme_family()
    {
        QFETCH(QString, choice);
        QFETCH(bool, custom_file);
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, checked);

        SimpleEditor window;
        // Setting the flag first means the written settings must record dark_mode as true.
        probe(window).dark_mode() = true;
        const json own = js("{'name': 'custom', 'light': {}, 'dark': {'main_1': '#0a0a0a'}}");
        if (custom_file)
            write_all(CUSTOM_THEME_PATH, format_json(own));
        else
            QFile::remove(CUSTOM_THEME_PATH);

        window.set_theme_family(choice);

        QCOMPARE(probe(window).current_theme_key(), key);
        // The settings file must not have been created at all.
        if (stored.isEmpty()) {
            QVERIFY(!QFile::exists(CONFIG_PATH));
        } else {
            const json settings = settings_on_disk();
            QCOMPARE(settings["theme"], json(sstr(stored)));
            QCOMPARE(settings["dark_mode"], json(true));
        }
        // Choosing custom re-reads the file. When present, its record is used as is; when absent,
        // the default is used and written back. Either way the record is applied and stored.
        if (choice == "custom") {
            const json expected = custom_file ? own : default_custom_theme();
            QCOMPARE(probe(window).custom_theme(), expected);
            QCOMPARE(probe(window).applied_theme(), expected);
            QCOMPARE(read_all(CUSTOM_THEME_PATH), format_json(expected));
        }
        // Retries until the menu shows the expected check, so a menu update that runs later
        // through the event loop still passes.
        QTRY_COMPARE(checked_theme(window), checked);
    }

    // The window sheet keeps its themed rules first and adds the menus'
    // highlight after them; the highlighted entry shows on screen.
    void menu_entries_show_their_state_data() { add_theme_variants(); }
    void menu_entries_show_their_state()
    {
        QFETCH(QString, family);
        QFETCH(bool, dark);
        SimpleEditor window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        probe(window).dark_mode() = dark;  // a screen change re-applies the window's mode
        window.apply_theme(json(sstr(family)), dark);
        // Recomputes the slots the window used, so the expected sheet prefix can be built
        // independently.
        const ColourSlots colours = colour_slots(probe(window).applied_theme(), dark);
        const QString sheet = window.styleSheet();
        // The themed window sheet must come first, followed by a newline and then the extra menu
        // rules.
        QVERIFY(sheet.startsWith(window_style_sheet(base_button_style_text(), colours) + '\n'));
        // The highlight rule begins its own line after the themed rules.
        QVERIFY(sheet.contains(QLatin1String("\nQMenu::item:selected { ")));

        QMenu *file_menu = probe(window).menu_bar()->actions().value(0)->menu();
        // The menu must be visible for grab to render its entries and for actionGeometry to be
        // laid out.
        file_menu->popup(window.mapToGlobal(QPoint(0, 0)));
        QTRY_VERIFY(file_menu->isVisible());
        QAction *first = file_menu->actions().value(0);
        QAction *second = file_menu->actions().value(1);
        // Making the first entry active is what paints its highlight into the grab.
        file_menu->setActiveAction(first);
        // The grab is taken before hiding, and every later pixel check reads this one image.
        const QImage shot = file_menu->grab().toImage();
        file_menu->hide();
        // Left of the text, where only the entry's background shows.
        const int x = file_menu->actionGeometry(first).left() + 3;
        const QColor highlighted =
            shot.pixelColor(x, file_menu->actionGeometry(first).center().y());
        const QColor plain = shot.pixelColor(x, file_menu->actionGeometry(second).center().y());
        // The highlighted background must reach a contrast of at least 3.0 against a plain entry's
        // background.
        QVERIFY2(contrast_ratio(highlighted, plain) >= 3.0,
                 qPrintable(highlighted.name() + QLatin1String(" on ") + plain.name()));

        // With no tab the encoding submenus are disabled, and look it.
        QAction *enabled = nullptr;
        QAction *disabled = nullptr;
        // The two entries are found by their text, not by position.
        for (QAction *action : file_menu->actions()) {
            if (action->text() == QLatin1String("Reload from Disk"))
                enabled = action;
            else if (action->text() == QLatin1String("Reopen with Encoding"))
                disabled = action;
        }
        QVERIFY(enabled && disabled);
        QVERIFY(enabled->isEnabled() && !disabled->isEnabled());
        // Each entry's strongest pixel is measured against the plain background. For example, an
        // enabled value of 10 means the disabled entry must stay under 6.
        const double enabled_text =
            strongest_contrast(shot, file_menu->actionGeometry(enabled), plain);
        const double disabled_text =
            strongest_contrast(shot, file_menu->actionGeometry(disabled), plain);
        QVERIFY2(disabled_text < 0.6 * enabled_text,
                 qPrintable(QStringLiteral("%1 / %2").arg(disabled_text).arg(enabled_text)));
    }

    // The tabs' close crosses and the find bar's unticked check boxes show
    // as well in the dark variant of a family as in its light one.
    void small_controls_stand_out_data()
    {
        // One row per family; both modes are measured inside the test so they can be compared.
        QTest::addColumn<QString>("family");
        for (const char *family : {"standard", "professional", "retro", "custom"})
            QTest::newRow(family) << family;
    }
    void small_controls_stand_out()
    {
        QFETCH(QString, family);
        SimpleEditor window;
        // The new tab gives tab 0 a close button to measure.
        window.new_file();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Opening the find panel makes its match-case box visible.
        window.toggle_find_panel();
        QTabBar *tab_bar = probe(window).tabs()->tabBar();
        QWidget *close = tab_bar->tabButton(0, QTabBar::RightSide);
        QCheckBox *box = probe(window).find_panel()->match_case_chk;
        QVERIFY(close && close->isVisible());
        QVERIFY(box->isVisible() && !box->isChecked());

        // Index 0 holds the light measurement and index 1 the dark one, indexed by the bool.
        double cross[2] = {};
        double frame[2] = {};
        for (const bool dark : {false, true}) {
            probe(window).dark_mode() = dark;  // a screen change re-applies the window's mode
            window.apply_theme(json(sstr(family)), dark);
            const ColourSlots colours = colour_slots(probe(window).applied_theme(), dark);
            // Tab buttons are children of the tab bar, so the close button's geometry lines up
            // with the tab bar grab.
            cross[dark] = strongest_contrast(tab_bar->grab().toImage(), close->geometry(),
                                             QColor(colours.button_bg));
            QStyleOptionButton option;
            option.initFrom(box);
            // The indicator rectangle comes from the box's own style, in the box's coordinates,
            // which match its grab.
            const QRect indicator =
                box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
            frame[dark] = strongest_contrast(box->grab().toImage(), indicator, QColor(colours.bg));
        }
        const QString measured = QStringLiteral("cross %1 / %2, frame %3 / %4 (light / dark)")
                                     .arg(cross[0])
                                     .arg(cross[1])
                                     .arg(frame[0])
                                     .arg(frame[1]);
        // The cross must reach 3.0 in both modes, and the dark indicator frame may not be weaker
        // than the light one.
        QVERIFY2(cross[0] >= 3.0 && cross[1] >= 3.0, qPrintable(measured));
        QVERIFY2(frame[1] >= frame[0], qPrintable(measured));
    }

    // set_theme_family both applies and saves retro. Each toggle flips the flag, re-applies retro
    // in the new mode and saves dark_mode, leaving the stored theme and the checked entry on
    // retro.
    void toggling_twice_returns()
    {
        SimpleEditor window;
        window.set_theme_family("retro");
        QCOMPARE(probe(window).button_bar()->styleSheet(),
                 QStringLiteral("background-color: #FFF9F4;"));

        window.toggle_dark_mode_animated();
        QVERIFY(probe(window).dark_mode());
        QCOMPARE(probe(window).button_bar()->styleSheet(),
                 QStringLiteral("background-color: #071020;"));
        QCOMPARE(settings_on_disk()["dark_mode"], json(true));
        QCOMPARE(settings_on_disk()["theme"], json("retro"));
        QCOMPARE(window.theme_colors(), BUILTIN_THEMES["retro"]["dark"]);

        window.toggle_dark_mode_animated();
        QVERIFY(!probe(window).dark_mode());
        QCOMPARE(probe(window).button_bar()->styleSheet(),
                 QStringLiteral("background-color: #FFF9F4;"));
        QCOMPARE(settings_on_disk()["dark_mode"], json(false));
        QCOMPARE(settings_on_disk()["theme"], json("retro"));
        QCOMPARE(probe(window).current_theme_key(), QStringLiteral("retro"));
        QTRY_COMPARE(checked_theme(window), QStringLiteral("Retro"));
    }

    // A nameless record goes in through the apply callback, and then preview mode is cleared. The
    // unsaved colours stay applied.
    void toggling_keeps_an_unsaved_preview()
    {
        SimpleEditor window;
        const QByteArray file_before = read_all(CUSTOM_THEME_PATH);
        window._theme_apply_callback(
            js("{'light': {'main_1': '#abcdef'}, 'dark': {'main_1': '#fedcba'}}"), true, false);
        probe(window).theme_preview_mode().reset();

        // Toggling re-applies the record already in use, not the custom file. The dark main_1
        // becomes the button bar colour, and the settings say "custom" while the custom file's
        // bytes stay unchanged.
        window.toggle_dark_mode_animated();
        QCOMPARE(probe(window).button_bar()->styleSheet(),
                 QStringLiteral("background-color: #fedcba;"));
        QCOMPARE(settings_on_disk()["theme"], json("custom"));
        QCOMPARE(read_all(CUSTOM_THEME_PATH), file_before);
    }
};

// Generates the test program's main. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(TestThemeWindow)
#include "tst_theme_window.moc"
