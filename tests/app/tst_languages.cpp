// Each document's language in the window: from the file's name and first
// line, untitled buffers plain, picks kept per file and carried to a saved
// buffer's name, the status bar's button, and the theme's colours.
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTextBlock>
#include <QtTest>

#include <memory>

#include "app/language_keeper.h"
#include "app/simple_editor.h"
#include "documents/document.h"
#include "documents/document_loader.h"
#include "documents/language.h"
#include "editor/code_editor.h"
#include <QTextCursor>
#include "editor/syntax_highlighter.h"
#include "support/test_support.h"
#include "support/window_probe.h"

class TestLanguages : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;
    std::unique_ptr<SimpleEditor> window;

    QString made(const QString &name, const QByteArray &bytes)
    {
        write_all(home->file(name), bytes);
        return home->file(name);
    }
    void start_window()
    {
        window = std::make_unique<SimpleEditor>();
        probe(window).default_folder() = home->path();
        window->resize(900, 600);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    Document *current() const { return probe(window).document(window->current_editor()); }
    QString language() const
    {
        const auto definition = probe(window).languages()->language_of(current());
        return definition.isValid() ? definition.name() : QString();
    }
    QString button() const
    {
        auto *b = window->findChild<QPushButton *>(QStringLiteral("language_button"));
        return b && b->isVisible() ? b->text() : QString();
    }

private slots:
    void init()
    {
        home = std::make_unique<TestHome>();
        start_window();
    }
    void cleanup()
    {
        window.reset();
        home.reset();
    }

    // First, while nothing has read the definitions yet: a file opened as
    // they are read on a worker shows plain and is coloured once they are
    // in, with its comment markers.
    void a_file_opened_while_the_definitions_are_read_is_coloured_once_they_are()
    {
        prepare_syntax_repository();
        const bool reading = !syntax_repository_ready();
        window->open_file(made(QStringLiteral("early.cpp"), "int main() {}\n"));
        QTRY_COMPARE(language(), QStringLiteral("C++"));
        QTRY_COMPARE(button(), QStringLiteral("C++"));
        QTRY_VERIFY(!current()->text_document()->begin().layout()->formats().isEmpty());
        QCOMPARE(window->current_editor()->comment_markers().line, QStringLiteral("//"));
        if (!reading)
            qWarning("the definitions were read before the file was opened");
    }

    void opened_files_show_their_language_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("language");  // "" for plain text
        QTest::addColumn<QString>("shown");
        QTest::newRow("C++") << "main.cpp" << QByteArray("int main() {}\n") << "C++" << "C++";
        QTest::newRow("a script known by its first line")
            << "deploy" << QByteArray("#!/usr/bin/env python3\nprint(1)\n") << "Python"
            << "Python";
        QTest::newRow("text") << "notes.txt" << QByteArray("int main() {}\n") << ""
                              << "Plain Text";
    }

    void opened_files_show_their_language()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, language);
        QFETCH(QString, shown);
        window->open_file(made(name, bytes));
        QTRY_COMPARE(this->language(), language);
        QTRY_COMPARE(button(), shown);
    }

    void a_pick_is_kept_for_the_file_and_the_colours_follow()
    {
        const QString path = made(QStringLiteral("settings.conf"), "key = value\n# note\n");
        window->open_file(path);
        QTRY_VERIFY(current());
        QCOMPARE(language(), QString());
        probe(window).languages()->pick(current(), language_named(QStringLiteral("Python")));
        QCOMPARE(language(), QStringLiteral("Python"));
        QTRY_COMPARE(button(), QStringLiteral("Python"));
        // The comment line is coloured once it is painted.
        QTextBlock comment = current()->text_document()->findBlockByNumber(1);
        QTRY_VERIFY(!comment.layout()->formats().isEmpty());

        // Next time, in a new window, the file opens as Python again.
        window.reset();
        start_window();
        window->open_file(path);
        QTRY_COMPARE(language(), QStringLiteral("Python"));
        // Plain text is a pick too, and takes the colours away.
        probe(window).languages()->pick(current(), KSyntaxHighlighting::Definition());
        QTRY_COMPARE(button(), QStringLiteral("Plain Text"));
        comment = current()->text_document()->findBlockByNumber(1);
        QTRY_VERIFY(comment.layout()->formats().isEmpty());
    }

    // View > Language lists the languages by section, with the current
    // tab's checked, and picks one for that tab.
    void the_view_menu_picks_a_language()
    {
        window->open_file(made(QStringLiteral("tool.cpp"), "int x;\n"));
        QTRY_COMPARE(language(), QStringLiteral("C++"));
        QMenu *view = nullptr;
        for (QAction *action : probe(window).menu_bar()->actions()) {
            if (action->text() == QLatin1String("&View"))
                view = action->menu();
        }
        QVERIFY(view);
        QMenu *languages = nullptr;
        for (QAction *action : view->actions()) {
            if (action->text() == QLatin1String("Language"))
                languages = action->menu();
        }
        QVERIFY(languages);
        emit languages->aboutToShow();
        QAction *checked = nullptr;
        QAction *python = nullptr;
        QAction *plain = nullptr;
        for (QAction *action : languages->actions()) {
            if (action->text() == LanguageKeeper::plain_text_name())
                plain = action;
            const QMenu *section = action->menu();
            for (QAction *entry : section ? section->actions() : QList<QAction *>()) {
                if (entry->isChecked())
                    checked = entry;
                if (entry->text() == QLatin1String("Python"))
                    python = entry;
            }
        }
        QVERIFY(plain && !plain->isChecked());
        // Every other entry is a named section of languages.
        for (QAction *action : languages->actions())
            QVERIFY(action == plain || action->isSeparator() || !action->text().isEmpty());
        QVERIFY(checked);
        QCOMPARE(checked->text(), QStringLiteral("C++"));
        QVERIFY(python);
        python->trigger();
        QCOMPARE(language(), QStringLiteral("Python"));
        // Filled again as it opens: one Plain Text entry, Python checked.
        emit languages->aboutToShow();
        int plain_entries = 0;
        for (QAction *action : languages->actions())
            plain_entries += action->text() == LanguageKeeper::plain_text_name();
        QCOMPARE(plain_entries, 1);
    }

    // Toggle Comment uses the language's own markers, and brackets in
    // strings and comments do not pair with those in code.
    void the_language_gives_comments_and_brackets_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("commented");  // "x" commented out
        QTest::newRow("C++: line comments") << "a.cpp" << "// x";
        QTest::newRow("CSS: block comments only") << "a.css" << "/* x */";
        QTest::newRow("Python") << "a.py" << "# x";
        QTest::newRow("plain text: nothing") << "a.txt" << "x";
    }

    void the_language_gives_comments_and_brackets()
    {
        QFETCH(QString, name);
        QFETCH(QString, commented);
        window->open_file(made(name, "x"));
        QTRY_VERIFY(current());
        CodeEditor *editor = window->current_editor();
        editor->toggle_comment();
        QCOMPARE(current()->text_document()->toPlainText(), commented);
    }

    void brackets_in_strings_do_not_pair_with_code()
    {
        window->open_file(made(QStringLiteral("b.cpp"), "f(\")\", 1);\n"));
        QTRY_COMPARE(language(), QStringLiteral("C++"));
        CodeEditor *editor = window->current_editor();
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(1);  // before the "(" of the call
        editor->setTextCursor(cursor);
        QVERIFY(editor->go_to_matching_bracket());
        // At the ")" after the string, not at the one inside it (3).
        QCOMPARE(editor->textCursor().position(), 8);
    }

    // A large file read in the background is coloured where it is shown;
    // the rest waits until it is.
    void a_large_file_is_coloured_where_it_is_shown()
    {
        QByteArray text;
        for (int i = 0; text.size() < 3 * DocumentLoader::THRESHOLD_BYTES; ++i)
            text += "int value_" + QByteArray::number(i) + " = compute(" + QByteArray::number(i)
                    + "); // note\n";
        window->open_file(made(QStringLiteral("big.cpp"), text));
        QTRY_VERIFY(current() && !current()->is_loading());
        QTRY_COMPARE(language(), QStringLiteral("C++"));
        SyntaxHighlighter *highlighter = SyntaxHighlighter::find(current()->text_document());
        QVERIFY(highlighter);
        QTRY_VERIFY(highlighter->is_settled());
        QTextDocument *document = current()->text_document();
        QTRY_VERIFY(!document->begin().layout()->formats().isEmpty());
        const QTextBlock far = document->lastBlock().previous();
        QVERIFY2(far.userState() < 0, "the text far below what was shown was coloured");
    }

    void untitled_buffers_are_plain_until_saved_under_a_name()
    {
        window->new_file();
        window->current_editor()->insertPlainText(QStringLiteral("int main() { return 0; }\n"));
        QCOMPARE(language(), QString());
        QCOMPARE(button(), QStringLiteral("Plain Text"));
        ModalScript script;
        script.add(ModalAnswerer::fill_and_accept(home->file(QStringLiteral("saved.cpp"))));
        window->save_current_file();
        QTRY_COMPARE(script.answered(), 1);
        QTRY_COMPARE(language(), QStringLiteral("C++"));

        // A pick made while untitled goes with it to its name.
        window->new_file();
        probe(window).languages()->pick(current(), language_named(QStringLiteral("Python")));
        window->current_editor()->insertPlainText(QStringLiteral("x = 1\n"));
        ModalScript again;
        again.add(ModalAnswerer::fill_and_accept(home->file(QStringLiteral("script.txt"))));
        window->save_current_file();
        QTRY_COMPARE(again.answered(), 1);
        QTRY_COMPARE(current()->path(), home->file(QStringLiteral("script.txt")));
        QCOMPARE(language(), QStringLiteral("Python"));
        window.reset();
        start_window();
        window->open_file(home->file(QStringLiteral("script.txt")));
        QTRY_COMPARE(language(), QStringLiteral("Python"));
    }
};

QTEST_MAIN(TestLanguages)
#include "tst_languages.moc"
