// The theme editor dialog and its live preview on the main window.
#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

#include "app/paths.h"
#include "app/simple_editor.h"
#include "settings/json_format.h"
#include "settings/settings_store.h"
#include "support/test_support.h"
#include "support/window_probe.h"
#include "themes/hex_colour.h"
#include "themes/theme_catalogue.h"
#include "themes/theme_editor_dialog.h"

namespace {

// JSON text written with single quotes, for readable tables.
json js(const char *text) { return json::parse(QByteArray(text).replace('\'', '"').toStdString()); }

// Finds a colour field by the object name mode_key, for example "light_pane". It returns null when
// no child has that name, so callers that dereference the result rely on the dialog having built
// that field.
QLineEdit *field(QWidget *dialog, const char *mode, const char *key)
{
    return dialog->findChild<QLineEdit *>(QLatin1String(mode) + '_' + QLatin1String(key));
}

// Swatch labels are named like their field plus "_swatch", for example "dark_accent_swatch". As
// with field, the result is null when no such child exists.
QLabel *swatch(QWidget *dialog, const char *mode, const char *key)
{
    return dialog->findChild<QLabel *>(QLatin1String(mode) + '_' + QLatin1String(key) + "_swatch");
}

// This is the sheet a swatch carries when its field holds a usable colour. When the text is not
// usable, only the border part remains, as the checks below expect.
QString swatch_sheet(const QString &colour)
{
    return "background: " + colour + "; border:1px solid #888;";
}

// Passing nullptr and false makes the parser return a discarded value instead of throwing on a
// missing or broken file. Comparisons against that value then fail the check rather than aborting
// the test run.
json settings_on_disk() { return json::parse(read_all(CONFIG_PATH).toStdString(), nullptr, false); }

// The checked entry of the Themes submenu, or "" when none is checked.
QString checked_theme(SimpleEditor &window)
{
    // Looks one level down from each top-level menu for a submenu titled exactly "Themes". It
    // returns the text of the first action in it that is both checkable and checked.
    for (QAction *top : probe(window).menu_bar()->actions()) {
        if (!top->menu())
            continue;
        for (QAction *entry : top->menu()->actions()) {
            if (!entry->menu() || entry->menu()->title() != QLatin1String("Themes"))
                continue;
            for (QAction *theme : entry->menu()->actions()) {
                if (theme->isCheckable() && theme->isChecked())
                    return theme->text();
            }
        }
    }
    // Callers poll with QTRY_COMPARE until the mark appears, so this empty result simply means
    // "not yet".
    return QString();
}

// Wraps the window's apply callback and, when calls is given, counts every invocation into it. The
// window is captured by reference, so the callback must not outlive it; in these tests the dialog
// is always declared after the window, so it is destroyed first.
ThemeEditorDialog::ApplyCallback forward_to(SimpleEditor &window, int *calls = nullptr)
{
    // Record, light flag and save flag are passed on unchanged, so the window sees exactly what
    // the dialog sends.
    return [&window, calls](const json &record, bool light, bool save) {
        if (calls)
            ++*calls;
        window._theme_apply_callback(record, light, save);
    };
}

// A custom theme file with a few colours of its own.
const char *OWN_THEME =
    "{'name': 'custom', 'light': {'app_bg': '#000000', 'pane': '#123', 'main_1': 'tomato'},"
    " 'dark': {'text': '#ABCDEF', 'glow': '#ffffff'}}";

}  // namespace

// home is rebuilt before each test function and released after it, so every test starts from its
// own copy of the files it writes under CUSTOM_THEME_PATH and CONFIG_PATH.
class TestThemeEditor : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;

private slots:
    void init() { home = std::make_unique<TestHome>(); }
    void cleanup() { home.reset(); }

    void dialog_layout()
    {
        // The dialog is built with no window, an empty callback and false as the third argument,
        // so only its own widgets are checked here.
        ThemeEditorDialog dialog(nullptr, ThemeEditorDialog::ApplyCallback(), false);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Theme Editor"));
        QCOMPARE(dialog.size(), QSize(720, 520));
        QCOMPARE(dialog.preview_mode_combo->count(), 2);
        QCOMPARE(dialog.preview_mode_combo->itemText(0), QStringLiteral("Light"));
        QCOMPARE(dialog.preview_mode_combo->itemText(1), QStringLiteral("Dark"));
        // With false as the third argument, the combo starts on index 1, which is "Dark".
        QCOMPARE(dialog.preview_mode_combo->currentIndex(), 1);
        QCOMPARE(dialog.reset_btn->text(), QStringLiteral("Reset"));
        QCOMPARE(dialog.apply_btn->text(), QStringLiteral("Save"));
        QCOMPARE(dialog.close_btn->text(), QStringLiteral("Close"));
        QCOMPARE(dialog.light_group->title(), QStringLiteral("Light Mode"));
        QCOMPARE(dialog.dark_group->title(), QStringLiteral("Dark Mode"));

        // labels and keys run in parallel. Row r of each grid holds labels[r] in column 0, the
        // field mode_keys[r] in column 1 and its swatch in column 2. app_bg is not among the
        // twelve keys, so the editor cannot edit it.
        const QStringList labels = {
            "Pane / Surface:",        "Main Panel 1:",         "Main Panel 2:",
            "Primary Text:",          "Text Area Background:", "Line Number Background:",
            "Line Number Text:",      "Sidebar Background:",   "Sidebar Header:",
            "Button/Tab Background:", "Button Border:",        "Accent / Highlight:"};
        const QStringList keys = {
            "pane",           "main_1",         "main_2",           "text",
            "text_area_bg",   "line_number_bg", "line_number_text", "sidebar_bg",
            "sidebar_header", "button_bg",      "button_border",    "accent"};
        // Both grids are checked against the same tables. The mode prefix for the object names
        // comes from comparing the grid pointer.
        for (QGridLayout *grid : {dialog.light_layout, dialog.dark_layout}) {
            const char *mode = grid == dialog.light_layout ? "light" : "dark";
            QCOMPARE(grid->rowCount(), 12);
            for (int row = 0; row < 12; ++row) {
                auto *label = qobject_cast<QLabel *>(grid->itemAtPosition(row, 0)->widget());
                QVERIFY(label);
                QCOMPARE(label->text(), labels[row]);
                // field and swatch take const char*, so the key is converted to Latin-1 here. It
                // is held in a local so the bytes stay alive for the whole row.
                const QByteArray key = keys[row].toLatin1();
                QCOMPARE(grid->itemAtPosition(row, 1)->widget(), field(&dialog, mode, key));
                QCOMPARE(grid->itemAtPosition(row, 2)->widget(), swatch(&dialog, mode, key));
                QCOMPARE(swatch(&dialog, mode, key)->size(), QSize(22, 22));
            }
        }
    }

    // The default-constructed dialog reads CUSTOM_THEME_PATH as it opens. The fields show the
    // stored text, while the gathered record keeps only usable colours.
    void opening_fills_fields_as_stored()
    {
        // The exact bytes are kept so the last check can prove that opening never rewrites an
        // existing file.
        const QByteArray file = format_json(js(OWN_THEME));
        write_all(CUSTOM_THEME_PATH, file);
        ThemeEditorDialog dialog;

        // Stored text is shown as written. The three-digit "#123" is not expanded, and "tomato"
        // stays in the field even though it is not usable.
        QCOMPARE(field(&dialog, "light", "pane")->text(), QStringLiteral("#123"));
        QCOMPARE(field(&dialog, "light", "main_1")->text(), QStringLiteral("tomato"));
        // Text that is not a colour never reaches a style sheet.
        QCOMPARE(swatch(&dialog, "light", "main_1")->styleSheet(),
                 QStringLiteral("border:1px solid #888;"));
        QCOMPARE(swatch(&dialog, "light", "pane")->styleSheet(), swatch_sheet("#123"));
        // OWN_THEME has no light text and no dark pane, so these fields show fallback values:
        // #111111 and #1e1e1e.
        QCOMPARE(field(&dialog, "light", "text")->text(), QStringLiteral("#111111"));
        QCOMPARE(field(&dialog, "dark", "text")->text(), QStringLiteral("#ABCDEF"));
        QCOMPARE(field(&dialog, "dark", "pane")->text(), QStringLiteral("#1e1e1e"));

        // The gathered record: twelve keys per map, no app_bg, Standard
        // values where the text is unusable.
        json expected = default_custom_theme();
        // The dialog has no app_bg field, so OWN_THEME's light app_bg #000000 is absent from the
        // gathered record.
        expected["light"].erase("app_bg");
        expected["dark"].erase("app_bg");
        // Only usable overrides survive. Light pane "#123" and dark text "#ABCDEF" are kept.
        // "tomato" gives way to the default main_1, and the dark "glow" key is not one of the
        // twelve, so it is dropped.
        expected["light"]["pane"] = "#123";
        expected["dark"]["text"] = "#ABCDEF";
        QCOMPARE(dialog._gather_custom_from_ui(), expected);
        // Right after opening, dialog.custom already holds the same gathered record.
        QCOMPARE(dialog.custom, expected);
        QCOMPARE(read_all(CUSTOM_THEME_PATH), file);
    }

    void opening_without_file_writes_default()
    {
        QFile::remove(CUSTOM_THEME_PATH);
        ThemeEditorDialog dialog;
        QCOMPARE(read_all(CUSTOM_THEME_PATH), format_json(default_custom_theme()));
        QCOMPARE(field(&dialog, "light", "line_number_bg")->text(), QStringLiteral("#CCF2EF"));
        QCOMPARE(field(&dialog, "dark", "accent")->text(), QStringLiteral("#5A8CFF"));
    }

    // The window is set to retro, then the editor is opened through the window. The armed callback
    // runs while the editor is modal, records the window's state, and then rejects the dialog.
    void opening_previews_at_once_and_close_keeps_custom()
    {
        write_all(CUSTOM_THEME_PATH, format_json(js(OWN_THEME)));
        SimpleEditor window;
        window.set_theme_family("retro");
        // Lets any queued work from set_theme_family run before the settings file is snapshotted.
        // The snapshot later shows that previewing and closing the editor do not write it.
        QCoreApplication::processEvents();
        const QByteArray settings_before = read_all(CONFIG_PATH);

        json applied_while_open;
        std::optional<bool> preview_while_open;
        QString key_while_open;
        ModalAnswerer answerer;
        answerer.arm([&](QWidget *dialog) {
            applied_while_open = probe(window).applied_theme();
            preview_while_open = probe(window).theme_preview_mode();
            key_while_open = probe(window).current_theme_key();
            ModalAnswerer::reject()(dialog);
        });
        // This call returns only after the answerer has closed the modal editor.
        window.open_theme_editor();
        QVERIFY(answerer.fired());
        QCOMPARE(answerer.seen().title, QStringLiteral("Theme Editor"));

        // The editor has no field for app_bg: the Standard value replaces the file's.
        json complete = ensure_theme_complete(js(OWN_THEME));
        complete["light"]["app_bg"] = "#F2F2F2";
        QCOMPARE(applied_while_open, complete);
        QCOMPARE(key_while_open, QStringLiteral("custom"));
        // The window is in light mode, so the preview opened at once with light = true.
        QCOMPARE(preview_while_open, std::optional<bool>(true));

        // Closing clears the preview mode but keeps the custom record and key, so the window does
        // not go back to retro.
        QVERIFY(!probe(window).theme_preview_mode().has_value());
        QCOMPARE(probe(window).applied_theme(), complete);
        QCOMPARE(probe(window).current_theme_key(), QStringLiteral("custom"));
        // The status bar takes the completed light values: app_bg #F2F2F2 as background and text
        // #111111.
        QCOMPARE(probe(window).status_bar()->styleSheet(),
                 QStringLiteral("background-color: #F2F2F2; color: #111111;"));
        // The window's stored custom theme stays the file's content, and the settings bytes are
        // unchanged until the window closes.
        QCOMPARE(probe(window).custom_theme(), js(OWN_THEME));
        QCOMPARE(read_all(CONFIG_PATH), settings_before);
        QTRY_COMPARE(checked_theme(window), QStringLiteral("Custom"));

        // Closing the window writes "custom" as the theme setting.
        window.close();
        QCOMPARE(settings_on_disk()["theme"], json("custom"));
    }

    // Each row gives the text typed into the light pane field and the pane value the window must
    // preview. Six or three hex digits after trimming are usable. Anything else previews the
    // Standard light pane #EFEFF0.
    void invalid_field_previews_standard_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("previewed");
        QTest::newRow("six digits with spaces used trimmed") << "  #123456 "
                                                             << "#123456";
        QTest::newRow("three digits") << "#0a0"
                                      << "#0a0";
        QTest::newRow("fault mended: three non-hex letters") << "#xyz"
                                                             << "#EFEFF0";
        QTest::newRow("fault mended: a brace that breaks style sheets") << "#1}2"
                                                                        << "#EFEFF0";
        QTest::newRow("hash and two") << "#12"
                                      << "#EFEFF0";
        QTest::newRow("hash and four") << "#1234"
                                       << "#EFEFF0";
        QTest::newRow("colour name") << "navy"
                                     << "#EFEFF0";
        QTest::newRow("empty") << ""
                               << "#EFEFF0";
    }

    void invalid_field_previews_standard()
    {
        QFETCH(QString, text);
        QFETCH(QString, previewed);
        SimpleEditor window;
        // Passing true as the third argument makes every edit preview in light mode
        // (theme_preview_mode true).
        ThemeEditorDialog dialog(&window, forward_to(window), true);

        // Setting the text alone triggers the preview through forward_to; no button is pressed.
        field(&dialog, "light", "pane")->setText(text);

        // The previewed value also lands in the central widget's rule of the window sheet, checked
        // next.
        QCOMPARE(probe(window).applied_theme()["light"]["pane"], json(sstr(previewed)));
        QVERIFY(window.styleSheet().contains(
            "QWidget#centralWidget { background-color: " + previewed + "; }"));
        // The swatch is coloured from the raw field text only when is_valid_hex accepts it.
        // Otherwise it keeps just its border.
        QCOMPARE(swatch(&dialog, "light", "pane")->styleSheet(),
                 is_valid_hex(text) ? swatch_sheet(text)
                                    : QStringLiteral("border:1px solid #888;"));
        QCOMPARE(probe(window).theme_preview_mode(), std::optional<bool>(true));
    }

    // Inside the editor, the script switches to Dark, types a padded dark pane and an unusable
    // light accent, then saves. A second step confirms the "Saved" box.
    void save_writes_completed_record_and_mode()
    {
        write_all(CUSTOM_THEME_PATH, format_json(js(OWN_THEME)));
        SimpleEditor window;
        QVERIFY(!probe(window).dark_mode());

        ModalScript script;
        script.add([](QWidget *dialog) {
            auto *editor = qobject_cast<ThemeEditorDialog *>(dialog);
            editor->preview_mode_combo->setCurrentIndex(1);
            field(editor, "dark", "pane")->setText(" #0a0a0a ");
            field(editor, "light", "accent")->setText("#12");
            // A zero timer defers the click until this step has returned and the dialog's event
            // loop runs it. The box the click opens is then answered by the script's next step.
            QTimer::singleShot(0, editor->apply_btn, &QPushButton::click);
        });
        script.add(ModalAnswerer::click("OK"));
        window.open_theme_editor();

        // Exactly two modal dialogs appear: the editor and the "Saved" box. Save also closes the
        // editor.
        QCOMPARE(script.answered(), 2);
        QCOMPARE(script.seen().at(1).class_name, QStringLiteral("QMessageBox"));
        QCOMPARE(script.seen().at(1).title, QStringLiteral("Saved"));
        QCOMPARE(script.seen().at(1).text, QStringLiteral("Custom theme saved and applied."));

        // The saved file holds the defaults plus the usable overrides. Dark pane " #0a0a0a " is
        // trimmed, and the light accent "#12" falls back to its default. Unlike the gathered
        // record, it includes app_bg (checked below), because the window completes the record
        // before writing.
        json expected = default_custom_theme();
        expected["light"]["pane"] = "#123";
        expected["dark"]["text"] = "#ABCDEF";
        expected["dark"]["pane"] = "#0a0a0a";
        QCOMPARE(read_all(CUSTOM_THEME_PATH), format_json(expected));
        QCOMPARE(expected["light"]["app_bg"], json("#F2F2F2"));

        // Saving while the combo is on Dark switches the window to dark mode and stores dark_mode
        // true in the settings.
        QVERIFY(probe(window).dark_mode());
        QCOMPARE(probe(window).custom_theme(), expected);
        QCOMPARE(probe(window).applied_theme(), expected);
        QCOMPARE(probe(window).current_theme_key(), QStringLiteral("custom"));
        QCOMPARE(settings_on_disk()["theme"], json("custom"));
        QCOMPARE(settings_on_disk()["dark_mode"], json(true));
        QVERIFY(!probe(window).theme_preview_mode().has_value());
        QVERIFY(
            window.styleSheet().contains("QWidget#centralWidget { background-color: #0a0a0a; }"));
        // After the save, theme_colors returns the dark map, because the window is now dark.
        QCOMPARE(window.theme_colors(), expected["dark"]);
        QTRY_COMPARE(checked_theme(window), QStringLiteral("Custom"));
    }

    // A save marks Custom in the Themes submenu at once, with the editor still
    // open; leaving the preview mode waits for the event loop.
    void save_marks_custom_at_once()
    {
        SimpleEditor window;
        window.set_theme_family("retro");
        QTRY_COMPARE(checked_theme(window), QStringLiteral("Retro"));
        // Arguments are the record, light = true and save = true, called directly without a
        // dialog.
        window._theme_apply_callback(default_custom_theme(), true, true);
        // The Custom mark is checked immediately, before the event loop runs.
        QCOMPARE(checked_theme(window), QStringLiteral("Custom"));
        // The preview mode stays set at first and is cleared only once queued events run, hence
        // the QTRY.
        QCOMPARE(probe(window).theme_preview_mode(), std::optional<bool>(true));
        QTRY_VERIFY(!probe(window).theme_preview_mode().has_value());
        QCOMPARE(checked_theme(window), QStringLiteral("Custom"));
    }

    // A write that fails is never reported as saved; the window still uses
    // the colours. Save and Reset alike.
    void failed_write_is_reported_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("fault mended: Save") << "save";
        QTest::newRow("fault mended: Reset") << "reset";
    }
    // The editor first reads a normal file. Only then, inside the dialog, is the path replaced by
    // a folder, so the write attempt fails.
    void failed_write_is_reported()
    {
        QFETCH(QString, button);
        write_all(CUSTOM_THEME_PATH, format_json(js(OWN_THEME)));
        SimpleEditor window;

        ModalScript script;
        script.add([button](QWidget *dialog) {
            auto *editor = qobject_cast<ThemeEditorDialog *>(dialog);
            // A folder where the file goes: no writer can replace it.
            QFile::remove(CUSTOM_THEME_PATH);
            QDir().mkpath(CUSTOM_THEME_PATH);
            field(editor, "light", "pane")->setText("#0a0a0a");
            QPushButton *target = button == "save" ? editor->apply_btn : editor->reset_btn;
            QTimer::singleShot(0, target, &QPushButton::click);
        });
        // Reset asks for confirmation first and leaves the editor open after the error box, so its
        // row adds "Yes" before the box and a reject after it.
        if (button == "reset")
            script.add(ModalAnswerer::click("Yes"));
        script.add(ModalAnswerer::click("OK"));
        if (button == "reset")
            script.add(ModalAnswerer::reject());
        window.open_theme_editor();

        // The error box is the third dialog for Reset (editor, confirmation, box) and the second
        // for Save (editor, box).
        const SeenDialog &box = script.seen().at(button == "reset" ? 2 : 1);
        QCOMPARE(box.class_name, QStringLiteral("QMessageBox"));
        QCOMPARE(box.title, QStringLiteral("Save Failed"));
        QVERIFY2(box.text.startsWith(QStringLiteral("Could not save the custom theme:\n")),
                 qPrintable(box.text));
        // The message carries the write error, which here mentions the directory in the way.
        QVERIFY2(box.text.contains(QStringLiteral("directory")), qPrintable(box.text));
        for (const SeenDialog &seen : script.seen())
            QVERIFY(seen.title != QLatin1String("Saved"));
        QVERIFY(QFileInfo(CUSTOM_THEME_PATH).isDir());
        // The window goes on with what the dialog sent it.
        QCOMPARE(probe(window).current_theme_key(), QStringLiteral("custom"));
        const json pane = probe(window).applied_theme()["light"]["pane"];
        // Save sends the typed pane #0a0a0a. Reset sends the Standard light pane #EFEFF0,
        // discarding the edit.
        QCOMPARE(pane, json(button == "save" ? "#0a0a0a" : "#EFEFF0"));
        QDir(CUSTOM_THEME_PATH).removeRecursively();
    }

    // With no callback and no window, Save still writes the file, shows the OK box and accepts the
    // dialog.
    void save_without_callback_writes_and_closes()
    {
        write_all(CUSTOM_THEME_PATH, format_json(js(OWN_THEME)));
        ThemeEditorDialog dialog;
        field(&dialog, "light", "text")->setText("#222");
        ModalAnswerer answerer;
        answerer.arm(ModalAnswerer::click("OK"));
        dialog.apply_btn->click();
        QVERIFY(answerer.fired());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Without the window nothing completes the record: twelve keys per map.
        const json saved = json::parse(read_all(CUSTOM_THEME_PATH).toStdString());
        // Nothing completes the record here, so the file equals the gathered record: twelve keys
        // per map and no app_bg.
        QCOMPARE(saved, dialog._gather_custom_from_ui());
        QCOMPARE(saved["light"]["text"], json("#222"));
    }

    // Reset writes the defaults to the file and applies them under the custom key. The window's
    // in-memory custom theme and the settings file stay as they were until the window closes.
    void reset_then_close_keeps_standard_copy()
    {
        write_all(CUSTOM_THEME_PATH, format_json(js(OWN_THEME)));
        SimpleEditor window;
        window.set_theme_family("professional");
        const QByteArray settings_before = read_all(CONFIG_PATH);

        ModalScript script;
        script.add([](QWidget *dialog) {
            auto *editor = qobject_cast<ThemeEditorDialog *>(dialog);
            // Deferred so the confirmation box is raised from the dialog's own loop and is
            // answered by the script's next step.
            QTimer::singleShot(0, editor->reset_btn, &QPushButton::click);
        });
        script.add(ModalAnswerer::click("Yes"));
        script.add(ModalAnswerer::reject());
        window.open_theme_editor();

        // Three dialogs: the editor, the "Reset Custom" question, and the final reject that closes
        // the editor.
        QCOMPARE(script.answered(), 3);
        QCOMPARE(script.seen().at(1).title, QStringLiteral("Reset Custom"));
        QCOMPARE(script.seen().at(1).text,
                 QStringLiteral("Reset Custom theme to Standard defaults?"));
        QCOMPARE(read_all(CUSTOM_THEME_PATH), format_json(default_custom_theme()));
        QCOMPARE(probe(window).applied_theme(), default_custom_theme());
        QCOMPARE(probe(window).current_theme_key(), QStringLiteral("custom"));
        QCOMPARE(probe(window).custom_theme(), js(OWN_THEME));
        QCOMPARE(read_all(CONFIG_PATH), settings_before);

        // The next start applies the Standard copy under the custom key.
        window.close();
        // A new window reads the reset file, and the custom key saved when the previous window
        // closed.
        SimpleEditor next;
        QCOMPARE(probe(next).current_theme_key(), QStringLiteral("custom"));
        QCOMPARE(probe(next).applied_theme(), default_custom_theme());
    }

    // Refusing the reset through "Cancel" and closing the box without an answer must behave the
    // same.
    void reset_refused_changes_nothing_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("cancel") << false;
        QTest::newRow("closed") << true;
    }

    void reset_refused_changes_nothing()
    {
        QFETCH(bool, escape);
        const QByteArray file = format_json(js(OWN_THEME));
        write_all(CUSTOM_THEME_PATH, file);
        int calls = 0;
        // A two-argument constructor with a counting callback; the third argument is left at its
        // default.
        ThemeEditorDialog dialog(
            nullptr, ThemeEditorDialog::ApplyCallback([&](const json &, bool, bool) { ++calls; }));
        field(&dialog, "light", "text")->setText("#333");
        // Typing into the field called the callback, so the counter is zeroed and only calls made
        // by the refused reset are counted.
        calls = 0;

        ModalAnswerer answerer;
        answerer.arm(escape ? ModalAnswerer::reject() : ModalAnswerer::click("Cancel"));
        dialog.reset_btn->click();
        QVERIFY(answerer.fired());
        QCOMPARE(answerer.seen().title, QStringLiteral("Reset Custom"));
        QCOMPARE(read_all(CUSTOM_THEME_PATH), file);
        QCOMPARE(field(&dialog, "light", "text")->text(), QStringLiteral("#333"));
        QCOMPARE(calls, 0);
    }

    // The preview switches to Dark while the window itself is light. After closing, the window
    // must be fully light again.
    void close_returns_window_to_its_own_mode()
    {
        SimpleEditor window;
        window.set_theme_family("retro");
        ModalAnswerer answerer;
        bool previewed_dark = false;
        answerer.arm([&](QWidget *dialog) {
            qobject_cast<ThemeEditorDialog *>(dialog)->preview_mode_combo->setCurrentIndex(1);
            // This is read inside the editor, while the dark preview is active. It is the same
            // dark button-bar sheet seen in combo_switch_restyles.
            previewed_dark =
                probe(window).button_bar()->styleSheet() == "background-color: #141414;";
            ModalAnswerer::reject()(dialog);
        });
        window.open_theme_editor();
        QVERIFY(answerer.fired());
        QVERIFY(previewed_dark);

        // Dark mode stays off, the preview is cleared, and the button bar and theme_colors are
        // back on the light map.
        QVERIFY(!probe(window).dark_mode());
        QVERIFY(!probe(window).theme_preview_mode().has_value());
        QCOMPARE(probe(window).button_bar()->styleSheet(),
                 QStringLiteral("background-color: #F7F7F7;"));
        QCOMPARE(window.theme_colors(), probe(window).applied_theme()["light"]);
    }

    // Each combo change calls the callback once, flips the preview mode, and writes the previewed
    // values back into the fields.
    void combo_switch_restyles()
    {
        SimpleEditor window;
        int calls = 0;
        ThemeEditorDialog dialog(&window, forward_to(window, &calls), true);
        const QString light_pane = field(&dialog, "light", "pane")->text();

        // Zeroed after construction so only the two combo changes below are counted.
        calls = 0;
        dialog.preview_mode_combo->setCurrentIndex(1);
        QCOMPARE(probe(window).theme_preview_mode(), std::optional<bool>(false));
        QCOMPARE(probe(window).button_bar()->styleSheet(),
                 QStringLiteral("background-color: #141414;"));
        dialog.preview_mode_combo->setCurrentIndex(0);
        QCOMPARE(probe(window).theme_preview_mode(), std::optional<bool>(true));
        QCOMPARE(probe(window).button_bar()->styleSheet(),
                 QStringLiteral("background-color: #F7F7F7;"));
        QCOMPARE(calls, 2);
        // A field that already holds a usable colour keeps its text through mode switches.
        QCOMPARE(field(&dialog, "light", "pane")->text(), light_pane);

        // Unusable or padded texts come back as the values that were previewed.
        field(&dialog, "light", "pane")->setText("#12");
        field(&dialog, "dark", "text")->setText("  #abcdef ");
        dialog.preview_mode_combo->setCurrentIndex(1);
        // "#12" is unusable, so it is replaced by the light pane that was previewed, #EFEFF0. The
        // padded dark text comes back trimmed.
        QCOMPARE(field(&dialog, "light", "pane")->text(), QStringLiteral("#EFEFF0"));
        QCOMPARE(field(&dialog, "dark", "text")->text(), QStringLiteral("#abcdef"));
        // The dark window sheet uses the trimmed text next to the dark background #2b2b2b.
        QVERIFY(
            window.styleSheet().contains("QWidget { background-color: #2b2b2b; color: #abcdef; }"));
    }

    // A right-click on a swatch opens a colour picker. An accepted colour is written in long
    // lower-case form, so "#ABC" becomes "#aabbcc" and " #12AB9F" becomes "#12ab9f". An empty
    // field starts the picker at white, and cancelling leaves the text unchanged.
    void picker_writes_lower_case_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("after");
        QTest::newRow("short form") << "#ABC" << true << "#aabbcc";
        QTest::newRow("upper case") << " #12AB9F" << true << "#12ab9f";
        QTest::newRow("empty starts white") << "" << true << "#ffffff";
        QTest::newRow("cancelled") << "#ABC" << false << "#ABC";
    }

    void picker_writes_lower_case()
    {
        QFETCH(QString, before);
        QFETCH(bool, confirm);
        QFETCH(QString, after);
        ThemeEditorDialog dialog;
        // The dialog is shown so the simulated mouse press reaches a visible swatch.
        dialog.show();
        field(&dialog, "dark", "line_number_text")->setText(before);

        ModalAnswerer answerer;
        answerer.arm(confirm ? ModalAnswerer::accept() : ModalAnswerer::reject());
        QTest::mousePress(swatch(&dialog, "dark", "line_number_text"), Qt::RightButton);
        QVERIFY(answerer.fired());
        QCOMPARE(answerer.seen().class_name, QStringLiteral("QColorDialog"));
        // The picker title uses the row's label without its trailing colon.
        QCOMPARE(answerer.seen().title, QStringLiteral("Choose color for Line Number Text"));
        QCOMPARE(field(&dialog, "dark", "line_number_text")->text(), after);
    }
};

QTEST_MAIN(TestThemeEditor)
#include "tst_theme_editor.moc"
