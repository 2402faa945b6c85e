// The editor widget: gutter, row pattern, white space, the current line's
// band, wrapping, font rule and paste.
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

#include <cmath>

#include "app/paths.h"
#include "app/simple_editor.h"
#include "documents/line_segments.h"
#include "documents/language.h"
#include "editor/code_editor.h"
#include "editor/syntax_highlighter.h"
#include "settings/text_io.h"
#include "support/paint_probe.h"
#include "support/test_support.h"
#include "support/window_probe.h"

namespace {

struct BlockSpan {
    int top;
    int height;
};

// Where a block sits in viewport coordinates, through the editor's protected
// members (reached as members of the base class, which any editor is).
class EditorProbe : public CodeEditor {
public:
    static BlockSpan span(CodeEditor *editor, const QTextBlock &block)
    {
        const auto geometry = &EditorProbe::blockBoundingGeometry;
        const auto offset = &EditorProbe::contentOffset;
        const auto rect = &EditorProbe::blockBoundingRect;
        return {int((editor->*geometry)(block).translated((editor->*offset)()).top()),
                int((editor->*rect)(block).height())};
    }
};

// Rows of `image` (within columns [x0, x1)) that hold a pixel unlike `background`.
QVector<int> inked_rows(const QImage &image, QRgb background, int x0, int x1)
{
    QVector<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = x0; x < x1; ++x) {
            if (image.pixel(x, y) != background) {
                rows.append(y);
                break;
            }
        }
    }
    return rows;
}

// `key` pressed `times` times, one event each.
QTestEventList pressed(Qt::Key key, int times, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTestEventList keys;
    for (int i = 0; i < times; ++i)
        keys.addKeyClick(key, modifiers);
    return keys;
}

bool any_in(const QVector<int> &rows, int from, int to)
{
    for (int y : rows) {
        if (y >= from && y < to)
            return true;
    }
    return false;
}

bool show_wrapping(CodeEditor &editor, const QString &content, int width = 420)
{
    editor.setFont(QFont(QStringLiteral("Monospace"), 11));
    editor.resize(width, 500);
    editor.setPlainText(content);
    editor.show();
    return QTest::qWaitForWindowExposed(&editor);
}

// Lines of every block, the line count, the scroll range and where each
// block starts.
QStringList layout_shape(CodeEditor &editor)
{
    QStringList out;
    QTextDocument *doc = editor.document();
    qreal y = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QRectF box = doc->documentLayout()->blockBoundingRect(b);
        QString lines;
        for (int i = 0; i < b.layout()->lineCount(); ++i) {
            const QTextLine line = b.layout()->lineAt(i);
            lines += QStringLiteral(" %1+%2@%3")
                         .arg(line.textStart())
                         .arg(line.textLength())
                         .arg(line.y());
        }
        out << QStringLiteral("block %1 at %2:%3").arg(b.blockNumber()).arg(y).arg(lines);
        y += box.height();
    }
    out << QStringLiteral("lines %1, scroll to %2")
               .arg(doc->lineCount())
               .arg(editor.verticalScrollBar()->maximum());
    return out;
}

}  // namespace

class TestCodeEditor : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;
    std::unique_ptr<SimpleEditor> window;

    CodeEditor *shown_editor(const QString &text)
    {
        window->new_file();
        CodeEditor *editor = window->current_editor();
        editor->setPlainText(text);
        window->resize(900, 600);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        return editor;
    }

private slots:
    // A cursor that blinks between a repaint and the look at the screen
    // would make the window differ from a fresh rendering of it.
    void initTestCase() { QApplication::setCursorFlashTime(0); }
    void init()
    {
        home = std::make_unique<TestHome>();
        window = std::make_unique<SimpleEditor>();
    }
    void cleanup()
    {
        window.reset();
        home.reset();
    }

    void gutter_follows_line_number_flag()
    {
        CodeEditor *editor = shown_editor(QStringLiteral("one\ntwo"));
        QVERIFY(editor);
        const auto margin = [editor] {
            return editor->viewport()->x() - editor->contentsRect().x();
        };
        QCOMPARE(margin(), 48);
        QVERIFY(editor->line_number_area()->isVisible());
        QCOMPARE(
            editor->line_number_area()->geometry(),
            QRect(editor->contentsRect().topLeft(), QSize(48, editor->contentsRect().height())));

        editor->set_line_numbers_visible(false);
        QCOMPARE(margin(), 0);
        QVERIFY(!editor->line_number_area()->isVisible());

        editor->set_line_numbers_visible(true);
        QCOMPARE(margin(), 48);
        QVERIFY(editor->line_number_area()->isVisible());
    }

    // One number per block at its first screen line, right-aligned 6 px in;
    // one pattern line per block under its last screen line.
    void wrapped_line_gets_one_number_and_one_pattern_line()
    {
        probe(window).show_line_pattern() = true;
        CodeEditor *editor = shown_editor(QStringLiteral("word ").repeated(120) + "\nshort\nthird");
        QVERIFY(editor);
        QVERIFY(editor->row_pattern_visible());
        QCoreApplication::processEvents();
        const QTextBlock wrapped = editor->document()->firstBlock();
        QVERIFY2(wrapped.layout()->lineCount() >= 3, "the first line must wrap");
        const int line_height = QFontMetrics(editor->font()).height();
        const BlockSpan first = EditorProbe::span(editor, wrapped);
        const BlockSpan second = EditorProbe::span(editor, wrapped.next());

        const QImage gutter = editor->line_number_area()->grab().toImage();
        const QRgb gutter_bg = gutter.pixel(1, gutter.height() - 2);
        const QVector<int> numbers = inked_rows(gutter, gutter_bg, 0, gutter.width());
        QVERIFY(any_in(numbers, first.top, first.top + line_height));
        QVERIFY2(!any_in(numbers, first.top + line_height, first.top + first.height),
                 "no number beside the continuation lines");
        QVERIFY(any_in(numbers, second.top, second.top + line_height));
        int rightmost = 0;
        for (int y : numbers)
            for (int x = 0; x < gutter.width(); ++x)
                if (gutter.pixel(x, y) != gutter_bg)
                    rightmost = qMax(rightmost, x);
        QVERIFY2(rightmost < 42 && rightmost >= 36, qPrintable(QString::number(rightmost)));

        const QImage view = editor->viewport()->grab().toImage();
        const int x = view.width() - 2;
        const auto pattern_at = [&](int y) { return view.pixel(x, y) != view.pixel(x, y - 2); };
        QVERIFY(pattern_at(first.top + first.height - 1));
        for (int y = first.top + 2; y < first.top + first.height - 1; ++y)
            QVERIFY2(!pattern_at(y), qPrintable(QStringLiteral("stray pattern at row %1").arg(y)));
        QVERIFY(pattern_at(second.top + second.height - 1));
    }

    // A line held in several blocks is numbered once, and the lines after it
    // keep their numbers.
    void long_line_gets_one_number()
    {
        probe(window).show_line_pattern() = true;
        QString line(20000, QLatin1Char('x'));
        CodeEditor *editor = shown_editor(line + "\nnext");
        QVERIFY(editor);
        QTextDocument *doc = editor->document();
        QCOMPARE(doc->blockCount(), 3);  // the line in two blocks
        const int line_height = QFontMetrics(editor->font()).height();
        const auto gutter_ink = [&](int from, int to) {
            const QImage gutter = editor->line_number_area()->grab().toImage();
            const QRgb background = gutter.pixel(1, gutter.height() - 2);
            return any_in(inked_rows(gutter, background, 0, gutter.width()), from, to);
        };
        // Where the first block ends and the second begins: no number beside
        // the second, nor a pattern line under the first.
        const QTextBlock second = doc->firstBlock().next();
        editor->verticalScrollBar()->setValue(doc->firstBlock().layout()->lineCount() - 2);
        QCoreApplication::processEvents();
        BlockSpan span = EditorProbe::span(editor, second);
        QVERIFY2(span.top > line_height, qPrintable(QString::number(span.top)));
        QVERIFY(!gutter_ink(span.top, span.top + line_height));
        const QImage view = editor->viewport()->grab().toImage();
        const int x = view.width() - 2;
        QCOMPARE(view.pixel(x, span.top - 1), view.pixel(x, span.top - 3));

        // The next line is number 2, drawn as a two-line text draws it.
        editor->moveCursor(QTextCursor::End);
        QCoreApplication::processEvents();
        span = EditorProbe::span(editor, doc->lastBlock());
        const QImage ours = editor->line_number_area()->grab().toImage().copy(
            0, span.top, editor->line_number_area()->width(), line_height);
        editor->setPlainText(QStringLiteral("x\nnext"));
        QCoreApplication::processEvents();
        span = EditorProbe::span(editor, doc->lastBlock());
        const QImage two = editor->line_number_area()->grab().toImage().copy(
            0, span.top, editor->line_number_area()->width(), line_height);
        QCOMPARE(ours, two);
    }

    // Typing repaints a strip of one line; what it paints must match the
    // same part of a repaint of the whole gutter.
    void gutter_part_repaint_matches_whole_data()
    {
        QTest::addColumn<QString>("part");
        QTest::newRow("one number's line") << "line";
        QTest::newRow("halves of two numbers") << "straddle";
        QTest::newRow("a column through the numbers") << "column";
        QTest::newRow("the right margin") << "margin";
        QTest::newRow("the whole strip") << "whole";
    }
    void gutter_part_repaint_matches_whole()
    {
        QFETCH(QString, part);
        CodeEditor *editor = shown_editor(QStringLiteral("line\n").repeated(120));
        QVERIFY(editor);
        editor->verticalScrollBar()->setValue(91);  // two- and three-digit numbers
        QCoreApplication::processEvents();
        QWidget *gutter = editor->line_number_area();
        const int line_height = QFontMetrics(editor->font()).height();
        const int top = EditorProbe::span(editor, editor->document()->findBlockByNumber(95)).top;
        const QRect area = part == "line" ? QRect(0, top, gutter->width(), line_height)
                           : part == "straddle"
                               ? QRect(0, top + line_height / 2, gutter->width(), line_height)
                           : part == "column" ? QRect(30, 0, 6, gutter->height())
                           : part == "margin" ? QRect(42, 0, 6, gutter->height())
                                              : gutter->rect();

        QImage whole(gutter->size(), QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::magenta);
        gutter->render(&whole);
        QImage partial(gutter->size(), QImage::Format_ARGB32_Premultiplied);
        partial.fill(Qt::magenta);
        gutter->render(&partial, area.topLeft(), QRegion(area));
        QCOMPARE(partial.copy(area), whole.copy(area));
        const QVector<int> inked = inked_rows(whole, whole.pixel(1, 1), 0, whole.width());
        QVERIFY2(any_in(inked, top, top + line_height), "number 96 is drawn");
    }

    void row_pattern_needs_both_flags_and_follows_mode_data()
    {
        QTest::addColumn<bool>("window_flag");
        QTest::addColumn<bool>("editor_flag");
        QTest::addColumn<bool>("dark_mode");
        QTest::addColumn<int>("preview");   // -1 none, 0 dark, 1 light
        QTest::addColumn<int>("expected");  // 0 no line, -1 darker, +1 lighter
        QTest::newRow("both flags, light mode") << true << true << false << -1 << -1;
        QTest::newRow("both flags, dark mode") << true << true << true << -1 << +1;
        QTest::newRow("window flag unset") << false << true << false << -1 << 0;
        QTest::newRow("editor flag unset") << true << false << false << -1 << 0;
        QTest::newRow("light preview beats dark mode") << true << true << true << 1 << -1;
        QTest::newRow("dark preview beats light mode") << true << true << false << 0 << +1;
    }

    void row_pattern_needs_both_flags_and_follows_mode()
    {
        QFETCH(bool, window_flag);
        QFETCH(bool, editor_flag);
        QFETCH(bool, dark_mode);
        QFETCH(int, preview);
        QFETCH(int, expected);
        CodeEditor *editor = shown_editor(QStringLiteral("a\nb\nc"));
        QVERIFY(editor);
        editor->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #808080; }"));
        window->_toggle_line_pattern(window_flag);
        if (!editor_flag)
            editor->set_row_pattern_visible(false);
        probe(window).dark_mode() = dark_mode;
        probe(window).theme_preview_mode() =
            preview < 0 ? std::optional<bool>() : std::optional<bool>(preview == 1);
        window->_refresh_after_theme();
        const QImage view = editor->viewport()->grab().toImage();
        const BlockSpan span = EditorProbe::span(editor, editor->document()->firstBlock().next());
        const int x = view.width() - 2;
        const int line = qGray(view.pixel(x, span.top + span.height - 1));
        const int above = qGray(view.pixel(x, span.top + span.height - 3));
        QCOMPARE(line < above ? -1 : line > above ? +1 : 0, expected);
    }

    void gutter_colours_follow_preview_mode_data()
    {
        QTest::addColumn<bool>("dark_mode");
        QTest::addColumn<int>("preview");  // -1 none, 0 dark, 1 light
        QTest::newRow("light mode") << false << -1;
        QTest::newRow("dark mode") << true << -1;
        QTest::newRow("light preview in dark mode") << true << 1;
        QTest::newRow("dark preview in light mode") << false << 0;
    }

    void gutter_colours_follow_preview_mode()
    {
        QFETCH(bool, dark_mode);
        QFETCH(int, preview);
        CodeEditor *editor = shown_editor(QStringLiteral("x"));
        QVERIFY(editor);
        probe(window).dark_mode() = dark_mode;
        probe(window).theme_preview_mode() =
            preview < 0 ? std::optional<bool>() : std::optional<bool>(preview == 1);
        window->_refresh_after_theme();
        const bool light = preview < 0 ? !dark_mode : preview == 1;
        const json colours = window->theme_colors(light);
        const QImage gutter = editor->line_number_area()->grab().toImage();
        QCOMPARE(QColor(gutter.pixel(1, gutter.height() - 2)).name(),
                 QColor(qstr(colours.at("line_number_bg"))).name());
    }

    void font_follows_zoom_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<int>("points");
        QTest::newRow("floor at 20") << 20 << 6;
        QTest::newRow("65 is still the floor") << 65 << 6;
        QTest::newRow("70") << 70 << 7;
        QTest::newRow("99 truncates") << 99 << 9;
        QTest::newRow("100") << 100 << 10;
        QTest::newRow("125") << 125 << 12;
        QTest::newRow("155 truncates") << 155 << 15;
        QTest::newRow("500") << 500 << 50;
    }

    void font_follows_zoom()
    {
        QFETCH(int, zoom);
        QFETCH(int, points);
        window->new_file();
        CodeEditor *other = window->current_editor();
        window->new_file();
        CodeEditor *editor = window->current_editor();
        const int other_points = other->font().pointSize();
        probe(window).zoom_level() = zoom;
        window->apply_zoom_to_editor(editor);
        QCOMPARE(editor->font().pointSize(), points);
        QCOMPARE(other->font().pointSize(), other_points);
        // The gutter keeps its 48 px and widens when a number needs more.
        const int needed =
            3 + QFontMetrics(editor->font()).horizontalAdvance(QStringLiteral("9")) + 6;
        QCOMPARE(editor->line_number_area()->width(), qMax(48, needed));
        QCOMPARE(editor->font().family(), QStringLiteral("Consolas"));
        // Wherever the family is missing, the face actually used is monospaced
        // (where fontconfig already aliases the family, the hint is what
        // carries the rule elsewhere).
        QCOMPARE(editor->font().styleHint(), QFont::Monospace);
        const QFontMetrics metrics(editor->font());
        QVERIFY2(metrics.horizontalAdvance(QLatin1Char('i'))
                         == metrics.horizontalAdvance(QLatin1Char('W'))
                     && metrics.horizontalAdvance(QLatin1Char('.'))
                            == metrics.horizontalAdvance(QLatin1Char('m')),
                 qPrintable(QFontInfo(editor->font()).family()));
        // The window's own font never takes the family or size away.
        window->setFont(QFont(QStringLiteral("Serif"), 17));
        QCOMPARE(editor->font().family(), QStringLiteral("Consolas"));
        QCOMPARE(editor->font().pointSize(), points);
    }

    // Widest number plus its padding: 48 px at the least, wider for more
    // digits or a larger font, and the text moves along with it.
    void gutter_fits_the_widest_number_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("zoom");
        QTest::newRow("nominal: short document") << 9 << 100;
        QTest::newRow("fault mended: 1000 lines at 150 %") << 1000 << 150;
        QTest::newRow("fault mended: six digits at 100 %") << 120000 << 100;
    }
    void gutter_fits_the_widest_number()
    {
        QFETCH(int, lines);
        QFETCH(int, zoom);
        probe(window).zoom_level() = zoom;
        CodeEditor *editor = shown_editor(QStringLiteral("x\n").repeated(lines - 1));
        QVERIFY(editor);
        QCOMPARE(editor->blockCount(), lines);
        const QFontMetrics metrics(editor->font());
        const int widest = metrics.horizontalAdvance(QString::number(lines));
        const int width = editor->line_number_area()->width();
        QVERIFY2(width >= 48 && width - 6 >= widest + 3, qPrintable(QString::number(width)));
        QCOMPARE(editor->viewport()->x() - editor->contentsRect().x(), width);
        if (widest + 9 <= 48)
            QCOMPARE(width, 48);
        // One more digit while typing widens it again.
        editor->moveCursor(QTextCursor::End);
        const int before = width;
        const int more = int(std::pow(10, QString::number(lines).size())) - lines;
        if (more < 2000) {
            editor->insertPlainText(QStringLiteral("\n").repeated(more));
            QVERIFY(editor->line_number_area()->width() >= before);
            QVERIFY(editor->line_number_area()->width() - 6
                    >= metrics.horizontalAdvance(QString::number(editor->blockCount())) + 3);
        }
    }

    // Each layout of a very long line costs as much as the first. Shown into
    // a window that is still settling its sizes, the editor lays the line out
    // for its final width only; once painted, a resize relayouts at once.
    void long_line_laid_out_for_final_width()
    {
        window->new_file();
        CodeEditor *editor = window->current_editor();
        editor->setPlainText(QStringLiteral("word ").repeated(3000));
        const QTextBlock line = editor->document()->firstBlock();
        const int lines_as_set = line.layout()->lineCount();
        window->resize(900, 600);
        window->show();
        QCOMPARE(line.layout()->lineCount(), lines_as_set);  // not for the passing sizes
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));

        const qreal word = QFontMetricsF(editor->font()).horizontalAdvance(QStringLiteral("word "));
        const auto wrapped_to = [&](int width) {
            const qreal available = width - 2 * editor->document()->documentMargin();
            QTextLayout *layout = line.layout();
            if (layout->lineCount() < 2)
                return false;
            for (int i = 0; i + 1 < layout->lineCount(); ++i) {
                const qreal used = layout->lineAt(i).naturalTextWidth();
                if (used > available || used < available - word - 1)
                    return false;
            }
            return true;
        };
        QTRY_VERIFY(wrapped_to(editor->viewport()->width()));
        const int wide = editor->viewport()->width();

        editor->resize(editor->width() - 150, editor->height());
        QVERIFY(editor->viewport()->width() < wide);
        QVERIFY(wrapped_to(editor->viewport()->width()));
    }

    // Edits inside one wrapped line are laid out by the editor itself rather
    // than by the toolkit's layout; the result must be what a fresh editor
    // shows for the same text: the same screen lines in every block, the
    // same line count and scroll range, and the lines below in place.
    // The block typed into keeps its shaped glyphs, for painting it and
    // placing the cursor in it; the one before gives them up, and so does a
    // block that an edit merged away or that took in another. Very long
    // blocks keep none, also when typing makes them so.
    void only_the_block_typed_into_keeps_its_glyphs()
    {
        CodeEditor editor;
        editor.resize(420, 500);
        const QString line = QStringLiteral("a line of words\n");
        // Block 20 is 9,996 characters long, its line break makes 9,997:
        // three more keep it just within the limit, and six more past it.
        editor.setPlainText(line.repeated(20) + QStringLiteral("w ").repeated(4998)
                            + QStringLiteral("\n") + line.repeated(5));
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QTextDocument *doc = editor.document();
        const auto type_into = [&](int block, const QString &keys) {
            QTextCursor cursor(doc->findBlockByNumber(block));
            cursor.movePosition(QTextCursor::EndOfBlock);
            editor.setTextCursor(cursor);
            editor.ensureCursorVisible();
            QApplication::processEvents();
            QTest::keyClicks(&editor, keys);
            QApplication::processEvents();
        };
        const auto keeps = [&](int block) {
            return doc->findBlockByNumber(block).layout()->cacheEnabled();
        };

        type_into(3, QStringLiteral("xyz"));
        QVERIFY(keeps(3));
        type_into(7, QStringLiteral("xyz"));
        QVERIFY(keeps(7));
        QVERIFY(!keeps(3));
        // Block 13 is typed into, then block 14 joined to it.
        type_into(13, QStringLiteral("xyz"));
        QTest::keyClick(&editor, Qt::Key_Delete);
        QApplication::processEvents();
        QVERIFY(!keeps(13));
        QTest::keyClick(&editor, Qt::Key_Return);  // as it was, for the numbers below
        QApplication::processEvents();
        // Block 16 is typed into, then a line break goes in above it: the
        // block is found where it moved to.
        type_into(16, QStringLiteral("xyz"));
        QVERIFY(keeps(16));
        type_into(2, QString());
        QTest::keyClick(&editor, Qt::Key_Return);
        QApplication::processEvents();
        QVERIFY(!keeps(17));
        QTest::keyClick(&editor, Qt::Key_Backspace);  // as it was
        QApplication::processEvents();
        // Block 5 is typed into, then split at its start: the empty block
        // before the break keeps the layout.
        type_into(5, QStringLiteral("xyz"));
        QVERIFY(keeps(5));
        QTextCursor line_start(doc->findBlockByNumber(5));
        editor.setTextCursor(line_start);
        QTest::keyClick(&editor, Qt::Key_Return);
        QApplication::processEvents();
        QVERIFY(doc->findBlockByNumber(5).text().isEmpty());
        QVERIFY(!keeps(5));
        QVERIFY(!keeps(6));
        QTest::keyClick(&editor, Qt::Key_Backspace);  // as it was
        QApplication::processEvents();

        // Block 9 is typed into, then joined to block 8.
        type_into(9, QStringLiteral("xyz"));
        QTextCursor start(doc->findBlockByNumber(9));
        editor.setTextCursor(start);
        QTest::keyClick(&editor, Qt::Key_Backspace);
        QApplication::processEvents();
        type_into(11, QStringLiteral("xyz"));
        QVERIFY(keeps(11));
        for (int block : {3, 7, 8, 9})
            QVERIFY2(!keeps(block), qPrintable(QString::number(block)));

        // The join moved the long block up to number 19.
        type_into(18, QStringLiteral("xyz"));
        QVERIFY(keeps(18));
        type_into(19, QStringLiteral("xyz"));
        QCOMPARE(doc->findBlockByNumber(19).length(), 10000);
        QVERIFY(keeps(19));
        QVERIFY(!keeps(18));
        type_into(19, QStringLiteral("xyz"));
        QVERIFY(!keeps(19));
        QCOMPARE(on_screen(editor.viewport()), fresh(editor.viewport()));
    }

    // Clearing the document while a block keeps its glyphs, over and over:
    // the layout's hold on that block must not outlive the document's
    // own bookkeeping (it once left a freed cursor behind, and edits after
    // it wrote into freed memory).
    void kept_glyphs_survive_a_cleared_document()
    {
        CodeEditor editor;
        editor.resize(420, 300);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        const QString text = QStringLiteral("first line\nsecond line\nthird line\n");
        for (int round = 0; round < 300; ++round) {
            editor.setPlainText(text);
            QTextCursor cursor(editor.document()->findBlockByNumber(1));
            cursor.movePosition(QTextCursor::EndOfBlock);
            editor.setTextCursor(cursor);
            QTest::keyClicks(&editor, QStringLiteral("ab"));
            editor.clear();
            editor.insertPlainText(QStringLiteral("x\ny"));
        }
        QTest::keyClicks(&editor, QStringLiteral("z"));
        QCOMPARE(editor.toPlainText(), QStringLiteral("x\nyz"));
        QCOMPARE(editor.textCursor().position(), 4);
    }

    void edits_inside_a_line_lay_out_as_a_fresh_editor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<QTestEventList>("keys");
        const QString prose =
            QStringLiteral("several words of a sentence that goes on ").repeated(6);
        // Longer than the view, so that the scroll bar stays and no new width
        // has the toolkit lay everything out again.
        const QString below = QStringLiteral("\nafter it").repeated(40);
        const QString lines = QStringLiteral("short line\n") + prose + below;
        const int mid = 11 + prose.size() / 2;
        QTestEventList words;
        words.addKeyClicks(
            QStringLiteral(" typing more words until the line wraps again and again"));
        QTestEventList long_word;
        long_word.addKeyClicks(QStringLiteral("x").repeated(150));
        const QTestEventList erase = pressed(Qt::Key_Backspace, 120);
        const QTestEventList erase_ahead = pressed(Qt::Key_Delete, 90);
        QTestEventList tabs_and_return;
        tabs_and_return.addKeyClicks(QStringLiteral("\t\tab"));
        tabs_and_return.addKeyClick(Qt::Key_Return);
        tabs_and_return.addKeyClicks(QStringLiteral("new line, then words on it"));
        QTestEventList select_and_type = pressed(Qt::Key_Right, 40, Qt::ShiftModifier);
        select_and_type.addKeyClicks(QStringLiteral("z"));

        QTest::newRow("words wrap onto more lines") << lines << mid << words;
        QTest::newRow("a word too long for a line") << lines << mid << long_word;
        QTest::newRow("erasing unwraps lines") << lines << mid << erase;
        QTest::newRow("erasing ahead") << lines << mid << erase_ahead;
        QTest::newRow("tabs, then a new block") << lines << mid << tabs_and_return;
        QTest::newRow("a selection replaced") << lines << mid << select_and_type;
        QTest::newRow("the last line")
            << (below + QStringLiteral("\n") + prose) << below.size() + 20 << words;
        QTest::newRow("a line that did not wrap") << lines << 3 << words;
    }

    void edits_inside_a_line_lay_out_as_a_fresh_editor()
    {
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(QTestEventList, keys);
        CodeEditor edited;
        QVERIFY(show_wrapping(edited, text));
        QTextCursor cursor = edited.textCursor();
        cursor.setPosition(position);
        edited.setTextCursor(cursor);
        QVERIFY(edited.document()->findBlock(position).layout()->lineCount() > 0);
        QVERIFY(edited.verticalScrollBar()->isVisible());
        keys.simulate(&edited);
        QApplication::processEvents();

        CodeEditor fresh;
        QVERIFY(show_wrapping(fresh, edited.toPlainText()));
        QApplication::processEvents();
        QCOMPARE(fresh.viewport()->width(), edited.viewport()->width());
        QCOMPARE(layout_shape(edited), layout_shape(fresh));
    }

    // The same for an edit in a block far below the view, which nothing has
    // laid out yet, as a restored journal makes them; also when the text
    // width changed since anything was laid out.
    void edits_to_a_line_never_shown_lay_out_as_a_fresh_editor_data()
    {
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<int>("removed");
        QTest::addColumn<bool>("narrower");  // the editor narrowed just before
        const QString words = QStringLiteral(" more words that wrap the line ").repeated(8);
        QTest::newRow("words wrap onto more lines") << words << 0 << false;
        QTest::newRow("erasing unwraps lines") << QString() << 100 << false;
        QTest::newRow("a character, the same lines") << QStringLiteral("x") << 0 << false;
        QTest::newRow("words, after a new width") << words << 0 << true;
    }

    void edits_to_a_line_never_shown_lay_out_as_a_fresh_editor()
    {
        QFETCH(QString, inserted);
        QFETCH(int, removed);
        QFETCH(bool, narrower);
        const QString prose =
            QStringLiteral("several words of a sentence that goes on ").repeated(6);
        const QString text = QStringLiteral("a short line\n").repeated(100) + prose
                             + QStringLiteral("\nafter it").repeated(100);
        CodeEditor edited;
        QVERIFY(show_wrapping(edited, text));
        QApplication::processEvents();
        QTextDocument *doc = edited.document();
        const QTextBlock far = doc->findBlockByNumber(100);
        QCOMPARE(far.layout()->lineCount(), 0);
        if (narrower)
            edited.resize(edited.width() - 90, edited.height());
        // Inside an edit block, a cursor placed in a block does not lay it
        // out to find its x.
        QTextCursor cursor(doc);
        cursor.beginEditBlock();
        cursor.setPosition(far.position() + prose.size() / 2);
        cursor.setPosition(cursor.position() + removed, QTextCursor::KeepAnchor);
        cursor.insertText(inserted);
        cursor.endEditBlock();
        QApplication::processEvents();

        CodeEditor fresh;
        QVERIFY(show_wrapping(fresh, edited.toPlainText(), edited.width()));
        QApplication::processEvents();
        QCOMPARE(fresh.viewport()->width(), edited.viewport()->width());
        QCOMPARE(layout_shape(edited), layout_shape(fresh));
    }

    // A change across every line at once (typing at a cursor on each) that
    // makes lines wider lays out again what is shown and no more (lines
    // that come to wrap change the scroll range, which lays out the last
    // page); the screen and the scroll range are a fresh editor's.
    void a_change_across_lines_lays_out_only_what_is_shown()
    {
        CodeEditor edited;
        QVERIFY(show_wrapping(edited, QStringLiteral("int value = 1;\n").repeated(2000)));
        QApplication::processEvents();
        QTextDocument *doc = edited.document();
        for (const QString &typed : {QStringLiteral("x"), QStringLiteral(" words").repeated(9)}) {
            const bool wraps = typed.size() > 1;
            QTextCursor cursor(doc);
            cursor.beginEditBlock();
            for (QTextBlock block = doc->lastBlock().previous(); block.isValid();
                 block = block.previous()) {
                cursor.setPosition(block.position() + 3);
                cursor.insertText(typed);
            }
            cursor.endEditBlock();
            QApplication::processEvents();
            QCOMPARE(doc->findBlockByNumber(1000).layout()->lineCount(), 0);
            if (!wraps)
                QCOMPARE(doc->lastBlock().previous().layout()->lineCount(), 0);
            QCOMPARE(on_screen(edited.viewport()), fresh(edited.viewport()));
        }
        QVERIFY(doc->firstBlock().layout()->lineCount() > 1);
        CodeEditor other;
        QVERIFY(show_wrapping(other, edited.toPlainText()));
        QApplication::processEvents();
        QCOMPARE(layout_shape(edited), layout_shape(other));
    }

    // Typing into a wrapped line repaints the screen lines that change, not
    // the whole line; what the window shows after every key is what a full
    // repaint shows.
    void typing_repaints_the_screen_lines_that_change_data()
    {
        QTest::addColumn<int>("line");    // the screen line of the paragraph to start on
        QTest::addColumn<int>("offset");  // characters into it
        QTest::addColumn<QTestEventList>("keys");
        QTest::addColumn<bool>("one_line");  // whether each edit repaints one screen line only
        QTest::addColumn<QString>(
            "view_kind");  // "marked": white space and band on; "unwrapped" too
        // One event per key, so that each is checked on its own.
        const auto typed = [](const QString &text) {
            QTestEventList keys;
            for (const QChar c : text)
                keys.addKeyClick(c.toLatin1());
            return keys;
        };
        const QTestEventList letters = typed(QStringLiteral("abcd"));
        const QTestEventList words =
            typed(QStringLiteral(" more words that push the rest of the paragraph along"));
        const QTestEventList erase = pressed(Qt::Key_Backspace, 30);
        const QTestEventList erase_ahead = pressed(Qt::Key_Delete, 30);
        QTestEventList select_and_type = pressed(Qt::Key_Right, 60, Qt::ShiftModifier);
        select_and_type.addKeyClick('q');
        QTestEventList replace_one;  // the line keeps its length
        for (int i = 0; i < 3; ++i) {
            replace_one.addKeyClick(Qt::Key_Right, Qt::ShiftModifier);
            replace_one.addKeyClick('Q');
        }
        const QString plain;
        QTest::newRow("letters mid-line") << 2 << 10 << letters << false << plain;
        QTest::newRow("words that rewrap what follows") << 2 << 10 << words << false << plain;
        QTest::newRow("erasing back over a line start") << 3 << 5 << erase << false << plain;
        QTest::newRow("erasing ahead") << 1 << 3 << erase_ahead << false << plain;
        QTest::newRow("a selection over two lines replaced")
            << 1 << 30 << select_and_type << false << plain;
        QTest::newRow("at the start of a screen line") << 2 << 0 << letters << false << plain;
        QTest::newRow("letters replaced one by one") << 2 << 6 << replace_one << true << plain;
        QTest::newRow("marked: words that rewrap what follows")
            << 2 << 10 << words << false << "marked";
        QTest::newRow("marked: erasing back over a line start")
            << 3 << 5 << erase << false << "marked";
        QTest::newRow("marked: letters replaced one by one")
            << 2 << 6 << replace_one << true << "marked";
        QTest::newRow("unwrapped: words") << 0 << 40 << words << false << "unwrapped";
        QTest::newRow("unwrapped: erasing") << 0 << 40 << erase << false << "unwrapped";
        QTest::newRow("unwrapped: letters replaced one by one")
            << 0 << 6 << replace_one << true << "unwrapped";
        // Coloured as C++ ("long" is a type): each edit restyles the rest of
        // its line, and repaints no further.
        QTest::newRow("coloured: letters mid-line") << 2 << 10 << letters << false << "coloured";
        QTest::newRow("coloured: words that rewrap what follows")
            << 2 << 10 << words << false << "coloured";
        QTest::newRow("coloured: erasing back over a line start")
            << 3 << 5 << erase << false << "coloured";
    }

    void typing_repaints_the_screen_lines_that_change()
    {
        QFETCH(int, line);
        QFETCH(int, offset);
        QFETCH(QTestEventList, keys);
        QFETCH(bool, one_line);
        QFETCH(QString, view_kind);
        const QString paragraph =
            QStringLiteral("words of a paragraph long enough to wrap onto several screen lines ")
                .repeated(8);
        CodeEditor *editor =
            shown_editor(QStringLiteral("before\n") + paragraph + QStringLiteral("\nafter\n"));
        QVERIFY(editor);
        if (view_kind == QLatin1String("coloured")) {
            SyntaxHighlighter *colours = SyntaxHighlighter::of(editor->document());
            colours->set_palette(SyntaxPalette(Qt::white, Qt::black, QColor("#5A8CFF"), false));
            colours->set_language(language_named(QStringLiteral("C++")));
        } else if (!view_kind.isEmpty()) {
            window->toggle_white_space(true);
            window->toggle_current_line(true);
            window->toggle_word_wrap(view_kind != QLatin1String("unwrapped"));
        }
        window->resize(700, 600);
        QCoreApplication::processEvents();
        const QTextBlock block = editor->document()->findBlockByNumber(1);
        QVERIFY(block.layout()->lineCount() > line + (editor->word_wrap() ? 1 : 0));
        QTextCursor cursor(block);
        cursor.setPosition(block.position() + block.layout()->lineAt(line).textStart() + offset);
        editor->setTextCursor(cursor);
        QCoreApplication::processEvents();
        QWidget *view = editor->viewport();
        const int line_height = qCeil(block.layout()->lineAt(0).height());
        bool first_edit = true;  // marks the document modified: its tab is retitled
        for (const QTestEvent *key : keys) {
            QCoreApplication::processEvents();
            const qreal height_before =
                editor->document()->documentLayout()->blockBoundingRect(block).height();
            PaintedArea painted(view);
            QTestEventList one;
            one.append(key->clone());
            one.simulate(editor);
            QCoreApplication::processEvents();
            // Before the fresh rendering, which paints everything.
            const int repainted = painted.area.boundingRect().height();
            if (one_line && !first_edit)
                QVERIFY2(repainted < 2 * line_height,
                         qPrintable(QStringLiteral("%1 px repainted").arg(repainted)));
            const qreal height_after =
                editor->document()->documentLayout()->blockBoundingRect(block).height();
            const int paragraph_height = qCeil(height_after);
            // Unless the line grew or shrank, which moves everything below.
            if (view_kind == QLatin1String("coloured") && !first_edit
                && height_after == height_before)
                QVERIFY2(repainted <= paragraph_height + line_height,
                         qPrintable(QStringLiteral("%1 px repainted for a %2 px line")
                                        .arg(repainted)
                                        .arg(paragraph_height)));
            QCOMPARE(on_screen(view), fresh(view));
            first_edit = false;
        }
    }

    // While a text arrives the scroll range runs to its last line; once it
    // is in, the range is the usual one again (the last page fills the
    // view), at once if the editor has painted, else after its first paint.
    void scroll_range_returns_when_the_text_is_in_data()
    {
        QTest::addColumn<bool>("painted_first");
        QTest::newRow("editor already painted") << true;
        QTest::newRow("editor not painted yet") << false;
    }

    void scroll_range_returns_when_the_text_is_in()
    {
        QFETCH(bool, painted_first);
        const QString text = QStringLiteral("a line\n").repeated(300);
        const auto show = [](CodeEditor &editor) {
            editor.resize(400, 300);
            editor.show();
            return QTest::qWaitForWindowExposed(&editor);
        };
        CodeEditor usual;
        usual.setPlainText(text);
        QVERIFY(show(usual));

        CodeEditor arriving;
        if (painted_first)
            QVERIFY(show(arriving));
        arriving.set_text_arriving(true);
        QTextCursor(arriving.document()).insertText(text);
        QVERIFY(arriving.centerOnScroll());
        arriving.set_text_arriving(false);
        QCOMPARE(arriving.centerOnScroll(), !painted_first);
        if (!painted_first)
            QVERIFY(show(arriving));
        QTRY_VERIFY(!arriving.centerOnScroll());
        QCOMPARE(arriving.verticalScrollBar()->maximum(), usual.verticalScrollBar()->maximum());
        QVERIFY(usual.verticalScrollBar()->maximum() < usual.document()->lineCount() - 1);
    }

    // The gutter repaints when a number comes, goes or moves (a line of
    // several screen lines below an edit moves the numbers after it), and not
    // for edits and cursor moves that move none; what it shows is always
    // what a full repaint would show.
    void gutter_repaints_when_numbers_move_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("wrapped");  // the line that wraps, 0 for none
        QTest::addColumn<int>("line");     // where the cursor starts, mid-line
        QTest::addColumn<QTestEventList>("keys");
        QTest::addColumn<bool>("repaints");
        QTestEventList letter;
        letter.addKeyClick(Qt::Key_X);
        QTestEventList moves;
        moves.addKeyClick(Qt::Key_Right);
        moves.addKeyClick(Qt::Key_Up);
        moves.addKeyClick(Qt::Key_Left);
        QTestEventList split;
        split.addKeyClick(Qt::Key_Return);
        QTestEventList join;
        join.addKeyClick(Qt::Key_Home);
        join.addKeyClick(Qt::Key_Backspace);
        QTestEventList wrap;
        wrap.addKeyClicks(QStringLiteral("word ").repeated(40));
        QTestEventList append;
        append.addKeyClick(Qt::Key_End);
        append.addKeyClick(Qt::Key_Return);
        QTest::newRow("nominal: a letter inside a line") << 30 << 20 << 12 << letter << false;
        QTest::newRow("nominal: cursor moves") << 30 << 20 << 12 << moves << false;
        QTest::newRow("nominal: Return above a wrapped line") << 30 << 20 << 12 << split << true;
        QTest::newRow("nominal: joining lines above a wrapped line")
            << 30 << 20 << 12 << join << true;
        QTest::newRow("nominal: Return among equal lines moves no number")
            << 30 << 0 << 12 << split << false;
        QTest::newRow("edge: a new last line adds a number") << 20 << 0 << 20 << append << true;
        QTest::newRow("edge: typing wraps the line onto another") << 30 << 0 << 12 << wrap << true;
        QTest::newRow("edge: the tenth line adds a digit") << 9 << 0 << 9 << append << true;
    }
    void gutter_repaints_when_numbers_move()
    {
        QFETCH(int, lines);
        QFETCH(int, wrapped);
        QFETCH(int, line);
        QFETCH(QTestEventList, keys);
        QFETCH(bool, repaints);
        QStringList text;
        for (int i = 1; i <= lines; ++i) {
            text << (i == wrapped ? QStringLiteral("a line that wraps ").repeated(30)
                                  : QStringLiteral("line %1 of the text").arg(i));
        }
        CodeEditor *editor = shown_editor(text.join(QLatin1Char('\n')));
        QVERIFY(editor);
        if (wrapped)
            QVERIFY(editor->document()->findBlockByNumber(wrapped - 1).layout()->lineCount() > 1);
        QTextCursor cursor(editor->document()->findBlockByNumber(line - 1));
        cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 6);
        editor->setTextCursor(cursor);
        QWidget *gutter = editor->line_number_area();
        const auto repainted = [gutter] {
            return gutter->grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        QTRY_COMPARE(on_screen(gutter), repainted());

        PaintCounter counter(gutter);
        keys.simulate(editor);
        QCoreApplication::processEvents();
        QCOMPARE(counter.paints > 0, repaints);
        QCOMPARE(on_screen(gutter), repainted());
    }

    // Typing repaints the text, its line of the gutter and the status label,
    // not the window, tab pane and frames behind them, as long as the text's
    // background covers what is behind; what shows is what a full repaint
    // would show.
    void typing_repaints_nothing_behind_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("sheet");  // the editor's own, over the theme's
        QTest::addColumn<bool>("covers");
        QTest::newRow("nominal: light mode") << false << QString() << true;
        QTest::newRow("nominal: dark mode") << true << QString() << true;
        QTest::newRow("edge: a see-through text background")
            << false << "QPlainTextEdit { background: rgba(255, 0, 0, 60); }" << false;
    }
    void typing_repaints_nothing_behind()
    {
        QFETCH(bool, dark);
        QFETCH(QString, sheet);
        QFETCH(bool, covers);
        CodeEditor *editor = shown_editor(QStringLiteral("a line of text\n").repeated(40));
        QVERIFY(editor);
        window->apply_theme(json(sstr(probe(window).current_theme_key())), dark, false);
        editor->setStyleSheet(sheet);
        QTextCursor cursor(editor->document()->findBlockByNumber(5));
        cursor.movePosition(QTextCursor::EndOfBlock);
        editor->setTextCursor(cursor);
        QWidget *view = editor->viewport();
        PaintCounter behind_text(editor);  // the frame and what shows through the text
        PaintCounter pane(probe(window).tabs());
        PaintCounter status_bar(probe(window).status_bar());
        PaintCounter status_label(probe(window).status_label());
        // The first edit marks the document modified, which retitles its tab;
        // that and the restyling above are repainted first.
        QTest::keyClick(editor, Qt::Key_Space);
        const auto quiet = [&] {
            const int before = pane.paints + status_bar.paints;
            QCoreApplication::processEvents();
            return pane.paints + status_bar.paints == before;
        };
        QTRY_VERIFY(quiet());
        QCOMPARE(on_screen(window.get()), fresh(window.get()));
        behind_text.paints = pane.paints = status_bar.paints = status_label.paints = 0;

        QTest::keyClicks(editor, QStringLiteral("typed"));
        QTest::keyClick(editor, Qt::Key_Backspace);
        QCoreApplication::processEvents();
        QCOMPARE(behind_text.paints + pane.paints > 0, !covers);
        QCOMPARE(status_bar.paints, 0);
        QVERIFY(status_label.paints > 0);
        QCOMPARE(on_screen(window.get()), fresh(window.get()));
        if (covers) {
            // The text's background is the theme's, the status label's the status bar's.
            const json colours = window->theme_colors(!dark);
            const QImage shown = on_screen(view);
            QCOMPARE(QColor(shown.pixel(shown.width() - 2, shown.height() - 2)).name(),
                     QColor(qstr(colours.at("text_area_bg"))).name());
        }
        QWidget *label = probe(window).status_label();
        const QImage bar = on_screen(probe(window).status_bar());
        const QPoint corner = label->mapTo(probe(window).status_bar(), QPoint(0, 0));
        QCOMPARE(bar.pixel(corner), bar.pixel(corner.x() - 30, corner.y()));
    }

    // White space is marked only when asked, and faintly: in the colour
    // given, never in the text's full colour (as the toolkit's own option
    // would), and nowhere else than at spaces, tabs and line breaks.
    void white_space_drawn_faintly_only_when_on()
    {
        CodeEditor editor;
        editor.set_line_numbers_visible(false);
        QVERIFY(show_wrapping(editor, QStringLiteral("ab cd\tef\nlast"), 420));
        editor.set_white_space_colour(QColor(0, 0, 0, 80));
        QCoreApplication::processEvents();  // the first layout settles
        const QImage off = fresh(editor.viewport());
        editor.set_white_space_visible(true);
        QCoreApplication::processEvents();
        const QImage on = fresh(editor.viewport());
        const QRgb background = off.pixel(off.width() - 2, off.height() - 2);

        // Cells in viewport coordinates: [x0, x1) x rows of the first line.
        const auto cell = [&](int from, int to) {
            QTextCursor c(editor.document());
            c.setPosition(from);
            const QRect a = editor.cursorRect(c);
            c.setPosition(to);
            const QRect b = editor.cursorRect(c);
            return QRect(QPoint(a.center().x() + 1, a.top()),
                         QPoint(b.center().x() - 1, a.bottom()));
        };
        // The darkest grey within a cell of an image.
        const auto darkest = [](const QImage &image, const QRect &area) {
            int dark = 255;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    dark = qMin(dark, qGray(image.pixel(x, y)));
            return dark;
        };
        const QFontMetrics metrics(editor.font());
        const QRect space = cell(2, 3);
        const QRect tab = cell(5, 6);
        const QRect text = cell(0, 2);
        QTextCursor end(editor.document());
        end.setPosition(8);
        const QRect after_line =
            QRect(editor.cursorRect(end).center().x() + 1, editor.cursorRect(end).top(),
                  metrics.averageCharWidth() + 2, editor.cursorRect(end).height());
        QTextCursor last(editor.document());
        last.movePosition(QTextCursor::End);
        const QRect after_last =
            QRect(editor.cursorRect(last).center().x() + 1, editor.cursorRect(last).top(),
                  metrics.averageCharWidth() + 2, editor.cursorRect(last).height());

        for (const QRect &area : {space, tab, after_line, after_last})
            QCOMPARE(darkest(off, area), qGray(background));
        const int ink = darkest(on, text);
        QVERIFY2(ink < 100, qPrintable(QString::number(ink)));
        for (const QRect &area : {space, tab, after_line}) {
            const int mark = darkest(on, area);
            QVERIFY2(
                mark < qGray(background) && mark > 140,
                qPrintable(QStringLiteral("%1 at %2,%3").arg(mark).arg(area.x()).arg(area.y())));
        }
        // The last line ends the text, without a line break.
        QCOMPARE(darkest(on, after_last), qGray(background));
        // The text itself is painted as before.
        QCOMPARE(on.copy(text), off.copy(text));

        editor.set_white_space_visible(false);
        QCoreApplication::processEvents();
        QCOMPARE(fresh(editor.viewport()), off);
    }

    // The band lies behind every screen row of the cursor's line (all rows of
    // a wrapped line, all blocks of a line held in several) and nowhere
    // else; moving the cursor to another line moves it on screen, with what
    // shows equal to a full repaint.
    void current_line_band_follows_the_cursor_data()
    {
        QTest::addColumn<QString>("first_line");
        QTest::newRow("a wrapped line") << QStringLiteral("word ").repeated(120);
        QTest::newRow("a line held in two blocks") << QString(20000, QLatin1Char('x'));
    }
    void current_line_band_follows_the_cursor()
    {
        QFETCH(QString, first_line);
        CodeEditor editor;
        editor.set_current_line_colour(QColor(255, 0, 0, 60));
        editor.set_current_line_highlighted(true);
        QVERIFY(show_wrapping(editor, first_line + QStringLiteral("\nshort\nthird"), 420));
        QCoreApplication::processEvents();
        QTextDocument *doc = editor.document();
        const QTextBlock head = doc->firstBlock();
        const QTextBlock tail = line_tail(head);
        const QTextBlock second = tail.next();
        QCOMPARE(second.text(), QStringLiteral("short"));

        // Rows with the band, at the viewport's right edge (past any text).
        const auto band_rows = [&editor](const QImage &image) {
            QVector<int> rows;
            const int x = image.width() - 2;
            for (int y = 0; y < image.height(); ++y) {
                const QColor c(image.pixel(x, y));
                if (c.red() > c.blue() + 20)
                    rows.append(y);
            }
            return rows;
        };
        // Screen rows from the top of `from` to the bottom of `to`, clipped.
        const auto rows_of = [&editor](const QTextBlock &from, const QTextBlock &to) {
            const BlockSpan a = EditorProbe::span(&editor, from);
            const BlockSpan b = EditorProbe::span(&editor, to);
            QVector<int> rows;
            for (int y = qMax(0, a.top); y < qMin(editor.viewport()->height(), b.top + b.height);
                 ++y)
                rows.append(y);
            return rows;
        };

        editor.moveCursor(QTextCursor::Start);
        QTRY_COMPARE(band_rows(on_screen(editor.viewport())), rows_of(head, tail));
        QVERIFY(rows_of(head, tail).size() > 2 * QFontMetrics(editor.font()).height());

        QTextCursor cursor(second);
        cursor.movePosition(QTextCursor::Right);
        editor.setTextCursor(cursor);
        QCoreApplication::processEvents();
        QCOMPARE(band_rows(on_screen(editor.viewport())), rows_of(second, second));
        QCOMPARE(on_screen(editor.viewport()), fresh(editor.viewport()));

        // And back, by a key, to the line's last row.
        QTest::keyClick(&editor, Qt::Key_Up);
        QCoreApplication::processEvents();
        QCOMPARE(editor.textCursor().block(), tail);
        QCOMPARE(band_rows(on_screen(editor.viewport())), rows_of(head, tail));
        QCOMPARE(on_screen(editor.viewport()), fresh(editor.viewport()));

        editor.set_current_line_highlighted(false);
        QCoreApplication::processEvents();
        QVERIFY(band_rows(on_screen(editor.viewport())).isEmpty());
    }

    // Unwrapped, a long line is one screen row under a horizontal scroll
    // bar that reaches its end; the gutter still numbers it once. Wrapping
    // again takes the bar away.
    void wrap_off_scrolls_sideways_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("blocks");  // that hold the line
        QTest::newRow("nominal: a long line") << 400 << 1;
        QTest::newRow("edge: a line held in two blocks") << 20000 << 2;
    }
    void wrap_off_scrolls_sideways()
    {
        QFETCH(int, length);
        QFETCH(int, blocks);
        CodeEditor editor;
        QVERIFY(show_wrapping(editor, QString(length, QLatin1Char('x')) + QStringLiteral("\nnext"),
                              420));
        QScrollBar *bar = editor.horizontalScrollBar();
        QTRY_VERIFY(!bar->isVisible());
        QVERIFY(editor.document()->firstBlock().layout()->lineCount() > 1);

        editor.set_word_wrap(false);
        QVERIFY(!editor.word_wrap());
        QCoreApplication::processEvents();
        QTextDocument *doc = editor.document();
        QCOMPARE(line_tail(doc->firstBlock()).blockNumber() + 1, blocks);
        for (QTextBlock b = doc->firstBlock(); b.isValid(); b = b.next()) {
            EditorProbe::span(&editor, b);  // laid out
            QCOMPARE(b.layout()->lineCount(), 1);
        }
        QTRY_VERIFY(bar->isVisible());
        const qreal widest = doc->firstBlock().layout()->lineAt(0).naturalTextWidth();
        QVERIFY(bar->maximum() + editor.viewport()->width() >= widest);

        // The cursor at the line's end scrolls there; the gutter stays.
        QTextCursor end(doc->firstBlock());
        end.movePosition(QTextCursor::EndOfBlock);
        editor.setTextCursor(end);
        editor.ensureCursorVisible();
        QVERIFY(bar->value() > 0);
        const QRect at = editor.cursorRect();
        QVERIFY(editor.viewport()->rect().contains(at.center()));
        QVERIFY(editor.line_number_area()->isVisible());
        QCOMPARE(editor.line_number_area()->x(), editor.contentsRect().x());

        editor.set_word_wrap(true);
        QTRY_VERIFY(!bar->isVisible());
        QCOMPARE(bar->value(), 0);
        EditorProbe::span(&editor, doc->firstBlock());
        QVERIFY(doc->firstBlock().layout()->lineCount() > 1);
    }

    // Unwrapped, an edit inside one line is laid out by the editor too: a
    // line typed wider than any widens the scroll range at once, one erased
    // narrower leaves the range as it was (the toolkit would ask every block
    // for its width at each such key), and the lines are a fresh editor's.
    void unwrapped_edits_keep_the_widest_width()
    {
        CodeEditor editor;
        editor.set_word_wrap(false);
        QVERIFY(show_wrapping(editor,
                              QStringLiteral("the widest line, wider than the view by a good way "
                                             "and then some more\n")
                                  + QStringLiteral("short\n").repeated(3000),
                              420));
        QScrollBar *bar = editor.horizontalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        const int range = bar->maximum();

        editor.moveCursor(QTextCursor::Start);
        editor.moveCursor(QTextCursor::EndOfLine);
        pressed(Qt::Key_Backspace, 30).simulate(&editor);
        QCoreApplication::processEvents();
        QCOMPARE(bar->maximum(), range);

        QTextCursor cursor(editor.document()->findBlockByNumber(10));
        cursor.movePosition(QTextCursor::EndOfBlock);
        editor.setTextCursor(cursor);
        QTest::keyClicks(&editor, QStringLiteral("x").repeated(120));
        QCoreApplication::processEvents();
        const QTextBlock typed = editor.document()->findBlockByNumber(10);
        QVERIFY(bar->maximum() > range);
        QVERIFY(bar->maximum() + editor.viewport()->width()
                >= typed.layout()->lineAt(0).naturalTextWidth());
        QVERIFY(editor.viewport()->rect().contains(editor.cursorRect().center()));
        QCOMPARE(on_screen(editor.viewport()), fresh(editor.viewport()));

        CodeEditor other;
        other.set_word_wrap(false);
        QVERIFY(show_wrapping(other, editor.toPlainText(), 420));
        QCoreApplication::processEvents();
        QCOMPARE(layout_shape(editor), layout_shape(other));

        // Wrapped again, nothing is wider than the view.
        editor.set_word_wrap(true);
        QTRY_VERIFY(!bar->isVisible());
        QCOMPARE(bar->maximum(), 0);
    }

    // With the three at their defaults an editor paints as one that never
    // heard of them, also after all three were changed and changed back.
    void defaults_paint_as_before()
    {
        const QString text = QStringLiteral("a b\tc  \n\tindented line\n")
                             + QStringLiteral("word ").repeated(40) + QStringLiteral("\nlast");
        CodeEditor untouched;
        untouched.setFocusPolicy(Qt::NoFocus);
        QVERIFY(show_wrapping(untouched, text, 420));
        CodeEditor editor;
        editor.setFocusPolicy(Qt::NoFocus);
        editor.set_word_wrap(true);
        editor.set_white_space_visible(false);
        editor.set_current_line_highlighted(false);
        QVERIFY(show_wrapping(editor, text, 420));
        QCoreApplication::processEvents();
        const QImage expected = fresh(untouched.viewport());
        QCOMPARE(fresh(editor.viewport()), expected);

        editor.set_word_wrap(false);
        editor.set_white_space_visible(true);
        editor.set_current_line_highlighted(true);
        QCoreApplication::processEvents();
        QVERIFY(fresh(editor.viewport()) != expected);
        editor.set_word_wrap(true);
        editor.set_white_space_visible(false);
        editor.set_current_line_highlighted(false);
        QCoreApplication::processEvents();
        QCOMPARE(fresh(editor.viewport()), expected);
        QCOMPARE(editor.document()->defaultTextOption().flags(),
                 untouched.document()->defaultTextOption().flags());
    }

    void paste_plain_replaces_selection_as_one_edit()
    {
        window->new_file();
        CodeEditor *editor = window->current_editor();
        editor->setPlainText(QStringLiteral("keep [old] keep"));
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(5);
        cursor.setPosition(10, QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
        QGuiApplication::clipboard()->setText(QStringLiteral("new\r\ntext"));
        editor->paste_plain();
        QCOMPARE(editor->document_text(), QStringLiteral("keep new\ntext keep"));
        editor->undo();
        QCOMPARE(editor->document_text(), QStringLiteral("keep [old] keep"));
    }

    void focus_signal_comes_on_focus_in()
    {
        CodeEditor *editor = shown_editor(QString());
        QVERIFY(editor);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        editor->clearFocus();
        bool focused_then = true;
        int calls = 0;
        connect(editor, &CodeEditor::focus_gained, this, [&] {
            ++calls;
            focused_then = editor->hasFocus();
        });
        editor->setFocus();
        QTRY_COMPARE(calls, 1);
        QVERIFY(focused_then);
    }
};

QTEST_MAIN(TestCodeEditor)
#include "tst_code_editor.moc"
