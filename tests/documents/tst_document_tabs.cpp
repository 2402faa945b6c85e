// Document tabs on real files: new, open, save, save as, close, quick close,
// the "*" marker, the status line, tab cycling and dropped files.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeView>
#include <QUrl>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

#include "app/paths.h"
#include "app/simple_editor.h"
#include "documents/user_file_reader.h"
#include "editor/code_editor.h"
#include "settings/text_io.h"
#include "support/test_support.h"
#include "support/window_probe.h"

namespace {

// One character outside the Basic Multilingual Plane, which takes two UTF-16 code units and four
// UTF-8 bytes. It shows whether counts are made in characters or in code units.
const QString SMILE = QString::fromUcs4(U"\U0001F600");

// What a scripted answer looks like in a data table: a button's text,
// "escape", or "save:<name>" to fill in a file dialog.
ModalAnswerer::Action answer(const QString &step, const QString &folder)
{
    // Escape rejects the dialog, the same as closing it. "save:" is five characters long, so
    // mid(5) leaves the bare name, which is placed in the test folder. Any other step is taken as
    // the text of a button to click.
    if (step == QLatin1String("escape"))
        return ModalAnswerer::reject();
    if (step.startsWith(QLatin1String("save:")))
        return ModalAnswerer::fill_and_accept(folder + QLatin1Char('/') + step.mid(5));
    return ModalAnswerer::click(step);
}

// Caps the size of files this process may write, as a full disk would.
class FileSizeLimit {
public:
    // Only the soft limit changes; the hard limit stays as read. SIGXFSZ is ignored, so a write
    // past the cap fails with an error instead of ending the test process. ok() reports whether
    // setrlimit took effect, which it does not when the requested soft limit is above the hard
    // one.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ok_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // Puts back the saved limit and the handler that was installed before, so the tests that
    // follow can write files of any size again.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, previous_handler_);
    }
    bool ok() const { return ok_; }

private:
    rlimit old_{};
    void (*previous_handler_)(int) = nullptr;
    bool ok_ = false;
};

}  // namespace

// Each test builds a SimpleEditor whose default folder is a docs folder inside a fresh TestHome.
// The tests reach the window's tabs, labels and documents through probe(window).
class TestDocumentTabs : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;
    std::unique_ptr<SimpleEditor> window;
    QString folder;

    // Writes the given bytes into the test folder under name and returns the full path.
    QString make_file(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder + QLatin1Char('/') + name;
        write_all(path, bytes);
        return path;
    }
    CodeEditor *editor_at(int i) const { return probe(window).editor_at(i); }
    // The tab captions in order, including any "*" marker. The tests compare them as whole lists.
    QStringList titles() const
    {
        QStringList out;
        for (int i = 0; i < probe(window).tabs()->count(); ++i)
            out << probe(window).tabs()->tabText(i);
        return out;
    }
    // The text of the main status label: line, column, character count and zoom.
    QString status() const { return probe(window).status_label()->text(); }

private slots:
    void init()
    {
        home = std::make_unique<TestHome>();
        // Dialogs start in this folder. open_dialog_opens_chosen_file and save_as_names check the
        // Open dialog's starting directory and the untitled.txt that Save As suggests against it.
        folder = home->file(QStringLiteral("docs"));
        QDir().mkpath(folder);
        window = std::make_unique<SimpleEditor>();
        probe(window).default_folder() = folder;
        // The start-up DPI adaptation may have picked another zoom.
        probe(window).zoom_level() = 100;
        // Redraws the status line so that the zoom set above appears as 100% in every expected
        // status string.
        window->update_status_bar();
    }
    void cleanup()
    {
        // The window is destroyed before the home it works in. The folder then gets full owner
        // rights back, because the read-only folder case of save_failures takes write permission
        // away.
        window.reset();
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        home.reset();
    }

    void new_untitled_buffer()
    {
        window->new_file();
        CodeEditor *editor = window->current_editor();
        QVERIFY(editor);
        // A new buffer already shows the marker even though isModified is false. Only after an
        // edit is undone back to the clean state does the title lose it.
        QCOMPARE(titles(), QStringList{"Untitled*"});
        QVERIFY(probe(window).document(editor)->path().isNull());
        QVERIFY(probe(window).document(editor)->is_untitled());
        QVERIFY(probe(window).document(editor)->shadow_path().isNull());
        // An untitled buffer is backed by a temp_ snapshot name and has no shadow path.
        QVERIFY(probe(window).temp_path(editor).startsWith(TEMP_DIR + "/temp_"));
        QVERIFY(probe(window).shadow_path(editor).isEmpty());
        QVERIFY(!editor->document()->isModified());
        QCOMPARE(status(), QStringLiteral("LN 1  Col 1  Chars 0  |  Zoom 100%"));

        // Typing keeps the marker, and undoing back to the clean state removes it.
        QTest::keyClicks(editor, QStringLiteral("x"));
        QCOMPARE(titles(), QStringList{"Untitled*"});
        editor->undo();
        QCOMPARE(titles(), QStringList{"Untitled"});

        // Closing an untouched buffer asks nothing.
        window->new_file();
        // The guard rejects any dialog that appears. fired() staying false shows that closing the
        // second, untouched buffer asked nothing.
        ModalAnswerer guard;
        guard.arm(ModalAnswerer::reject());
        window->close_tab(1);
        QVERIFY(!guard.fired());
        QCOMPARE(probe(window).tabs()->count(), 1);
    }

    void new_and_opened_tabs_take_the_keyboard()
    {
        // Focus only moves within an active window, so the test waits for activation. Focus
        // changes arrive through the event loop, which is why the focus checks use QTRY.
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // Focus starts on the new-tab button and must end in the new editor. Typing into whatever
        // widget holds focus proves where it went.
        probe(window).new_tab_button()->setFocus();
        probe(window).new_tab_button()->click();
        QTRY_VERIFY(window->current_editor() && window->current_editor()->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("typed"));
        QCOMPARE(window->current_editor()->toPlainText(), QStringLiteral("typed"));

        const QString path = folder + QStringLiteral("/a.txt");
        write_all(path, "text");
        // Focus is put on the tree first, so the check below shows that opening a file moves the
        // keyboard into its editor.
        probe(window).tree()->setFocus();
        window->open_file(path);
        QTRY_VERIFY(window->current_editor()->hasFocus());
        QCOMPARE(probe(window).document(window->current_editor())->path(), path);
    }

    // Closing a tab with Ctrl+W leaves the keyboard in the tab now shown.
    void the_keyboard_moves_on_with_the_tabs()
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // Ctrl+W closes the second buffer, which is current. The first buffer, holding "first",
        // then becomes current and must get focus, so the typed text lands at its end.
        window->new_file();
        QTest::keyClicks(window->current_editor(), QStringLiteral("first"));
        window->new_file();
        QTRY_VERIFY(window->current_editor()->hasFocus());
        QTest::keyClick(window->current_editor(), Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(titles(), QStringList{"Untitled*"});
        QTRY_VERIFY(window->current_editor()->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" and more"));
        QCOMPARE(window->current_editor()->document_text(), QStringLiteral("first and more"));
    }

    void open_reads_text_and_registers()
    {
        // Three line-ending styles in one file all become \n in the editor. Saving writes CRLF
        // throughout because the file's first line ending is CRLF.
        const QString path = make_file("mixed.txt", "one\r\ntwo\rthree\nfour");
        window->open_file(path);
        CodeEditor *editor = window->current_editor();
        QVERIFY(editor);
        QCOMPARE(editor->document_text(), QStringLiteral("one\ntwo\nthree\nfour"));
        QCOMPARE(titles(), QStringList{"mixed.txt"});
        QCOMPARE(probe(window).document(editor)->path(), path);
        QVERIFY(!probe(window).document(editor)->is_untitled());
        // An opened file is given a shadow_ snapshot name, but no file exists under that name
        // until a snapshot is written.
        const QString shadow = probe(window).document(editor)->shadow_path();
        QVERIFY(shadow.startsWith(TEMP_DIR + "/shadow_"));
        QCOMPARE(probe(window).shadow_path(editor), shadow);
        QVERIFY(probe(window).temp_path(editor).isEmpty());
        QVERIFY(!QFileInfo::exists(shadow));
        QVERIFY(!editor->document()->isModified());

        // A mixed file is saved with the line ending it starts with.
        window->save_current_file();
        QCOMPARE(read_all(path), QByteArray("one\r\ntwo\r\nthree\r\nfour"));
    }

    void open_same_path_switches_without_reading()
    {
        const QString a = make_file("a.txt", "first");
        const QString b = make_file("b.txt", "second");
        window->open_file(a);
        window->open_file(b);
        // The copy on disk changes after the first open. Opening the same path again must switch
        // to tab 0 and still show "first", proving the file was not read a second time.
        write_all(a, "changed on disk");
        window->open_file(a);
        QCOMPARE(probe(window).tabs()->count(), 2);
        QCOMPARE(probe(window).tabs()->currentIndex(), 0);
        QCOMPARE(window->current_editor()->document_text(), QStringLiteral("first"));
        // _find_tab_index_by_path gives -1 for a path that has no tab.
        QCOMPARE(window->_find_tab_index_by_path(b), 1);
        QCOMPARE(window->_find_tab_index_by_path(folder + "/none.txt"), -1);

        // Another spelling of the same file finds the same tab.
        probe(window).tabs()->setCurrentIndex(1);
        // With tab 1 current, the /./ spelling of a.txt must still select tab 0 and add no new
        // tab.
        window->open_file(folder + "/./a.txt");
        QCOMPARE(probe(window).tabs()->count(), 2);
        QCOMPARE(probe(window).tabs()->currentIndex(), 0);
    }

    // Only the unreadable row uses the bytes column. An empty detail leaves the reason text
    // unchecked, since contains("") always holds; only the huge row requires a specific reason.
    void open_failures_data()
    {
        QTest::addColumn<QByteArray>("bytes");  // empty: see `kind`
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("detail");
        QTest::newRow("robustness: larger than this machine opens") << QByteArray() << "huge"
                                                                    << "File too large";
        QTest::newRow("robustness: folder") << QByteArray() << "folder"
                                            << "";
        QTest::newRow("robustness: vanished file") << QByteArray() << "missing"
                                                   << "";
        QTest::newRow("robustness: no read permission") << QByteArray("secret") << "unreadable"
                                                        << "";
    }

    void open_failures()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, kind);
        QFETCH(QString, detail);
        // A buffer is opened first, so the checks can show that the failed open leaves exactly one
        // tab and one document.
        window->new_file();
        QString path = folder + "/target.txt";
        if (kind == QLatin1String("file") || kind == QLatin1String("unreadable"))
            make_file("target.txt", bytes);
        if (kind == QLatin1String("folder"))
            QDir().mkpath(path);
        // resize sets the file's length directly to one byte past file_size_limit().
        if (kind == QLatin1String("huge")) {
            QFile huge(path);
            QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(file_size_limit() + 1));
        }
        // Only write permission is left on the file. A process that can still read it, for
        // instance one running with extra rights, skips the row.
        if (kind == QLatin1String("unreadable")) {
            QFile::setPermissions(path, QFileDevice::WriteOwner);
            if (QFileInfo(path).isReadable())
                QSKIP("running with rights that read any file");
        }
        QMessageBox::Icon icon = QMessageBox::Information;
        QString font_family;
        QWidget *parent = nullptr;
        ModalAnswerer answerer;
        // The handler records the message box's icon, font family and parent, then clicks OK so
        // that open_file can return.
        answerer.arm([&](QWidget *dialog) {
            if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
                icon = box->icon();
                font_family = box->font().family();
                parent = box->parentWidget();
            }
            ModalAnswerer::click(QStringLiteral("OK"))(dialog);
        });
        window->open_file(path);
        QTRY_VERIFY(answerer.fired());
        // The class name and title show that the dialog was the Open Failed message box and not
        // some other dialog.
        QCOMPARE(answerer.seen().class_name, QStringLiteral("QMessageBox"));
        QCOMPARE(answerer.seen().title, QStringLiteral("Open Failed"));
        // The message names the file before the reason.
        const QString prefix =
            QStringLiteral("Could not open file:\n") + path + QStringLiteral(": ");
        QVERIFY2(answerer.seen().text.startsWith(prefix), qPrintable(answerer.seen().text));
        QTRY_COMPARE(probe(window).tabs()->count(), 1);
        // The message must be longer than its prefix, so a reason follows the path and colon.
        QVERIFY(answerer.seen().text.size() > prefix.size());
        QVERIFY2(answerer.seen().text.contains(detail), qPrintable(answerer.seen().text));
        // The box must have no icon, use the editor's base font, and be parented to the main
        // window.
        QCOMPARE(icon, QMessageBox::NoIcon);
        QCOMPARE(font_family, SimpleEditor::_base_font().family());
        QCOMPARE(parent, static_cast<QWidget *>(window.get()));
        QCOMPARE(probe(window).tabs()->count(), 1);
        QCOMPARE(window->documents().count(), 1);
    }

    // Whatever a text file holds comes back byte for byte when saved, in the
    // encoding it was read in, which the status bar shows.
    void unusual_files_round_trip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("encoding");
        // Bytes 1 to 255 except CR. Starting at 1 leaves NUL out. A lone CR would be read as a
        // line break, as open_reads_text_and_registers shows, so it would not be written back as
        // it was.
        QByteArray latin1;
        for (int b = 1; b < 256; ++b) {
            if (b != '\r')
                latin1 += char(b);
        }
        // The length is passed explicitly wherever the literal contains NUL bytes, because the
        // const char* constructor stops at the first NUL.
        QTest::newRow("NUL byte, opened after the binary question")
            << QByteArray("a\0b\nc", 5) << "UTF-8";
        QTest::newRow("no-break space and line separator") << QByteArray("a\xc2\xa0"
                                                                         "b\xe2\x80\xa8"
                                                                         "c\n")
                                                           << "UTF-8";
        QTest::newRow("astral characters") << SMILE.toUtf8() + "\n" + SMILE.toUtf8() << "UTF-8";
        QTest::newRow("empty file") << QByteArray() << "UTF-8";
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xef\xbb\xbf"
                                                      "caf\xc3\xa9\n")
                                        << "UTF-8 BOM";
        // Both UTF-16 rows are 12 bytes long: a two-byte BOM plus five two-byte units (c, a, f, é
        // and the newline).
        QTest::newRow("UTF-16 LE with BOM") << QByteArray("\xff\xfe"
                                                          "c\0a\0f\0\xe9\0\n\0",
                                                          12)
                                            << "UTF-16 LE BOM";
        QTest::newRow("UTF-16 BE with BOM") << QByteArray("\xfe\xff"
                                                          "\0c\0a\0f\0\xe9\0\n",
                                                          12)
                                            << "UTF-16 BE BOM";
        QTest::newRow("Windows-1252") << QByteArray("caf\xe9 \x80 5\n") << "Windows-1252";
        // A row with an empty encoding leaves the name open; it only requires the button to match
        // the document's own encoding.
        QTest::newRow("every byte but CR and NUL") << latin1 << "";
        QTest::newRow("mixed valid UTF-8 and a stray byte")
            << QByteArray("log: caf\xc3\xa9 then \xff here\n") << "";
    }

    void unusual_files_round_trip()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, encoding);
        const QString path = make_file("odd.txt", bytes);
        ModalAnswerer answerer;
        answerer.arm(ModalAnswerer::click(QStringLiteral("Yes")));
        window->open_file(path);
        // The binary question appears only for a NUL byte in a file not read as UTF-16, where zero
        // bytes are part of ordinary text. Answering Yes opens the file anyway.
        QCOMPARE(answerer.fired(), bytes.contains('\0') && !encoding.startsWith("UTF-16"));
        if (answerer.fired())
            QVERIFY(answerer.seen().text.contains(QStringLiteral("binary")));
        // The answerer is disarmed before the edit and the save, which are expected to raise no
        // dialog.
        answerer.disarm();
        CodeEditor *editor = window->current_editor();
        QVERIFY(editor);
        // The encoding is shown on a button found by its object name. The button must be visible
        // even for plain UTF-8.
        auto *shown = window->findChild<QPushButton *>(QStringLiteral("encoding_button"));
        QVERIFY(shown && !shown->isHidden());
        if (!encoding.isEmpty())
            QCOMPARE(shown->text(), encoding);
        QCOMPARE(shown->text(), probe(window).document(editor)->encoding().display_name());
        // A character is typed and then erased, leaving the text as it was read. The save must
        // then write back exactly the bytes that were opened.
        QTest::keyClicks(editor, QStringLiteral("z"));
        QTest::keyClick(editor, Qt::Key_Backspace);
        window->save_current_file();
        QCOMPARE(read_all(path), bytes);
    }

    // The text widget turns U+2029 into a line break; the user hears of it
    // when opening, before a save could change the file.
    void opening_tells_of_characters_that_become_line_breaks()
    {
        // The file holds one paragraph separator. The notice must name the file and the count, the
        // editor shows the separator as a line break, and that conversion must not count as a
        // modification.
        const QString path = make_file("para.txt", "one\xe2\x80\xa9two");
        ModalAnswerer answerer;
        answerer.arm(ModalAnswerer::click(QStringLiteral("OK")));
        window->open_file(path);
        QVERIFY(answerer.fired());
        QCOMPARE(answerer.seen().title, QStringLiteral("Special Characters"));
        QVERIFY2(answerer.seen().text.contains(QStringLiteral("U+2029 PARAGRAPH SEPARATOR: 1")),
                 qPrintable(answerer.seen().text));
        // The message begins with the bare file name, not the full path.
        QVERIFY(answerer.seen().text.startsWith(QStringLiteral("para.txt ")));
        QCOMPARE(probe(window).tabs()->count(), 1);
        QCOMPARE(window->current_editor()->document_text(), QStringLiteral("one\ntwo"));
        QVERIFY(!window->current_editor()->document()->isModified());
    }

    void large_file_opens()
    {
        // Lines are appended until the array holds at least 100 * 1024 * 1024 bytes. The reserve
        // also makes room for the last line, so the array is not reallocated while it grows.
        QByteArray line("A line of a large file, long enough to look like prose. 0123456789\n");
        QByteArray bytes;
        bytes.reserve(100 * 1024 * 1024 + line.size());
        while (bytes.size() < 100 * 1024 * 1024)
            bytes += line;
        const QString path = make_file("large.txt", bytes);
        window->open_file(path);
        QCOMPARE(probe(window).tabs()->count(), 1);
        CodeEditor *editor = window->current_editor();
        // Large files come in the background: the tab is there at once.
        Document *document = probe(window).document(editor);
        // The tab exists at once while the text arrives in the background; the test waits up to
        // 120000 ms for loading to finish.
        QTRY_VERIFY_WITH_TIMEOUT(!document->is_loading(), 120000);
        // characterCount() counts one more than the text, for the final paragraph separator, hence
        // the - 1. The text is ASCII, so its character count equals its byte count.
        QCOMPARE(editor->document()->characterCount() - 1, bytes.size());
        // The trailing space stops the check from matching a longer number that merely starts with
        // the same digits.
        QVERIFY(status().contains(QStringLiteral("Chars %1 ").arg(bytes.size())));
    }

    void save_writes_file_and_later_edits_get_a_fresh_snapshot()
    {
        const QString path = make_file("notes.txt", "old");
        window->open_file(path);
        CodeEditor *editor = window->current_editor();
        editor->selectAll();
        editor->insertPlainText(QStringLiteral("new\ntext"));
        QCOMPARE(titles(), QStringList{"notes.txt*"});
        // flush_snapshot writes the pending snapshot now instead of waiting for its timer, so the
        // shadow file exists before the save.
        probe(window).document(editor)->flush_snapshot();
        const QString shadow = probe(window).document(editor)->shadow_path();
        QVERIFY(QFileInfo::exists(shadow));

        // A successful save writes the file, deletes the shadow, clears its path and removes the
        // marker.
        window->save_current_file();
        QCOMPARE(read_all(path), to_native_bytes(QStringLiteral("new\ntext")));
        QVERIFY(!QFileInfo::exists(shadow));
        QVERIFY(probe(window).document(editor)->shadow_path().isNull());
        QVERIFY(probe(window).shadow_path(editor).isEmpty());
        QCOMPARE(titles(), QStringList{"notes.txt"});
        QVERIFY(!editor->document()->isModified());

        // Typing after the save is covered again, under a new name.
        QTest::keyClicks(editor, QStringLiteral("!"));
        QCOMPARE(titles(), QStringList{"notes.txt*"});
        Document *document = probe(window).document(editor);
        QVERIFY(document->snapshot_pending());
        const QString fresh = document->shadow_path();
        QVERIFY(fresh.startsWith(TEMP_DIR + "/shadow_"));
        QVERIFY(fresh != shadow);
        document->flush_snapshot();
        QCOMPARE(read_all(fresh), to_native_bytes(QStringLiteral("new\ntext!")));
    }

    void save_keeps_file_permissions()
    {
        // Owner execute, group read and other read are set before opening; the save must leave
        // them as they were.
        const QString path = make_file("script.sh", "echo old\n");
        const auto perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                           | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        QVERIFY(QFile::setPermissions(path, perms));
        window->open_file(path);
        window->current_editor()->insertPlainText(QStringLiteral("# "));
        window->save_current_file();
        QCOMPARE(read_all(path), QByteArray("# echo old\n"));
        QCOMPARE(QFileInfo(path).permissions() & 0x7077, perms & 0x7077);
    }

    // Nothing is lost when the write fails: the file keeps its bytes, the
    // document its text, snapshot, marker and modified flag.
    void save_failures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("untitled");
        // Each kind breaks the write in a different way. untitled marks the one case that goes
        // through Save As.
        QTest::newRow("robustness: read-only file") << "read-only file" << false;
        QTest::newRow("robustness: folder where the file was") << "folder in the way" << false;
        QTest::newRow("robustness: full disk") << "full disk" << false;
        QTest::newRow("robustness: Save As into read-only folder") << "read-only folder" << true;
    }

    void save_failures()
    {
        QFETCH(QString, kind);
        QFETCH(bool, untitled);
        const QByteArray original("the file as it was\n");
        const QString path = make_file("kept.txt", original);
        if (untitled)
            window->new_file();
        else
            window->open_file(path);
        CodeEditor *editor = window->current_editor();
        // 64 KiB of text, far beyond the 4096-byte cap used by the full disk case, so that write
        // cannot complete.
        editor->insertPlainText(QStringLiteral("x").repeated(64 * 1024));
        // The snapshot is written before any limit or permission change. It must still exist,
        // under the same name, after the failed save.
        probe(window).document(editor)->flush_snapshot();
        const QString snapshot =
            untitled ? probe(window).temp_path(editor) : probe(window).shadow_path(editor);
        QVERIFY(QFileInfo::exists(snapshot));
        const QStringList titles_before = titles();

        // For an untitled buffer, the Save As dialog is first filled with fresh.txt. Every case
        // then clicks OK on the error box.
        ModalScript script;
        QString target = path;
        if (untitled) {
            target = folder + "/fresh.txt";
            script.add(ModalAnswerer::fill_and_accept(target));
        }
        script.add(ModalAnswerer::click(QStringLiteral("OK")));
        std::unique_ptr<FileSizeLimit> limit;
        // Each case skips the row when the process has rights that override the permission just
        // removed.
        if (kind == QLatin1String("read-only file")) {
            QFile::setPermissions(path, QFileDevice::ReadOwner);
            if (QFileInfo(path).isWritable())
                QSKIP("running with rights that write any file");
        } else if (kind == QLatin1String("folder in the way")) {
            QFile::remove(path);
            QDir().mkpath(path);
        } else if (kind == QLatin1String("read-only folder")) {
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            if (QFileInfo(folder).isWritable())
                QSKIP("running with rights that write into any folder");
        } else if (kind == QLatin1String("full disk")) {
            limit = std::make_unique<FileSizeLimit>(4096);
            QVERIFY(limit->ok());
        }
        window->save_current_file();
        // The cap is lifted right after the save, before the checks read any files.
        limit.reset();

        QCOMPARE(script.answered(), untitled ? 2 : 1);
        const SeenDialog &box = script.seen().last();
        QCOMPARE(box.title,
                 untitled ? QStringLiteral("Save As Failed") : QStringLiteral("Save Failed"));
        QVERIFY2(box.text.startsWith(QStringLiteral("Could not save file:\n")),
                 qPrintable(box.text));
        // 21 is the length of "Could not save file:\n", so a reason must follow the prefix.
        QVERIFY(box.text.size() > 21);
        // With a folder at the path there is no file to compare; the other cases must leave the
        // original bytes.
        if (kind != QLatin1String("folder in the way"))
            QCOMPARE(read_all(path), original);
        // A failed Save As must leave no partial target file behind.
        if (untitled)
            QVERIFY(!QFileInfo::exists(target));
        // The document keeps its modified flag, title marker, snapshot, untitled state and path,
        // exactly as before the save.
        QVERIFY(editor->document()->isModified());
        QCOMPARE(titles(), titles_before);
        QVERIFY(QFileInfo::exists(snapshot));
        QCOMPARE(untitled ? probe(window).temp_path(editor)
                          : probe(window).document(editor)->shadow_path(),
                 snapshot);
        QCOMPARE(probe(window).document(editor)->is_untitled(), untitled);
        QCOMPARE(probe(window).document(editor)->path(), untitled ? QString() : path);
    }

    void save_as_names_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension gets .txt") << "notes"
                                                << "notes.txt";
        QTest::newRow("hidden name gets .txt") << ".env"
                                               << ".env.txt";
        QTest::newRow("trailing dot kept") << "notes."
                                           << "notes.";
        QTest::newRow("own extension kept") << "notes.md"
                                            << "notes.md";
    }

    void save_as_names()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        window->new_file();
        CodeEditor *editor = window->current_editor();
        editor->insertPlainText(QStringLiteral("hello"));
        probe(window).document(editor)->flush_snapshot();
        const QString temp = probe(window).temp_path(editor);
        QVERIFY(QFileInfo::exists(temp));

        // The handler records the dialog's preselected file and its name filters before filling in
        // the chosen name.
        QString suggested;
        QStringList filters;
        ModalAnswerer answerer;
        answerer.arm([&](QWidget *dialog) {
            if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
                suggested = files->selectedFiles().value(0);
                filters = files->nameFilters();
            }
            ModalAnswerer::fill_and_accept(folder + "/" + chosen)(dialog);
        });
        window->save_current_file();
        QVERIFY(answerer.fired());
        QCOMPARE(answerer.seen().title, QStringLiteral("Save As"));
        // An untitled buffer is offered untitled.txt in the default folder.
        QCOMPARE(suggested, folder + "/untitled.txt");
        QCOMPARE(filters, (QStringList{"Text Files (*.txt)", "All Files (*)"}));

        // The name written follows with_default_extension. The temp snapshot is removed once the
        // text has a file of its own.
        const QString path = folder + "/" + written;
        QCOMPARE(read_all(path), QByteArray("hello"));
        QCOMPARE(titles(), QStringList{written});
        QCOMPARE(probe(window).document(editor)->path(), path);
        QVERIFY(!probe(window).document(editor)->is_untitled());
        QVERIFY(probe(window).temp_path(editor).isEmpty());
        QVERIFY(!QFileInfo::exists(temp));
        QVERIFY(!editor->document()->isModified());
    }

    void save_as_moves_opened_file_to_new_name()
    {
        const QString old_path = make_file("old.txt", "old text");
        window->open_file(old_path);
        CodeEditor *editor = window->current_editor();
        editor->insertPlainText(QStringLiteral("new "));
        probe(window).document(editor)->flush_snapshot();
        const QString shadow = probe(window).document(editor)->shadow_path();
        QVERIFY(QFileInfo::exists(shadow));
        ModalAnswerer answerer;
        answerer.arm(ModalAnswerer::fill_and_accept(folder + "/moved.txt"));
        window->save_as();
        QVERIFY(answerer.fired());
        // The new name gets the edited text while the old file keeps its bytes. The document moves
        // to the new path and drops its shadow.
        QCOMPARE(read_all(folder + "/moved.txt"), QByteArray("new old text"));
        QCOMPARE(read_all(old_path), QByteArray("old text"));
        QCOMPARE(probe(window).document(editor)->path(), folder + "/moved.txt");
        QVERIFY(!QFileInfo::exists(shadow));
        QVERIFY(probe(window).document(editor)->shadow_path().isNull());
        QVERIFY(probe(window).shadow_path(editor).isEmpty());
        QCOMPARE(titles(), QStringList{"moved.txt"});
    }

    void open_dialog_opens_chosen_file()
    {
        const QString path = make_file("chosen.txt", "chosen");
        QString start;
        ModalAnswerer answerer;
        answerer.arm([&](QWidget *dialog) {
            // The dialog's starting directory is read before the chosen file is filled in.
            if (auto *files = qobject_cast<QFileDialog *>(dialog))
                start = files->directory().absolutePath();
            ModalAnswerer::fill_and_accept(path)(dialog);
        });
        window->open_file_dialog();
        QVERIFY(answerer.fired());
        QCOMPARE(answerer.seen().title, QStringLiteral("Open File"));
        QCOMPARE(start, folder);
        QCOMPARE(titles(), QStringList{"chosen.txt"});

        // Cancelling the Open dialog opens nothing.
        answerer.arm(ModalAnswerer::reject());
        window->open_file_dialog();
        QVERIFY(answerer.fired());
        QCOMPARE(probe(window).tabs()->count(), 1);
    }

    void save_as_cancelled_changes_nothing()
    {
        window->new_file();
        CodeEditor *editor = window->current_editor();
        editor->insertPlainText(QStringLiteral("draft"));
        // The temp path is compared by name only; no snapshot is flushed in this test.
        const QString temp = probe(window).temp_path(editor);
        ModalAnswerer answerer;
        answerer.arm(ModalAnswerer::reject());
        window->save_current_file();
        QVERIFY(answerer.fired());
        // Saving an untitled buffer goes through Save As. Rejecting that dialog leaves the title,
        // temp path and modified flag unchanged.
        QCOMPARE(answerer.seen().title, QStringLiteral("Save As"));
        QCOMPARE(titles(), QStringList{"Untitled*"});
        QVERIFY(probe(window).document(editor)->is_untitled());
        QCOMPARE(probe(window).temp_path(editor), temp);
        QVERIFY(editor->document()->isModified());
        // The folder holds no file at all, so the cancelled save wrote nothing.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
    }

    // The dialog asked about the name as typed; the extended name is another
    // file and is only replaced when the user says so.
    void save_as_extended_name_onto_existing_file_asks_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("cancel keeps the file") << "Cancel" << QByteArray("precious");
        QTest::newRow("yes replaces it") << "Yes" << QByteArray("draft");
    }

    void save_as_extended_name_onto_existing_file_asks()
    {
        QFETCH(QString, reply);
        QFETCH(QByteArray, content);
        make_file("notes.txt", "precious");
        window->new_file();
        window->current_editor()->insertPlainText(QStringLiteral("draft"));
        ModalScript script;
        // The typed name, notes, does not exist, so the file dialog raises no question of its own.
        // The extended name, notes.txt, does exist, and the editor asks its own question, also
        // titled Save As.
        script.add(ModalAnswerer::fill_and_accept(folder + "/notes"));
        script.add(ModalAnswerer::click(reply));
        window->save_current_file();
        QCOMPARE(script.answered(), 2);
        QCOMPARE(script.seen().at(1).title, QStringLiteral("Save As"));
        QCOMPARE(script.seen().at(1).text,
                 QStringLiteral("notes.txt already exists.\nDo you want to replace it?"));
        QCOMPARE(read_all(folder + "/notes.txt"), content);
        // Only Yes writes the file and clears the modified flag. Cancel leaves both the file and
        // the document as they were.
        QCOMPARE(window->current_editor()->document()->isModified(), reply != QLatin1String("Yes"));
    }

    void close_modified_tab_data()
    {
        QTest::addColumn<bool>("untitled");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("saved_as");  // file expected to hold the text
        // Steps are the scripted answers in order: a button text, escape, or save:<name> for a
        // file dialog.
        QTest::newRow("cancel keeps the tab") << false << QStringList{"Cancel"} << false << "";
        QTest::newRow("closing the question keeps the tab")
            << false << QStringList{"escape"} << false << "";
        QTest::newRow("no drops the text") << false << QStringList{"No"} << true << "";
        QTest::newRow("yes saves an opened file to itself")
            << false << QStringList{"Yes"} << true << "doc.txt";
        QTest::newRow("yes on untitled, dialog cancelled")
            << true << QStringList{"Yes", "escape"} << false << "";
        QTest::newRow("yes on untitled, saved under a name")
            << true << QStringList{"Yes", "save:kept"} << true << "kept.txt";
        QTest::newRow("untitled, no") << true << QStringList{"No"} << true << "";
    }

    void close_modified_tab()
    {
        QFETCH(bool, untitled);
        QFETCH(QStringList, steps);
        QFETCH(bool, closed);
        QFETCH(QString, saved_as);
        // other.txt is opened first so that one tab remains after the close. The target is tab 1,
        // and tab 0 is made current so the tab being closed is not the one shown.
        const QString path = make_file("doc.txt", "on disk");
        window->open_file(make_file("other.txt", "other"));
        if (untitled)
            window->new_file();
        else
            window->open_file(path);
        probe(window).tabs()->setCurrentIndex(0);
        // A QPointer becomes null when the editor is deleted, which the rows that close wait for.
        QPointer<CodeEditor> editor = editor_at(1);
        editor->selectAll();
        editor->insertPlainText(QStringLiteral("typed"));
        const QString snapshot =
            untitled ? probe(window).temp_path(editor) : probe(window).shadow_path(editor);

        ModalScript script;
        // Only the first answer also flushes the snapshot, so a snapshot file exists by the time
        // the close decision is made.
        bool first = true;
        for (const QString &step : steps) {
            if (first) {
                // The snapshot timer fires while the question waits.
                script.add([&, step](QWidget *dialog) {
                    if (editor)
                        probe(window).document(editor)->flush_snapshot();
                    answer(step, folder)(dialog);
                });
                first = false;
            } else {
                script.add(answer(step, folder));
            }
        }
        // Closes the modified tab while tab 0 is the one shown.
        window->close_tab(1);
        // Every scripted step must have been used, and in every row the first dialog is the
        // Unsaved question.
        QCOMPARE(script.answered(), steps.size());
        QCOMPARE(script.seen().first().title, QStringLiteral("Unsaved"));
        QCOMPARE(script.seen().first().text, QStringLiteral("Save changes before closing?"));

        // A tab that stays keeps its text, modified flag, snapshot and document.
        if (!closed) {
            QCOMPARE(probe(window).tabs()->count(), 2);
            QVERIFY(editor && editor->document()->isModified());
            QVERIFY(QFileInfo::exists(snapshot));
            QVERIFY(probe(window).document(editor));
            return;
        }
        QCOMPARE(probe(window).tabs()->count(), 1);
        QCOMPARE(titles(), QStringList{"other.txt"});
        QCOMPARE(window->documents().count(), 1);
        // The snapshot is gone as soon as close_tab returns. It stays gone after the editor is
        // deleted later through the event loop, which is why that wait uses QTRY.
        QVERIFY(!QFileInfo::exists(snapshot));
        QTRY_VERIFY(editor.isNull());
        QVERIFY(!QFileInfo::exists(snapshot));
        // Only Yes on the opened file writes doc.txt; every other row leaves its bytes as they
        // were on disk.
        QCOMPARE(read_all(path), saved_as == QLatin1String("doc.txt") ? QByteArray("typed")
                                                                      : QByteArray("on disk"));
        if (saved_as == QLatin1String("kept.txt"))
            QCOMPARE(read_all(folder + "/kept.txt"), QByteArray("typed"));
    }

    void close_when_yes_save_fails_keeps_tab()
    {
        const QString path = make_file("doc.txt", "on disk");
        window->open_file(path);
        CodeEditor *editor = window->current_editor();
        editor->insertPlainText(QStringLiteral("typed "));
        // A folder takes the file's place, so the save behind Yes fails with Save Failed. The tab
        // then stays, with its marker and modified flag.
        QFile::remove(path);
        QDir().mkpath(path);
        ModalScript script;
        script.add(ModalAnswerer::click(QStringLiteral("Yes")));
        script.add(ModalAnswerer::click(QStringLiteral("OK")));
        window->close_tab(0);
        QCOMPARE(script.answered(), 2);
        QCOMPARE(script.seen().at(1).title, QStringLiteral("Save Failed"));
        QCOMPARE(probe(window).tabs()->count(), 1);
        QVERIFY(editor->document()->isModified());
        QCOMPARE(titles(), QStringList{"doc.txt*"});
    }

    void close_out_of_range_does_nothing()
    {
        window->open_file(make_file("a.txt", "a"));
        window->current_editor()->insertPlainText(QStringLiteral("x"));
        ModalAnswerer guard;
        // The tab has unsaved text, so any index taken as valid would raise the Unsaved question;
        // the guard shows that none came for 5 or -1.
        guard.arm(ModalAnswerer::reject());
        window->close_tab(5);
        window->close_tab(-1);
        QVERIFY(!guard.fired());
        QCOMPARE(probe(window).tabs()->count(), 1);
    }

    void quick_close_all_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("closes");
        QTest::newRow("cancel") << "Cancel" << false;
        QTest::newRow("question closed") << "escape" << false;
        QTest::newRow("yes") << "Yes" << true;
    }

    void quick_close_all()
    {
        QFETCH(QString, reply);
        QFETCH(bool, closes);
        {
            ModalAnswerer guard;
            guard.arm(ModalAnswerer::reject());
            window->quick_close_all();
            QVERIFY2(!guard.fired(), "no question without tabs");
        }
        // Two modified tabs are set up: an untitled one with a temp snapshot and an opened one
        // with a shadow. Both are flushed so their snapshot files exist.
        window->new_file();
        window->current_editor()->insertPlainText(QStringLiteral("untitled text"));
        window->open_file(make_file("a.txt", "a"));
        window->current_editor()->insertPlainText(QStringLiteral("edited "));
        QStringList snapshots;
        QList<QPointer<CodeEditor>> editors;
        for (int i = 0; i < 2; ++i) {
            probe(window).document(editor_at(i))->flush_snapshot();
            editors << editor_at(i);
        }
        snapshots << probe(window).temp_path(editor_at(0))
                  << probe(window).shadow_path(editor_at(1));

        // Starts true, so the check below fails if the handler never ran. The handler resets it
        // and sets it again only if it finds a No button, so passing means Quick Close offers no
        // No.
        bool has_no_button = true;
        ModalAnswerer answerer;
        answerer.arm([&](QWidget *dialog) {
            has_no_button = false;
            for (auto *button : dialog->findChildren<QPushButton *>())
                has_no_button |= button->text() == QLatin1String("No");
            answer(reply, folder)(dialog);
        });
        window->quick_close_all();
        QVERIFY(answerer.fired());
        QCOMPARE(answerer.seen().title, QStringLiteral("Quick Close"));
        QCOMPARE(answerer.seen().text, QStringLiteral("Close all tabs without saving changes?"));
        QVERIFY(!has_no_button);
        // Snapshots survive a refusal and are deleted as soon as the user answers Yes.
        for (const QString &s : snapshots)
            QCOMPARE(QFileInfo::exists(s), !closes);
        QCOMPARE(probe(window).tabs()->count(), closes ? 0 : 2);
        QCOMPARE(window->documents().count(), closes ? 0 : 2);
        if (closes) {
            QCOMPARE(window->documents().count(), 0);
            // With no tab, the position fields show dashes and Chars is empty.
            QCOMPARE(status(), QStringLiteral("LN - Col - Chars  |  Zoom 100%"));
            // Editors are deleted later through the event loop, hence the QTRY.
            QTRY_VERIFY(editors.at(0).isNull() && editors.at(1).isNull());
            for (const QString &s : snapshots)
                QVERIFY(!QFileInfo::exists(s));
        }
    }

    void tab_cycling_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("expected");
        QTest::newRow("next from the last wraps to the first") << 3 << 2 << true << 0;
        QTest::newRow("next in the middle") << 3 << 0 << true << 1;
        QTest::newRow("previous from the first wraps to the last") << 3 << 0 << false << 2;
        QTest::newRow("one tab: next stays") << 1 << 0 << true << 0;
        QTest::newRow("one tab: previous stays") << 1 << 0 << false << 0;
        // With no tab, the current index is -1 both before and after the move.
        QTest::newRow("no tab") << 0 << -1 << true << -1;
    }

    void tab_cycling()
    {
        QFETCH(int, count);
        QFETCH(int, start);
        QFETCH(bool, forward);
        QFETCH(int, expected);
        for (int i = 0; i < count; ++i)
            window->new_file();
        probe(window).tabs()->setCurrentIndex(start);
        // Moving wraps around at both ends, and a single tab stays where it is.
        forward ? window->next_tab() : window->prev_tab();
        QCOMPARE(probe(window).tabs()->currentIndex(), expected);
    }

    void drop_opens_regular_files_in_order()
    {
        const QString a = make_file("a.txt", "a");
        const QString b = make_file("b.txt", "b");
        const QString c = make_file("c.txt", "c");
        window->open_file(b);
        window->new_file();
        QDir().mkpath(folder + "/sub");
        QMimeData mime;
        // The drop lists a folder, a local file, a web address, a missing file, a file that is
        // already open and one more local file.
        mime.setUrls({QUrl::fromLocalFile(folder + "/sub"), QUrl::fromLocalFile(a),
                      QUrl(QStringLiteral("https://example.com/x.txt")),
                      QUrl::fromLocalFile(folder + "/missing.txt"), QUrl::fromLocalFile(b),
                      QUrl::fromLocalFile(c)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        // Local files in the URLs must make the window accept the drag.
        QApplication::sendEvent(window.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &drop);
        QVERIFY(drop.isAccepted());
        // Only existing local files open, in drop order. b.txt keeps its existing tab, and c.txt,
        // the last one opened, becomes current.
        QCOMPARE(titles(), (QStringList{"b.txt", "Untitled*", "a.txt", "c.txt"}));
        QCOMPARE(probe(window).tabs()->currentIndex(), 3);
    }

    void drag_without_local_files_is_refused_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::newRow("web address")
            << QList<QUrl>{QUrl(QStringLiteral("https://example.com/a.txt"))};
        QTest::newRow("no URLs") << QList<QUrl>{};
    }

    void drag_without_local_files_is_refused()
    {
        QFETCH(QList<QUrl>, urls);
        QMimeData mime;
        // The row with no URLs carries only plain text in its mime data.
        if (urls.isEmpty())
            mime.setText(QStringLiteral("dragged text"));
        else
            mime.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(window.get(), &enter);
        // The drag is refused, and a drop sent anyway opens no tab.
        QVERIFY(!enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &drop);
        QCOMPARE(probe(window).tabs()->count(), 0);
    }

    void status_line_follows_cursor_and_tabs()
    {
        // Zoom 130 is set directly and the status refreshed. With no tab the position fields are
        // dashes and the selection label is empty.
        probe(window).zoom_level() = 130;
        window->update_status_bar();
        QCOMPARE(status(), QStringLiteral("LN - Col - Chars  |  Zoom 130%"));
        QCOMPARE(probe(window).selection_label()->text(), QString());

        // The text is "ab", a line break, then SMILE and "cd": six characters, although SMILE
        // takes two UTF-16 units.
        window->open_file(make_file("s.txt", QStringLiteral("ab\n%1cd").arg(SMILE).toUtf8()));
        CodeEditor *editor = window->current_editor();
        QCOMPARE(status(), QStringLiteral("LN 1  Col 1  Chars 6  |  Zoom 130%"));
        editor->moveCursor(QTextCursor::End);
        QCOMPARE(status(), QStringLiteral("LN 2  Col 4  Chars 6  |  Zoom 130%"));
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(1);
        cursor.setPosition(5, QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
        QCOMPARE(probe(window).selection_label()->text(), QStringLiteral("Selection: 3 chars"));
        QCOMPARE(status(), QStringLiteral("LN 2  Col 2  Chars 6  |  Zoom 130%"));
        // Typing replaces the selection, giving axyzcd. That is six characters, with the cursor
        // after axyz at column 5, and the selection label empties.
        editor->insertPlainText(QStringLiteral("xyz"));
        QCOMPARE(probe(window).selection_label()->text(), QString());
        QCOMPARE(status(), QStringLiteral("LN 1  Col 5  Chars 6  |  Zoom 130%"));

        window->new_file();
        // Each tab keeps its own cursor. Switching back shows the first tab's position, and the
        // new tab shows its start.
        probe(window).tabs()->setCurrentIndex(0);
        QTRY_COMPARE(status(), QStringLiteral("LN 1  Col 5  Chars 6  |  Zoom 130%"));
        probe(window).tabs()->setCurrentIndex(1);
        QTRY_COMPARE(status(), QStringLiteral("LN 1  Col 1  Chars 0  |  Zoom 130%"));
    }

    // The labels repaint without a new layout while their size stays the
    // same; a text of another width must still get the room it needs.
    void status_labels_resize_with_their_text_data()
    {
        // length sets the file size so that a count crosses a digit boundary: typing turns 99 into
        // 100, deleting from position 95 turns 105 into 95, and zoom goes from 100 to 50.
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("selection_label");  // the label whose width changes
        QTest::newRow("selection appears") << "select" << 105 << true;
        QTest::newRow("selection goes") << "select then type" << 105 << true;
        QTest::newRow("counts gain a digit") << "type" << 99 << false;
        QTest::newRow("counts lose a digit") << "delete" << 105 << false;
        QTest::newRow("zoom loses a digit") << "zoom" << 105 << false;
    }
    void status_labels_resize_with_their_text()
    {
        QFETCH(QString, change);
        QFETCH(int, length);
        QFETCH(bool, selection_label);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->open_file(make_file("w.txt", QByteArray(length, 'a')));
        CodeEditor *editor = window->current_editor();
        // A label fits when its width equals its size hint and its rectangle, mapped into the
        // status bar, lies entirely inside the bar.
        const auto fits = [this](QWidget *label) {
            const QRect shown =
                label->rect().translated(label->mapTo(probe(window).status_bar(), QPoint()));
            return label->width() == label->sizeHint().width()
                   && probe(window).status_bar()->rect().contains(shown);
        };
        // QTRY waits for the layout pass that sizes the label after the file opens.
        QTRY_VERIFY(fits(probe(window).status_label()));
        StatusText *changing =
            selection_label ? probe(window).selection_label() : probe(window).status_label();
        QTextCursor cursor = editor->textCursor();
        const auto select = [&] {
            cursor.setPosition(0);
            cursor.setPosition(3, QTextCursor::KeepAnchor);
            editor->setTextCursor(cursor);
        };
        // Here the selection is made first, so the change under test is typing over it, which
        // clears the selection label.
        if (change == QLatin1String("select then type")) {
            select();
            QTRY_VERIFY(fits(probe(window).selection_label()));
        }
        const int width_before = changing->width();

        if (change == QLatin1String("select")) {
            select();
        } else if (change.endsWith(QLatin1String("type"))) {
            editor->insertPlainText(QStringLiteral("b"));
        } else if (change == QLatin1String("delete")) {
            // Removing from position 95 to the end leaves 95 characters; the cursor then returns
            // to the start.
            cursor.setPosition(95);
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            editor->moveCursor(QTextCursor::Start);
        } else if (change == QLatin1String("zoom")) {
            window->adjust_zoom(-50);
        }
        // The size hint must differ from the width recorded before the change, otherwise the row
        // would not exercise a resize at all.
        QVERIFY(changing->sizeHint().width() != width_before);
        // Both labels must fit again once the layout catches up.
        QTRY_VERIFY(fits(probe(window).status_label()));
        QTRY_VERIFY(fits(probe(window).selection_label()));
    }

    void title_marker_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QString>("undone");
        QTest::newRow("plain name") << "plain.txt"
                                    << "plain.txt*"
                                    << "plain.txt";
        // For a name ending in stars, the expected titles are odd* when edited and odd after undo,
        // so every trailing star is treated as marker.
        QTest::newRow("name ending in stars") << "odd**"
                                              << "odd*"
                                              << "odd";
    }

    void title_marker()
    {
        QFETCH(QString, name);
        QFETCH(QString, edited);
        QFETCH(QString, undone);
        window->open_file(make_file(name, "text"));
        QCOMPARE(titles(), QStringList{name});
        CodeEditor *editor = window->current_editor();
        QTest::keyClicks(editor, QStringLiteral("ab"));
        QCOMPARE(titles(), QStringList{edited});
        // Undo runs until nothing is left to undo, bringing the text back to its state when
        // opened.
        while (editor->document()->isUndoAvailable())
            editor->undo();
        QCOMPARE(titles(), QStringList{undone});
    }
};

QTEST_MAIN(TestDocumentTabs)
#include "tst_document_tabs.moc"
