// Replace All in the 20 MB document: the one-edit way the find bar uses
// (select everything, insert the result inside one edit block, so one Undo
// brings the text back) against setting the whole text (which clears the undo
// history). Both in a shown editor, each followed by the event processing and
// painting it causes. Prints medians; see bench/README.md.
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "editor/find_match.h"

namespace {

QString document_text(qint64 bytes)
{
    const QString line = QStringLiteral(
        "The quick brown fox jumps over the lazy dog while the editor keeps up. 0123\n");
    QString paragraph;
    while (paragraph.size() < 600)
        paragraph +=
            QStringLiteral("A paragraph long enough to wrap in the editor, as prose does. ");
    paragraph += QLatin1Char('\n');
    QString text;
    // The loop stops at the first size reaching `bytes`, so it overshoots by at most one
    // paragraph, the longest piece. The reserve covers that and avoids regrowing.
    text.reserve(int(bytes + paragraph.size()));
    for (int i = 0; text.size() < bytes; ++i)
        text += i % 100 == 50 ? paragraph : line;
    return text;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // Never called with an empty vector, since main makes runs at least 1.
    return v[v.size() / 2];
}

double time_ms(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    // The events posted by the change, layout and painting among them, run inside the timed span.
    QCoreApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // A missing argument gives 5 runs; a non-number or a value below 1 gives 1.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const QString text = document_text(20 * 1024 * 1024);
    QPlainTextEdit editor;
    editor.resize(1000, 640);
    editor.show();
    if (!QTest::qWaitForWindowExposed(&editor))
        qFatal("editor not exposed");

    struct Case {
        const char *name;
        const char *needle;
    } cases[] = {{"common word (\"the\", 460k matches)", "the"}, {"rare word (\"fox\")", "fox"}};
    std::printf("%-36s %12s %12s %7s\n", "Replace All, 20 MB", "setPlainText", "one edit", "ratio");
    for (const Case &c : cases) {
        std::vector<double> old_way, new_way;
        for (int run = 0; run < runs; ++run) {
            // Every measurement starts from the original text, because the previous one replaced
            // the needle. The reset itself is not timed.
            editor.setPlainText(text);
            QCoreApplication::processEvents();
            old_way.push_back(time_ms([&] {
                editor.setPlainText(replace_all_literal(editor.toPlainText(),
                                                        QString::fromLatin1(c.needle),
                                                        QStringLiteral("THE"), false));
            }));
            editor.setPlainText(text);
            QCoreApplication::processEvents();
            // The select and insertText sit inside one edit block, so the whole replacement is a
            // single undo step.
            new_way.push_back(time_ms([&] {
                const QString result =
                    replace_all_literal(editor.toPlainText(), QString::fromLatin1(c.needle),
                                        QStringLiteral("THE"), false);
                QTextCursor cursor(editor.document());
                cursor.beginEditBlock();
                cursor.select(QTextCursor::Document);
                cursor.insertText(result);
                cursor.endEditBlock();
                // The cursor is placed at the start of the new text, and this is timed along with
                // the edit.
                cursor.movePosition(QTextCursor::Start);
                editor.setTextCursor(cursor);
            }));
        }
        // A ratio below 1 means the one-edit way is faster than setPlainText.
        const double a = median(old_way), b = median(new_way);
        std::printf("%-36s %9.0f ms %9.0f ms %7.2f\n", c.name, a, b, b / a);
    }
    return 0;
}
