// Style-sheet text and colour slots made from theme records.
#include <QtTest>

#include "themes/theme_catalogue.h"
#include "themes/theme_style.h"

namespace {

// JSON text written with single quotes, for readable tables.
json js(const char *text) { return json::parse(QByteArray(text).replace('\'', '"').toStdString()); }

// The declarations of the rule for `selector` in `sheet`, by property; empty
// when the sheet has no such rule.
QHash<QString, QString> declarations(const QString &sheet, const QString &selector)
{
    // Reads each line as one rule of the form "selector { a: b; c: d; }". For the same property, a
    // later rule overwrites an earlier one.
    QHash<QString, QString> found;
    for (const QString &line : sheet.split(QLatin1Char('\n'))) {
        // The " { " suffix keeps "QMenu" from matching "QMenu::item:selected" lines.
        if (!line.startsWith(selector + QStringLiteral(" { ")))
            continue;
        // Drops the selector and " { " and chops the closing brace. For example, "QMenu {
        // background: #071024; color: #E6F0F6; }" leaves "background: #071024; color: #E6F0F6; ",
        // and its empty last piece is skipped by the split below.
        const QString body = line.mid(selector.size() + 3).chopped(1);
        for (const QString &declaration : body.split(QStringLiteral("; "), Qt::SkipEmptyParts)) {
            // The property is the text before ": " and the value the trimmed text after it.
            const int colon = declaration.indexOf(QStringLiteral(": "));
            found.insert(declaration.left(colon), declaration.mid(colon + 2).trimmed());
        }
    }
    return found;
}

// The variants a user can meet: each family in each mode, the default custom
// theme, and custom colours that would hide a highlight taken as it is.
void add_theme_variants()
{
    // Records are carried as JSON bytes and parsed again by js in each test. Each built-in family
    // appears in both modes, followed by the default custom theme.
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<bool>("dark");
    for (const char *family : {"standard", "professional", "retro"}) {
        const QByteArray record = QByteArray::fromStdString(BUILTIN_THEMES[family].dump());
        QTest::addRow("%s light", family) << record << false;
        QTest::addRow("%s dark", family) << record << true;
    }
    const QByteArray custom = QByteArray::fromStdString(default_custom_theme().dump());
    QTest::newRow("default custom light") << custom << false;
    QTest::newRow("default custom dark") << custom << true;
    // In these three records the accent equals or nearly matches the background, and in the last
    // the text is close to it too. A highlight that used the accent unchanged would not stand out
    // from the menu.
    QTest::newRow("custom: accent is the background")
        << QByteArray("{'dark': {'app_bg': '#202020', 'accent': '#202020', 'text': '#eeeeee'}}")
        << true;
    QTest::newRow("custom: pale accent on white")
        << QByteArray("{'light': {'app_bg': '#ffffff', 'accent': '#f0f0ff', 'text': '#000'}}")
        << false;
    QTest::newRow("custom: text lost on a mid-grey background")
        << QByteArray("{'light': {'app_bg': '#808080', 'accent': '#808080', 'text': '#858585', "
                      "'button_border': '#808080'}}")
        << false;
}

// Fixed order matching the expected lists in slots_and_fallbacks_data.
QStringList slot_list(const ColourSlots &s)
{
    return {s.pane,      s.bg,     s.fg,     s.border,     s.tree_hdr,
            s.button_bg, s.main_1, s.main_2, s.sidebar_bg, s.text_area_bg};
}

}  // namespace

class TestThemeStyle : public QObject {
    Q_OBJECT

private slots:
    void button_style_text()
    {
        // Two rules joined by a single newline, with no trailing newline.
        QCOMPARE(base_button_style_text(),
                 QStringLiteral("QPushButton { border-radius: 6px; padding: 6px 10px; "
                                "min-height: 28px; }\n"
                                "QPushButton:pressed { padding-left: 9px; padding-top: 7px; }"));
    }

    void window_sheet_retro_dark()
    {
        const ColourSlots colours = colour_slots(BUILTIN_THEMES["retro"], true);
        const QStringList expected = {
            "QPushButton { border-radius: 6px; padding: 6px 10px; min-height: 28px; }",
            "QPushButton:pressed { padding-left: 9px; padding-top: 7px; }",
            "QWidget { background-color: #071024; color: #E6F0F6; }",
            "QWidget#centralWidget { background-color: #0f1724; }",
            "QMenuBar { background: #071024; color: #E6F0F6; }",
            "QMenuBar::item:selected { background: rgba(255,255,255,0.02); }",
            "QMenu { background: #071024; color: #E6F0F6; }",
            "QPushButton { background-color: #0f1724; color: #E6F0F6; border: 1px solid #1f2540; }",
            "QPushButton:pressed { padding-left: 9px; padding-top: 7px; }",
            "QTreeView { background: #071024; color: #E6F0F6; border: 1px solid #1f2540; }",
            "QHeaderView::section { background-color: #071024; color: #E6F0F6; padding: 4px; "
            "border: 1px solid #1f2540; }",
            "QTabWidget::pane { border: 1px solid #1f2540; background: #0f1724; }",
            "QTabBar::tab { background: #0f1724; color: #E6F0F6; padding: 6px; "
            "border-radius: 6px; margin: 2px; }",
            "QTabBar::tab:selected { background: #0f1724; border: 1px solid #1f2540; }",
            "QPlainTextEdit { background-color: #0f1724; color: #E6F0F6; "
            "border: 1px solid #1f2540; }",
            "QPlainTextEdit::placeholder { color: rgba(255,255,255,0.4); }",
            "QMessageBox { background: #071024; color: #E6F0F6; }",
        };
        // The sheet starts with the base button text, then the colour rules, all joined by "\n".
        // So the pressed rule appears twice.
        QCOMPARE(window_style_sheet(base_button_style_text(), colours), expected.join('\n'));
        // The button bar and status bar get their own one-line sheets rather than rules in the
        // window sheet.
        QCOMPARE(button_bar_style(colours), QStringLiteral("background-color: #071020;"));
        QCOMPARE(status_bar_style(colours),
                 QStringLiteral("background-color: #081226; color: #E6F0F6;"));
    }

    // Slots in the order pane, bg, fg, border, tree_hdr, button_bg, main_1,
    // main_2, sidebar_bg, text_area_bg.
    void slots_and_fallbacks_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QStringList>("expected");
        const QStringList standard_light = {"#EFEFF0", "#F2F2F2", "#111111", "#d0d0d0", "#F7F7F7",
                                            "#EFEFF0", "#F7F7F7", "#F2F2F2", "#F7F7F7", "#FFFFFF"};
        const QStringList standard_dark = {"#1e1e1e", "#2b2b2b", "#e6e6e6", "#3a3a3a", "#2b2b2b",
                                           "#1e1e1e", "#141414", "#1b1b1b", "#262626", "#1e1e1e"};
        QTest::newRow("nominal: professional light")
            << QByteArray::fromStdString(BUILTIN_THEMES["professional"].dump()) << false
            << QStringList{"#ffffff", "#F3FBF6", "#0F1720", "#e2efe6", "#F3FBF6",
                           "#ffffff", "#FFFFFF", "#F3FBF6", "#F3FBF6", "#FFFFFF"};
        // In a map with keys, a missing slot falls back to the record's pane or app_bg, not to
        // Standard's key. text_area_bg becomes the pane #111111, not Standard's #FFFFFF. fg and
        // border take Standard light #111111 and #d0d0d0; fg only matches the pane by coincidence.
        QTest::newRow("fallback: no main_2, no sidebar_header take app_bg")
            << QByteArray("{'light': {'app_bg': '#ABCDEF', 'pane': '#111111'}}") << false
            << QStringList{"#111111", "#ABCDEF", "#111111", "#d0d0d0", "#ABCDEF",
                           "#111111", "#111111", "#ABCDEF", "#111111", "#111111"};
        // With no app_bg in the record, bg, tree_hdr and main_2 take Standard's app_bg #F2F2F2.
        QTest::newRow("fallback: no app_bg either takes Standard app_bg")
            << QByteArray("{'light': {'pane': '#111111'}}") << false
            << QStringList{"#111111", "#F2F2F2", "#111111", "#d0d0d0", "#F2F2F2",
                           "#111111", "#111111", "#F2F2F2", "#111111", "#111111"};
        // With no pane, the pane-based slots take Standard dark pane #1e1e1e, while text keeps the
        // record's #fafafa.
        QTest::newRow("fallback: no pane, pane-based slots use Standard pane")
            << QByteArray("{'dark': {'text': '#fafafa'}}") << true
            << QStringList{"#1e1e1e", "#2b2b2b", "#fafafa", "#3a3a3a", "#2b2b2b",
                           "#1e1e1e", "#1e1e1e", "#2b2b2b", "#1e1e1e", "#1e1e1e"};
        // An empty map counts as missing and takes the whole Standard map, including text_area_bg
        // #FFFFFF, which a map with keys would not get.
        QTest::newRow("fallback: empty map uses the whole Standard map")
            << QByteArray("{'light': {}, 'dark': {}}") << false << standard_light;
        QTest::newRow("fallback: missing member uses the Standard map")
            << QByteArray("{'light': {'pane': '#111111'}}") << true << standard_dark;
        // A member that is not an object, and a record that is not an object at all, both give
        // Standard's map for the mode.
        QTest::newRow("robustness: member not a map")
            << QByteArray("{'dark': 'black'}") << true << standard_dark;
        QTest::newRow("robustness: not a record")
            << QByteArray("'retro'") << false << standard_light;
        // Non-string values such as 7 and null are treated as absent, so pane-based slots use
        // Standard pane #EFEFF0.
        QTest::newRow("robustness: value not text counts as absent")
            << QByteArray("{'light': {'pane': 7, 'main_1': null, 'text': '#000'}}") << false
            << QStringList{"#EFEFF0", "#F2F2F2", "#000",    "#d0d0d0", "#F2F2F2",
                           "#EFEFF0", "#EFEFF0", "#F2F2F2", "#EFEFF0", "#EFEFF0"};
        // Unusable strings count as absent, while " #abc " is accepted and trimmed to "#abc".
        QTest::newRow("fault mended: text that is not a colour counts as absent")
            << QByteArray(
                   "{'light': {'pane': '#1}2', 'text': '', 'app_bg': 'red', 'main_1': ' #abc '}}")
            << false << QStringList{"#EFEFF0", "#F2F2F2", "#111111", "#d0d0d0", "#F2F2F2",
                                    "#EFEFF0", "#abc",    "#F2F2F2", "#EFEFF0", "#EFEFF0"};
    }

    void accent_slot_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("accent");
        QTest::newRow("nominal: the record's own")
            << QByteArray::fromStdString(BUILTIN_THEMES["retro"].dump()) << "#D97A00";
        // A missing accent, or one such as "orange" that is not a hex colour, takes Standard's
        // #5A8CFF.
        QTest::newRow("fallback: absent takes Standard's")
            << QByteArray("{'light': {'pane': '#111111'}}") << "#5A8CFF";
        QTest::newRow("robustness: not a colour counts as absent")
            << QByteArray("{'light': {'accent': 'orange'}}") << "#5A8CFF";
    }
    void accent_slot()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, accent);
        QCOMPARE(colour_slots(js(record.constData()), false).accent, accent);
    }

    void contrast_ratio_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<double>("ratio");
        // The ratio is symmetric and runs from 1 for equal colours to 21 for black on white.
        QTest::newRow("black on white") << "#000000"
                                        << "#ffffff" << 21.0;
        QTest::newRow("either order") << "#ffffff"
                                      << "#000000" << 21.0;
        QTest::newRow("same colour") << "#5A8CFF"
                                     << "#5A8CFF" << 1.0;
        QTest::newRow("mid grey on white") << "#777777"
                                           << "#ffffff" << 4.48;
        QTest::newRow("pure red on black") << "#ff0000"
                                           << "#000000" << 5.25;
    }
    void contrast_ratio()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(double, ratio);
        // Matched within 0.01. On failure the computed ratio is printed.
        QVERIFY2(qAbs(::contrast_ratio(QColor(first), QColor(second)) - ratio) < 0.01,
                 qPrintable(QString::number(::contrast_ratio(QColor(first), QColor(second)))));
    }

    // The entry under the mouse or the keyboard stands out from the menu,
    // its text from the highlight, and disabled entries from enabled ones.
    void menu_entries_stand_out_data() { add_theme_variants(); }
    // The highlight must reach 3:1 against the menu background colours.bg, and its text 4.5:1
    // against the highlight. The disabled colour must differ from both the normal text and the
    // background.
    void menu_entries_stand_out()
    {
        QFETCH(QByteArray, record);
        QFETCH(bool, dark);
        const ColourSlots colours = colour_slots(js(record.constData()), dark);
        const QString rules = window_control_rules(colours);

        const auto selected = declarations(rules, QStringLiteral("QMenu::item:selected"));
        const QColor menu_bg(colours.bg);
        const QColor highlight(selected.value(QStringLiteral("background")));
        const QColor highlight_text(selected.value(QStringLiteral("color")));
        QVERIFY2(highlight.isValid() && highlight_text.isValid(), qPrintable(rules));
        QVERIFY2(::contrast_ratio(highlight, menu_bg) >= 3.0, qPrintable(highlight.name()));
        QVERIFY2(::contrast_ratio(highlight_text, highlight) >= 4.5,
                 qPrintable(highlight_text.name() + QLatin1String(" on ") + highlight.name()));

        const QColor disabled(declarations(rules, QStringLiteral("QMenu::item:disabled"))
                                  .value(QStringLiteral("color")));
        QVERIFY2(disabled.isValid(), qPrintable(rules));
        QVERIFY(disabled != QColor(colours.fg));
        QVERIFY(disabled != menu_bg);
    }

    // The toolkit's dark close cross and check box frame vanish on dark
    // backgrounds; there the sheet draws them, and only there.
    void dark_backgrounds_style_close_buttons_and_check_boxes_data() { add_theme_variants(); }
    void dark_backgrounds_style_close_buttons_and_check_boxes()
    {
        QFETCH(QByteArray, record);
        QFETCH(bool, dark);
        const ColourSlots colours = colour_slots(js(record.constData()), dark);
        const QString rules = window_control_rules(colours);
        const QColor bg(colours.bg);
        // A background counts as dark when white contrasts with it more than black does. The three
        // rules must exist exactly in that case.
        const bool dark_background =
            ::contrast_ratio(bg, Qt::white) > ::contrast_ratio(bg, Qt::black);

        const auto close = declarations(rules, QStringLiteral("QTabBar::close-button"));
        const auto indicator = declarations(rules, QStringLiteral("QCheckBox::indicator"));
        const auto checked = declarations(rules, QStringLiteral("QCheckBox::indicator:checked"));
        QCOMPARE(!close.isEmpty(), dark_background);
        QCOMPARE(!indicator.isEmpty(), dark_background);
        QCOMPARE(!checked.isEmpty(), dark_background);
        if (!dark_background)
            return;

        // Each image has the form url("path"). mid(5) drops url(" and chopped(2) drops "), and the
        // file must load at least 16 pixels wide.
        for (const QString &image : {close.value("image"), checked.value("image")}) {
            QVERIFY2(image.startsWith(QLatin1String("url(\""))
                         && image.endsWith(QLatin1String("\")")),
                     qPrintable(image));
            const QString path = image.mid(5).chopped(2);
            QVERIFY2(QImage(path).width() >= 16, qPrintable(path));
        }
        const QString frame = indicator.value(QStringLiteral("border"));
        // The frame has the form "1px solid <colour>". mid(10) takes the colour, which needs 3:1
        // against the background.
        QVERIFY2(frame.startsWith(QLatin1String("1px solid ")), qPrintable(frame));
        QVERIFY2(::contrast_ratio(QColor(frame.mid(10)), bg) >= 3.0, qPrintable(frame));
    }

    void slots_and_fallbacks()
    {
        QFETCH(QByteArray, record);
        QFETCH(bool, dark);
        QFETCH(QStringList, expected);
        QCOMPARE(slot_list(colour_slots(js(record.constData()), dark)), expected);
    }
};

// Runs without a GUI application; these tests build only strings, colours and images.
QTEST_GUILESS_MAIN(TestThemeStyle)
#include "tst_theme_style.moc"
