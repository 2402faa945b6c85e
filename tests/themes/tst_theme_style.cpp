// Style-sheet text and colour slots made from theme records.
#include <QtTest>

#include "themes/theme_catalogue.h"
#include "themes/theme_style.h"

namespace {

// JSON text written with single quotes, for readable tables.
json js(const char *text)
{
    return json::parse(QByteArray(text).replace('\'', '"').toStdString());
}

QStringList slot_list(const ColourSlots &s)
{
    return {s.pane,   s.bg,     s.fg,         s.border,      s.tree_hdr,
            s.button_bg, s.main_1, s.main_2, s.sidebar_bg, s.text_area_bg};
}

}  // namespace

class TestThemeStyle : public QObject {
    Q_OBJECT

private slots:
    void button_style_text()
    {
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
        QCOMPARE(window_style_sheet(base_button_style_text(), colours), expected.join('\n'));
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
        const QStringList standard_light = {"#EFEFF0", "#F2F2F2", "#111111", "#d0d0d0",
                                            "#F7F7F7", "#EFEFF0", "#F7F7F7", "#F2F2F2",
                                            "#F7F7F7", "#FFFFFF"};
        const QStringList standard_dark = {"#1e1e1e", "#2b2b2b", "#e6e6e6", "#3a3a3a",
                                           "#2b2b2b", "#1e1e1e", "#141414", "#1b1b1b",
                                           "#262626", "#1e1e1e"};
        QTest::newRow("nominal: professional light")
            << QByteArray::fromStdString(BUILTIN_THEMES["professional"].dump()) << false
            << QStringList{"#ffffff", "#F3FBF6", "#0F1720", "#e2efe6", "#F3FBF6",
                           "#ffffff", "#FFFFFF", "#F3FBF6", "#F3FBF6", "#FFFFFF"};
        QTest::newRow("fallback: no main_2, no sidebar_header take app_bg")
            << QByteArray("{'light': {'app_bg': '#ABCDEF', 'pane': '#111111'}}") << false
            << QStringList{"#111111", "#ABCDEF", "#111111", "#d0d0d0", "#ABCDEF",
                           "#111111", "#111111", "#ABCDEF", "#111111", "#111111"};
        QTest::newRow("fallback: no app_bg either takes Standard app_bg")
            << QByteArray("{'light': {'pane': '#111111'}}") << false
            << QStringList{"#111111", "#F2F2F2", "#111111", "#d0d0d0", "#F2F2F2",
                           "#111111", "#111111", "#F2F2F2", "#111111", "#111111"};
        QTest::newRow("fallback: no pane, pane-based slots use Standard pane")
            << QByteArray("{'dark': {'text': '#fafafa'}}") << true
            << QStringList{"#1e1e1e", "#2b2b2b", "#fafafa", "#3a3a3a", "#2b2b2b",
                           "#1e1e1e", "#1e1e1e", "#2b2b2b", "#1e1e1e", "#1e1e1e"};
        QTest::newRow("fallback: empty map uses the whole Standard map")
            << QByteArray("{'light': {}, 'dark': {}}") << false << standard_light;
        QTest::newRow("fallback: missing member uses the Standard map")
            << QByteArray("{'light': {'pane': '#111111'}}") << true << standard_dark;
        QTest::newRow("robustness: member not a map")
            << QByteArray("{'dark': 'black'}") << true << standard_dark;
        QTest::newRow("robustness: not a record") << QByteArray("'retro'") << false
                                                  << standard_light;
        QTest::newRow("robustness: value not text counts as absent")
            << QByteArray("{'light': {'pane': 7, 'main_1': null, 'text': '#000'}}") << false
            << QStringList{"#EFEFF0", "#F2F2F2", "#000", "#d0d0d0", "#F2F2F2",
                           "#EFEFF0", "#EFEFF0", "#F2F2F2", "#EFEFF0", "#EFEFF0"};
        QTest::newRow("fault mended: text that is not a colour counts as absent")
            << QByteArray("{'light': {'pane': '#1}2', 'text': '', 'app_bg': 'red', 'main_1': ' #abc '}}")
            << false
            << QStringList{"#EFEFF0", "#F2F2F2", "#111111", "#d0d0d0", "#F2F2F2",
                           "#EFEFF0", "#abc", "#F2F2F2", "#EFEFF0", "#EFEFF0"};
    }

    void slots_and_fallbacks()
    {
        QFETCH(QByteArray, record);
        QFETCH(bool, dark);
        QFETCH(QStringList, expected);
        QCOMPARE(slot_list(colour_slots(js(record.constData()), dark)), expected);
    }
};

QTEST_GUILESS_MAIN(TestThemeStyle)
#include "tst_theme_style.moc"
