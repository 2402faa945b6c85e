// Go to line: the dialog's field and OK button, and the window command that
// moves the cursor there and centres the line.
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QtTest>

#include "app/simple_editor.h"
#include "dialogs/go_to_line_dialog.h"
#include "editor/code_editor.h"
#include "support/test_support.h"
#include "support/window_probe.h"

class TestGoToLine : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;

private slots:
    void init() { home = std::make_unique<TestHome>(); }
    void cleanup() { home.reset(); }

    void field_decides_the_target_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        // The document: 5 lines of lengths 3, 0, 10, 1 and 4.
        QTest::newRow("nominal: a line") << "3" << true << 3 << 1;
        QTest::newRow("nominal: line and column") << "3:7" << true << 3 << 7;
        QTest::newRow("nominal: spaces around the parts") << " 3 : 7 " << true << 3 << 7;
        QTest::newRow("robustness: past the last line") << "99" << true << 5 << 1;
        QTest::newRow("robustness: past the end of the line") << "1:50" << true << 1 << 4;
        QTest::newRow("robustness: line 0") << "0" << true << 1 << 1;
        QTest::newRow("robustness: empty line, any column") << "2:9" << true << 2 << 1;
        QTest::newRow("robustness: huge number") << "123456789012345678901" << true << 5 << 1;
        QTest::newRow("robustness: empty") << "" << false << 0 << 1;
        QTest::newRow("robustness: letters") << "ten" << false << 0 << 1;
        QTest::newRow("robustness: negative") << "-3" << false << 0 << 1;
        QTest::newRow("robustness: two colons") << "1:2:3" << false << 0 << 1;
        QTest::newRow("robustness: colon without column") << "4:" << false << 0 << 1;
    }
    void field_decides_the_target()
    {
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        QFETCH(int, line);
        QFETCH(int, column);
        const QVector<int> lengths = {3, 0, 10, 1, 4};
        // Five lines, with a lambda giving the length of 1-based line n through lengths.at(n - 1),
        // so n must be 1 to 5. The last argument, 2, appears as the field's prefilled text.
        GoToLineDialog dialog(
            nullptr, lengths.size(), [&](int n) { return lengths.at(n - 1); }, 2);
        QCOMPARE(dialog.input()->text(), QStringLiteral("2"));
        // The prefilled number is selected, so typing replaces it.
        QCOMPARE(dialog.input()->selectedText(), QStringLiteral("2"));
        QVERIFY(dialog.prompt()->text().contains(QLatin1String("1 to 5")));

        dialog.input()->setText(typed);
        // OK is enabled exactly when the entry parses.
        QCOMPARE(dialog.buttons()->button(QDialogButtonBox::Ok)->isEnabled(), ok);
        const LineTarget target = dialog.target();
        QCOMPARE(target.ok, ok);
        if (ok) {
            QCOMPARE(target.line, line);
            QCOMPARE(target.column, column);
        }
        // Return with a bad entry keeps the dialog open.
        dialog.show();
        // Return on the field accepts and hides the dialog for a good entry. A bad entry leaves it
        // visible with the default Rejected result.
        QTest::keyClick(dialog.input(), Qt::Key_Return);
        QCOMPARE(dialog.result(), ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(dialog.isVisible(), !ok);
    }

    void window_moves_there_and_centres_data()
    {
        QTest::addColumn<QString>("answer");  // typed into the dialog; empty: cancelled
        QTest::addColumn<int>("line");        // where the cursor ends, 1-based
        QTest::addColumn<int>("column");
        QTest::newRow("nominal: middle of the document") << "500:4" << 500 << 4;
        QTest::newRow("nominal: near the top") << "2" << 2 << 1;
        QTest::newRow("robustness: clamped to the last line") << "5000:99" << 1000 << 10;
        QTest::newRow("robustness: cancelled, nothing moves") << "" << 10 << 1;
    }
    void window_moves_there_and_centres()
    {
        QFETCH(QString, answer);
        QFETCH(int, line);
        QFETCH(int, column);
        // A real, shown and active window, so the editor has a laid-out viewport for the centring
        // check.
        SimpleEditor window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.new_file();
        CodeEditor *editor = window.current_editor();
        QStringList lines;
        for (int i = 1; i <= 1000; ++i)
            lines << QStringLiteral("line %1").arg(i, 4, 10, QLatin1Char('0'));
        editor->setPlainText(lines.join(QLatin1Char('\n')));
        QTextCursor start(editor->document()->findBlockByNumber(9));
        editor->setTextCursor(start);

        ModalAnswerer answerer;
        // An empty answer means the dialog is rejected; otherwise the text is typed in and
        // accepted.
        answerer.arm(answer.isEmpty() ? ModalAnswerer::reject()
                                      : ModalAnswerer::fill_and_accept(answer));
        window.go_to_line();
        QVERIFY(answerer.fired());
        QCOMPARE(answerer.seen().title, QStringLiteral("Go to Line"));

        const QTextCursor cursor = editor->textCursor();
        QVERIFY(!cursor.hasSelection());
        QCOMPARE(cursor.blockNumber() + 1, line);
        QCOMPARE(cursor.positionInBlock() + 1, column);
        if (answer.isEmpty() || line < 10)
            return;
        // Centred: the line sits within a couple of lines of the middle
        // (the last lines cannot go past the end of the text).
        const int middle = editor->viewport()->height() / 2;
        const int y = editor->cursorRect().center().y();
        // Allows two line heights either side of the viewport's middle.
        const int tolerance = 2 * editor->fontMetrics().height();
        // The last line cannot scroll to the middle, so the view must instead be scrolled fully
        // down.
        if (line == 1000)
            QVERIFY(editor->verticalScrollBar()->value() == editor->verticalScrollBar()->maximum());
        else
            QVERIFY2(std::abs(y - middle) <= tolerance,
                     qPrintable(QStringLiteral("%1 against %2").arg(y).arg(middle)));
    }

    // Without new_file there is no tab, so go_to_line must open no dialog and the armed answerer
    // never fires.
    void without_a_tab_nothing_is_asked()
    {
        SimpleEditor window;
        ModalAnswerer answerer;
        answerer.arm(ModalAnswerer::reject());
        window.go_to_line();
        QVERIFY(!answerer.fired());
    }
};

QTEST_MAIN(TestGoToLine)
#include "tst_go_to_line.moc"
