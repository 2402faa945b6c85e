// Hot exit: the session record at close and while running, and the restore.
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QTabWidget>
#include <QTextDocument>
#include <QtTest>

#include "app/paths.h"
#include "app/simple_editor.h"
#include "app/startup.h"
#include "app/zoom_math.h"
#include "editor/code_editor.h"
#include "settings/settings_store.h"
#include "support/test_support.h"
#include "support/window_probe.h"

namespace QTest {
// QTest frees the returned buffer with delete[], so the dump is copied with qstrdup; with this
// specialisation a failed QCOMPARE on two json values prints both as JSON text.
template <> char *toString(const json &value) { return qstrdup(value.dump().c_str()); }
}  // namespace QTest

// Qt Test runs every private slot as a test, with init before each one (and before each data row)
// and cleanup after it. Every check here goes through a fresh TestHome, the config file at
// CONFIG_PATH and the snapshot folder TEMP_DIR.
class TestSession : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;

    // "T/name" lives in the snapshot folder, anything else in the home folder.
    QString at(const QString &name) const
    {
        // mid(1) drops only the "T", so the slash stays: "T/shadow_1.txt" becomes TEMP_DIR +
        // "/shadow_1.txt". A trailing slash survives as well, which restore() uses to tell folders
        // from files.
        return name.startsWith(QLatin1String("T/")) ? TEMP_DIR + name.mid(1) : home->file(name);
    }
    QByteArray expand(QByteArray text) const
    {
        // Record literals are written with @T and @H so that they read as fixed JSON. For example,
        // "@H/a.txt" becomes the home path followed by "/a.txt".
        text.replace("@T", TEMP_DIR.toUtf8());
        text.replace("@H", home->path().toUtf8());
        return text;
    }
    void write_record(bool resume, const QByteArray &open_files, const QByteArray &shadow_files)
    {
        // The record is assembled as raw text rather than built from a json value, so badly shaped
        // lists (a bare string, an object) reach the file exactly as the test gives them. Only
        // these three keys are written, and every other setting is left to its default.
        write_all(CONFIG_PATH,
                  expand("{\"resume_on_launch\": " + QByteArray(resume ? "true" : "false")
                         + ",\n \"open_files\": " + open_files
                         + ",\n \"shadow_files\": " + shadow_files + "}"));
    }
    // A new start on the same home folder, as the entry does it.
    static std::unique_ptr<SimpleEditor> start()
    {
        // make_unique alone builds the window; the tests that model a later launch also run
        // finish_startup. They inspect the window only after it returns, so any restore or dialog
        // it causes is already over.
        auto window = std::make_unique<SimpleEditor>();
        finish_startup(*window);
        return window;
    }
    static CodeEditor *editor(const SimpleEditor &window, int position)
    {
        // dynamic_cast yields null for a tab that is not a CodeEditor, and the callers dereference
        // the result unchecked, so every tab is taken to be a CodeEditor.
        return dynamic_cast<CodeEditor *>(probe(window).tabs()->widget(position));
    }
    static QStringList titles(const SimpleEditor &window)
    {
        // The labels carry a trailing "*" for unsaved text, as in "a.txt*" and "Untitled*", so
        // comparing titles also checks the modified mark.
        QStringList result;
        for (int i = 0; i < probe(window).tabs()->count(); ++i)
            result << probe(window).tabs()->tabText(i);
        return result;
    }
    static QStringList texts(const SimpleEditor &window)
    {
        // The text of each tab is collected in tab order, for comparison with a list such as
        // {"hello untitled too", "line one edited too", "bee"}.
        QStringList result;
        for (int i = 0; i < probe(window).tabs()->count(); ++i)
            result << editor(window, i)->document_text();
        return result;
    }
    static QString modified_flags(const SimpleEditor &window)
    {
        // One character per tab: "110" means the first two tabs hold unsaved text and the third
        // does not. With no tabs the result is the empty string.
        QString result;
        for (int i = 0; i < probe(window).tabs()->count(); ++i)
            result += editor(window, i)->document()->isModified() ? '1' : '0';
        return result;
    }
    static void type(CodeEditor *editor, const QString &text)
    {
        // Moving to the end first makes each call append, so the expected texts are plain
        // concatenations: "line one" then " edited" gives "line one edited".
        editor->moveCursor(QTextCursor::End);
        editor->insertPlainText(text);
    }
    static json shadow_record(const QString &real, const QString &shadow)
    {
        // This has the same shape as one shadow_files entry. A null real path becomes JSON null,
        // which is how an untitled buffer's snapshot is recorded.
        json record = json::object();
        record["real"] = real.isNull() ? json() : json(sstr(real));
        record["shadow"] = sstr(shadow);
        return record;
    }
    static json path_list(const QStringList &paths)
    {
        // This mirrors the open_files list: a JSON array of path strings, in the order given.
        json list = json::array();
        for (const QString &path : paths)
            list.push_back(sstr(path));
        return list;
    }

private slots:
    // A new home folder for each test and each data row keeps records and snapshots from one case
    // out of the next.
    void init() { home = std::make_unique<TestHome>(); }
    void cleanup() { home.reset(); }

    // Three tabs are made: an untitled buffer, a.txt edited, and b.txt clean and opened last. The
    // QTRY_COMPAREs wait until both journals have been written after the typing pause, and the
    // shadow path is read while a.txt's document still exists.
    void crash_keeps_every_edit_of_the_journals()
    {
        write_all(at("a.txt"), "line one");
        write_all(at("b.txt"), "bee");
        auto window = std::make_unique<SimpleEditor>();
        window->new_file();
        CodeEditor *untitled = window->current_editor();
        type(untitled, "hello untitled");
        window->open_file(at("a.txt"));
        CodeEditor *opened = window->current_editor();
        type(opened, " edited");
        window->open_file(at("b.txt"));
        const QString shadow = probe(window).document(opened)->shadow_path();
        QTRY_COMPARE(read_all(probe(window).temp_path(untitled)), QByteArray("hello untitled"));
        QTRY_COMPARE(read_all(shadow), QByteArray("line one edited"));

        // Typed after the last pause: the journals have it.
        type(untitled, " too");
        type(opened, " too");
        // Clearing the flag leaves the unique_ptr as the only owner when the window is destroyed
        // below.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window.reset();  // no closeEvent: the process is gone

        // The tabs in the order they had, the last one opened current.
        auto next = start();
        // The restore keeps the tab order, and the text typed after the last pause comes back too.
        // a.txt* and the untitled buffer are marked modified, and b.txt is clean.
        QCOMPARE(titles(*next), QStringList({"Untitled*", "a.txt*", "b.txt"}));
        QCOMPARE(texts(*next),
                 QStringList({"hello untitled too", "line one edited too", "bee"}));
        QCOMPARE(modified_flags(*next), QStringLiteral("110"));
        // b.txt was opened last, so index 2 is current again after the restart.
        QCOMPARE(probe(next).tabs()->currentIndex(), 2);
        // The restore brings the edit back from the snapshot only; the real file on disk stays as
        // it was.
        QCOMPARE(read_all(at("a.txt")), QByteArray("line one"));
    }

    // No record is written first, so resume is at its default. Closing must succeed with two
    // unsaved tabs and no question.
    void close_flushes_typing_and_never_asks()
    {
        write_all(at("a.txt"), "line one");
        auto window = std::make_unique<SimpleEditor>();
        window->new_file();
        type(window->current_editor(), "hello untitled");
        window->open_file(at("a.txt"));
        CodeEditor *opened = window->current_editor();
        type(opened, " edited");
        const QString shadow = probe(window).document(opened)->shadow_path();

        // The answerer rejects any dialog that appears. fired() staying false proves no dialog
        // opened during close, rather than one being dismissed.
        ModalAnswerer answerer;
        answerer.arm(ModalAnswerer::reject());
        QVERIFY(window->close());
        QVERIFY(!answerer.fired());

        const json config = load_config();
        // The untitled buffer has no path and so appears in neither list. It comes back in the
        // restart below from its temp snapshot, which is found by name in the snapshot folder.
        QCOMPARE(config["open_files"], path_list({at("a.txt")}));
        QCOMPARE(config["shadow_files"], json::array({shadow_record(at("a.txt"), shadow)}));
        window.reset();

        auto next = start();
        QCOMPARE(titles(*next), QStringList({"Untitled*", "a.txt*"}));
        QCOMPARE(texts(*next), QStringList({"hello untitled", "line one edited"}));
        // The untitled buffer was made first and a.txt opened last, so a.txt at index 1 is
        // current.
        QCOMPARE(probe(next).tabs()->currentIndex(), 1);
    }

    // Every field is changed through the probe and then closed, so the config must come out with
    // all ten keys in one fixed order. The order check iterates the parsed object as stored.
    void close_writes_every_setting()
    {
        auto window = std::make_unique<SimpleEditor>();
        probe(window).default_folder() = home->file("projects");
        probe(window).zoom_level() = 130;
        probe(window).show_line_numbers() = false;
        probe(window).show_line_pattern() = true;
        probe(window).current_theme_key() = QStringLiteral("retro");
        probe(window).dark_mode() = true;
        probe(window).start_with_new_file() = true;
        QVERIFY(window->close());

        const json config = load_config();
        QStringList keys;
        for (auto it = config.begin(); it != config.end(); ++it)
            keys << qstr(it.key());
        QCOMPARE(keys, QStringList({"last_folder", "default_zoom", "show_line_numbers",
                                    "show_line_pattern", "theme", "dark_mode", "resume_on_launch",
                                    "start_with_new_file", "open_files", "shadow_files"}));
        // resume_on_launch and the other unset keys must also be written, with resume true being
        // its default.
        QCOMPARE(config["last_folder"], json(sstr(home->file("projects"))));
        // Relative to the screen's own level, which the offscreen screen's
        // DPI decides.
        const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInch();
        QCOMPARE(config["default_zoom"], json(zoom_to_store(130, dpi)));
        QCOMPARE(config["show_line_numbers"], json(false));
        QCOMPARE(config["show_line_pattern"], json(true));
        QCOMPARE(config["theme"], json("retro"));
        QCOMPARE(config["dark_mode"], json(true));
        QCOMPARE(config["resume_on_launch"], json(true));
        QCOMPARE(config["start_with_new_file"], json(true));
    }

    // Each row says whether a.txt stays in open_files, whether its snapshot stays in shadow_files,
    // and whether the snapshot file still exists after close. "delete file" keeps the snapshot
    // listed with a.txt as its real path even though a.txt is gone; "blank snapshot" and "empty
    // text" leave a whitespace-only snapshot that is deleted and dropped; "save" leaves a clean
    // document with nothing to snapshot.
    void close_record_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("file_listed");
        QTest::addColumn<bool>("shadow_listed");
        QTest::addColumn<bool>("shadow_kept");
        QTest::newRow("unsaved edit") << "edit" << true << true << true;
        QTest::newRow("file deleted on disk keeps its snapshot")
            << "delete file" << false << true << true;
        QTest::newRow("blank snapshot deleted") << "blank snapshot" << true << false << false;
        QTest::newRow("saved document records its path only") << "save" << true << false << false;
        QTest::newRow("fault mended: an emptied document leaves no snapshot behind")
            << "empty text" << true << false << false;
    }
    void close_record()
    {
        QFETCH(QString, setup);
        QFETCH(bool, file_listed);
        QFETCH(bool, shadow_listed);
        QFETCH(bool, shadow_kept);
        write_all(at("a.txt"), "on disk");
        auto window = std::make_unique<SimpleEditor>();
        window->open_file(at("a.txt"));
        CodeEditor *opened = window->current_editor();
        const QString shadow = probe(window).document(opened)->shadow_path();
        type(opened, " edited");
        // flush_snapshot writes at once, so the snapshot check below does not wait for the typing
        // pause.
        probe(window).document(opened)->flush_snapshot();
        QCOMPARE(read_all(shadow), QByteArray("on disk edited"));

        // "edit" matches no branch and so closes right after the plain edit.
        if (setup == "delete file")
            QVERIFY(QFile::remove(at("a.txt")));
        else if (setup == "blank snapshot")
            write_all(shadow, " \n\t ");
        else if (setup == "save")
            window->save_current_file();
        else if (setup == "empty text") {
            // Replacing the whole text with blanks marks the document modified while leaving
            // nothing worth a snapshot.
            opened->selectAll();
            opened->insertPlainText(QStringLiteral("  \n"));  // blank: never written
        }
        QVERIFY(window->close());

        const json config = load_config();
        QCOMPARE(config["open_files"], file_listed ? path_list({at("a.txt")}) : json::array());
        QCOMPARE(config["shadow_files"],
                 shadow_listed ? json::array({shadow_record(at("a.txt"), shadow)}) : json::array());
        QCOMPARE(QFileInfo::exists(shadow), shadow_kept);
        // A listed snapshot must also come back. In the "delete file" row it still opens as a.txt*
        // with the snapshot's text, although the real file no longer exists.
        if (shadow_listed) {
            window.reset();
            auto next = start();
            QCOMPARE(titles(*next), QStringList({"a.txt*"}));
            QCOMPARE(texts(*next), QStringList({"on disk edited"}));
        }
    }

    // Each row lays out the home and snapshot folders, writes a record with resume on, starts, and
    // checks the tabs, any dialog title, and which files survived. All rows expect the empty
    // message, meaning no dialog.
    void restore_data()
    {
        QTest::addColumn<QVariantMap>("files");  // name -> content; "name/" is a folder
        QTest::addColumn<QByteArray>("open_files");
        QTest::addColumn<QByteArray>("shadow_files");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("modified");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("gone");

        // a.txt is both listed and snapshotted. It must open once, from the snapshot text, and be
        // marked modified; neither file is deleted.
        QTest::newRow("file in both lists restored once")
            << QVariantMap{{"a.txt", "on disk"}, {"T/shadow_1.txt", "unsaved"}}
            << QByteArray(R"(["@H/a.txt"])")
            << QByteArray(R"([{"real": "@H/a.txt", "shadow": "@T/shadow_1.txt"}])")
            << QStringList{"a.txt*"} << QStringList{"unsaved"} << "1" << 0 << ""
            << QStringList{"T/shadow_1.txt", "a.txt"} << QStringList{};
        // The snapshot named in the record is missing, and a.txt is not in open_files. Nothing
        // opens, so the current index is -1, and a.txt is untouched.
        QTest::newRow("recorded snapshot gone")
            << QVariantMap{{"a.txt", "on disk"}} << QByteArray("[]")
            << QByteArray(R"([{"real": "@H/a.txt", "shadow": "@T/shadow_gone.txt"}])")
            << QStringList{} << QStringList{} << "" << -1 << "" << QStringList{"a.txt"}
            << QStringList{};
        // A listed path that no longer exists is skipped without any dialog.
        QTest::newRow("recorded file gone")
            << QVariantMap{} << QByteArray(R"(["@H/gone.txt"])") << QByteArray("[]")
            << QStringList{} << QStringList{} << "" << -1 << "" << QStringList{} << QStringList{};
        // Bytes that are not valid UTF-8 still open without a dialog: each byte becomes the code
        // point of the same value, as the expected text shows. The tab is not marked modified, and
        // b.txt, listed last, is current.
        QTest::newRow("recorded file in another encoding opens")
            << QVariantMap{{"bad.txt", QByteArray("ok \xff\xfe")}, {"b.txt", "bee"}}
            << QByteArray(R"(["@H/bad.txt", "@H/b.txt"])") << QByteArray("[]")
            << QStringList{"bad.txt", "b.txt"}
            << QStringList{QStringLiteral("ok \u00ff\u00fe"), "bee"} << "00" << 1 << ""
            << QStringList{"bad.txt"} << QStringList{};
        // Whitespace-only snapshots are deleted and give no tab. This applies both to one named in
        // the record and to a temp file found by name.
        QTest::newRow("blank snapshots deleted")
            << QVariantMap{{"T/shadow_blank.txt", " \n\t"}, {"T/temp_blank.txt", "\r\n  "}}
            << QByteArray("[]")
            << QByteArray(R"([{"real": null, "shadow": "@T/shadow_blank.txt"}])") << QStringList{}
            << QStringList{} << "" << -1 << "" << QStringList{}
            << QStringList{"T/shadow_blank.txt", "T/temp_blank.txt"};
        // Temp snapshots are found by name only with the exact lower-case "temp_" prefix and a
        // ".txt" extension in any case. A shadow_ file is opened only through the record, so one
        // that is not recorded stays unopened. None of the four files is deleted.
        QTest::newRow("temp names: exact prefix, extension in any case")
            << QVariantMap{{"T/temp_notes.TXT", "kept"},
                           {"T/Temp_notes.txt", "wrong prefix"},
                           {"T/temp_notes.md", "wrong extension"},
                           {"T/shadow_0123.txt", "never found by name"}}
            << QByteArray("[]") << QByteArray("[]") << QStringList{"Untitled*"}
            << QStringList{"kept"} << "1" << 0 << ""
            << QStringList{"T/temp_notes.TXT", "T/Temp_notes.txt", "T/temp_notes.md",
                           "T/shadow_0123.txt"}
            << QStringList{};
        // Record entries come first, in record order, then open_files in list order, skipping
        // a.txt, which is already restored, then temp snapshots. c.txt, the last listed file, is
        // current at index 3 rather than the last tab.
        QTest::newRow("order: shadows, opened files, temp snapshots")
            << QVariantMap{{"a.txt", "a"},
                           {"b.txt", "b"},
                           {"c.txt", "c"},
                           {"T/shadow_a.txt", "a unsaved"},
                           {"T/shadow_u.txt", "u unsaved"},
                           {"T/temp_1.txt", "draft"}}
            << QByteArray(R"(["@H/b.txt", "@H/a.txt", "@H/c.txt"])")
            << QByteArray(R"([{"real": "@H/a.txt", "shadow": "@T/shadow_a.txt"},
                             {"real": null, "shadow": "@T/shadow_u.txt"}])")
            << QStringList{"a.txt*", "Untitled*", "b.txt", "c.txt", "Untitled*"}
            << QStringList{"a unsaved", "u unsaved", "b", "c", "draft"} << "11001" << 3 << ""
            << QStringList{"T/shadow_a.txt", "T/shadow_u.txt", "T/temp_1.txt"} << QStringList{};
        // a.txt was restored at index 1 from its snapshot, and since it is also the last listed
        // file, that existing tab becomes current rather than a second copy.
        QTest::newRow("a restored file listed again becomes current")
            << QVariantMap{{"a.txt", "a"},
                           {"T/shadow_a.txt", "a unsaved"},
                           {"T/shadow_u.txt", "u unsaved"}}
            << QByteArray(R"(["@H/a.txt"])")
            << QByteArray(R"([{"real": null, "shadow": "@T/shadow_u.txt"},
                             {"real": "@H/a.txt", "shadow": "@T/shadow_a.txt"}])")
            << QStringList{"Untitled*", "a.txt*"} << QStringList{"u unsaved", "a unsaved"} << "11"
            << 1 << "" << QStringList{} << QStringList{};
        // A bare string where a list belongs, and an object where a list belongs, are ignored as a
        // whole. The snapshot stays on disk but is not opened.
        QTest::newRow("bad input: lists of the wrong shape")
            << QVariantMap{{"a.txt", "a"}, {"T/shadow_a.txt", "a unsaved"}}
            << QByteArray(R"("@H/a.txt")")
            << QByteArray(R"({"real": "@H/a.txt", "shadow": "@T/shadow_a.txt"})") << QStringList{}
            << QStringList{} << "" << -1 << "" << QStringList{"T/shadow_a.txt"} << QStringList{};
        // Non-string, empty, folder and malformed entries are skipped one by one while the rest
        // still load. The shadow entry with a numeric real path opens as an untitled buffer.
        QTest::newRow("bad input: entries of the wrong shape")
            << QVariantMap{{"sub/", ""}, {"T/shadow_x.txt", "x text"}}
            << QByteArray(R"([12, null, {"p": 1}, "", "@H/sub", "@H"])")
            << QByteArray(R"([5, "str", null, [], {"shadow": 3}, {"shadow": ""},
                             {"real": 7, "shadow": "@T/shadow_x.txt"}])")
            << QStringList{"Untitled*"} << QStringList{"x text"} << "1" << 0 << ""
            << QStringList{"T/shadow_x.txt"} << QStringList{};
        // Folders named like snapshots, and a temp file that the restore does not open, stay where
        // they are; the record entries pointing at them give no tab.
        QTest::newRow("bad input: snapshot folder oddities left in place")
            << QVariantMap{{"T/temp_dir.txt/", ""},
                           {"T/shadow_dir.txt/", ""},
                           {"T/temp_bad.txt", QByteArray("\xff\xfe\x00 bad", 7)}}
            << QByteArray("[]") << QByteArray(R"([{"real": null, "shadow": "@T/shadow_dir.txt"},
                             {"real": "@H", "shadow": "@T/temp_bad.txt"}])")
            << QStringList{} << QStringList{} << "" << -1 << ""
            << QStringList{"T/temp_dir.txt/", "T/shadow_dir.txt/", "T/temp_bad.txt"}
            << QStringList{};
        // Snapshot paths outside TEMP_DIR are neither opened nor deleted, even when blank, so a
        // record cannot make the restore remove the user's own files.
        QTest::newRow("bad input: snapshot paths outside the snapshot folder")
            << QVariantMap{{"blank.txt", "  \n"}, {"mine.txt", "mine"}} << QByteArray("[]")
            << QByteArray(R"([{"real": "@H/mine.txt", "shadow": "@H/blank.txt"},
                             {"real": null, "shadow": "@H/mine.txt"}])")
            << QStringList{} << QStringList{} << "" << -1 << ""
            << QStringList{"blank.txt", "mine.txt"} << QStringList{};
        // The same snapshot listed twice yields one tab.
        QTest::newRow("bad input: one snapshot recorded twice")
            << QVariantMap{{"T/shadow_d.txt", "dup"}} << QByteArray("[]")
            << QByteArray(R"([{"real": null, "shadow": "@T/shadow_d.txt"},
                             {"real": null, "shadow": "@T/shadow_d.txt"}])")
            << QStringList{"Untitled*"} << QStringList{"dup"} << "1" << 0 << ""
            << QStringList{"T/shadow_d.txt"} << QStringList{};
    }
    // Map keys ending in "/" become folders through mkpath, and other keys become files, under
    // home or TEMP_DIR as at() maps them.
    void restore()
    {
        QFETCH(QVariantMap, files);
        QFETCH(QByteArray, open_files);
        QFETCH(QByteArray, shadow_files);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, texts);
        QFETCH(QString, modified);
        QFETCH(int, current);
        QFETCH(QString, message);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, gone);
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            if (it.key().endsWith('/'))
                QVERIFY(QDir().mkpath(at(it.key())));
            else
                write_all(at(it.key()), it.value().toByteArray());
        }
        write_record(true, open_files, shadow_files);

        ModalAnswerer answerer;
        // Any dialog is answered with OK so that start() cannot block. The message column then
        // checks whether one appeared.
        answerer.arm(ModalAnswerer::click(QStringLiteral("OK")));
        auto window = start();
        // With no dialog this yields a null QString, which compares equal to the empty message the
        // rows use.
        QCOMPARE(answerer.fired() ? answerer.seen().title : QString(), message);
        // The local QStringList titles hides the member function, hence the this-> qualification.
        QCOMPARE(this->titles(*window), titles);
        QCOMPARE(this->texts(*window), texts);
        QCOMPARE(modified_flags(*window), modified);
        QCOMPARE(probe(window).tabs()->currentIndex(), current);
        for (const QString &name : kept)
            QVERIFY2(QFileInfo::exists(at(name)), qPrintable(name));
        for (const QString &name : gone)
            QVERIFY2(!QFileInfo::exists(at(name)), qPrintable(name));
    }

    // The last file that was open is shown with the keyboard in it, so that
    // typing right after a start goes into it.
    void the_last_open_file_has_the_keyboard()
    {
        write_all(at("a.txt"), "alpha");
        write_all(at("b.txt"), "beta");
        write_record(true, "[\"@H/a.txt\", \"@H/b.txt\"]", "[]");
        auto window = start();
        window->show();
        // Keyboard focus lands only in an active window, so the window is shown and the test waits
        // for activation before checking focus. QTRY_VERIFY allows for focus being given on a
        // later turn of the event loop.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QCOMPARE(titles(*window), QStringList({"a.txt", "b.txt"}));
        QCOMPARE(probe(window).tabs()->currentIndex(), 1);
        QTRY_VERIFY(window->current_editor()->hasFocus());
    }

    // The record lists a.txt with a snapshot and gone.txt, which does not exist, while temp_1.txt
    // is found by name. Restored tabs must write back into the same snapshot files rather than new
    // ones.
    void restored_tabs_keep_their_snapshots()
    {
        write_all(at("a.txt"), "on disk");
        write_all(at("T/shadow_a.txt"), "unsaved");
        write_all(at("T/temp_1.txt"), "draft");
        write_record(true, R"(["@H/a.txt", "@H/gone.txt"])",
                     R"([{"real": "@H/a.txt", "shadow": "@T/shadow_a.txt"}])");
        auto window = start();
        QCOMPARE(titles(*window), QStringList({"a.txt*", "Untitled*"}));
        CodeEditor *restored_file = editor(*window, 0);
        CodeEditor *restored_buffer = editor(*window, 1);
        QCOMPARE(probe(window).document(restored_file)->shadow_path(), at("T/shadow_a.txt"));
        QCOMPARE(probe(window).document(restored_buffer)->path(), QString());
        QVERIFY(probe(window).document(restored_buffer)->is_untitled());
        QCOMPARE(probe(window).temp_path(restored_buffer), at("T/temp_1.txt"));

        // The record is brought up to date once the restore is done.
        const json config = load_config();
        // After the restore the record drops gone.txt and keeps the existing snapshot entry. The
        // untitled buffer stays out of both lists.
        QCOMPARE(config["open_files"], path_list({at("a.txt")}));
        QCOMPARE(config["shadow_files"],
                 json::array({shadow_record(at("a.txt"), at("T/shadow_a.txt"))}));

        probe(window).tabs()->setCurrentIndex(0);
        // Typing into the restored file keeps its "*". The two flushes then show that both tabs
        // append to the snapshot files they were restored from.
        type(restored_file, " more");
        QCOMPARE(probe(window).tabs()->tabText(0), QStringLiteral("a.txt*"));
        type(restored_buffer, " more");
        probe(window).document(restored_file)->flush_snapshot();
        probe(window).document(restored_buffer)->flush_snapshot();
        QCOMPARE(read_all(at("T/shadow_a.txt")), QByteArray("unsaved more"));
        QCOMPARE(read_all(at("T/temp_1.txt")), QByteArray("draft more"));

        ModalAnswerer answerer;
        // Closing a single tab still asks, unlike closing the window with resume on. Answering
        // "No" discards the text and deletes that tab's snapshot.
        answerer.arm(ModalAnswerer::click(QStringLiteral("No")));
        window->close_tab(0);
        QVERIFY(answerer.fired());
        QCOMPARE(answerer.seen().text, QStringLiteral("Save changes before closing?"));
        QVERIFY(!QFileInfo::exists(at("T/shadow_a.txt")));
    }

    // bad.txt holds raw control bytes, so opening it brings up a dialog. While that dialog is open
    // the callback reads the record from disk; it must still list both files, and only after the
    // restore ends is bad.txt dropped.
    void record_untouched_until_the_restore_ends()
    {
        write_all(at("b.txt"), "bee");
        write_all(at("bad.txt"), QByteArray("\x00\x01binary", 8));
        write_record(true, R"(["@H/b.txt", "@H/bad.txt"])", "[]");
        json during;
        ModalAnswerer answerer;
        answerer.arm([&during](QWidget *dialog) {
            during = load_config()["open_files"];
            ModalAnswerer::click(QStringLiteral("Cancel"))(dialog);
        });
        auto window = start();
        QVERIFY(answerer.fired());
        QCOMPARE(during, path_list({at("b.txt"), at("bad.txt")}));
        QCOMPARE(load_config()["open_files"], path_list({at("b.txt")}));
    }

    // With resume on by default, each change is written to the record at once. Opening lists the
    // path, a flushed snapshot adds a shadow entry, saving removes it, and closing the tab removes
    // the path.
    void record_follows_open_save_and_close()
    {
        write_all(at("a.txt"), "on disk");
        write_all(at("b.txt"), "bee");
        auto window = std::make_unique<SimpleEditor>();
        window->open_file(at("a.txt"));
        QCOMPARE(load_config()["open_files"], path_list({at("a.txt")}));
        QCOMPARE(load_config()["shadow_files"], json::array());

        CodeEditor *opened = window->current_editor();
        const QString shadow = probe(window).document(opened)->shadow_path();
        type(opened, " edited");
        probe(window).document(opened)->flush_snapshot();
        QCOMPARE(load_config()["shadow_files"], json::array({shadow_record(at("a.txt"), shadow)}));

        window->save_current_file();
        QCOMPARE(load_config()["shadow_files"], json::array());
        window->close_tab(0);
        QCOMPARE(load_config()["open_files"], json::array());

        // With resume off nothing is recorded until the window closes.
        probe(window).resume_on_launch() = false;
        window->open_file(at("b.txt"));
        QCOMPARE(load_config()["open_files"], json::array());
    }

    // The record starts with resume off, so the flushed snapshot of a.txt is not listed. Switching
    // resume on must record the open file and its snapshot right away.
    void turning_resume_on_records_the_session()
    {
        write_all(at("a.txt"), "on disk");
        write_record(false, "[]", "[]");
        auto window = std::make_unique<SimpleEditor>();
        window->open_file(at("a.txt"));
        CodeEditor *opened = window->current_editor();
        type(opened, " edited");
        probe(window).document(opened)->flush_snapshot();
        QCOMPARE(load_config()["shadow_files"], json::array());

        // setChecked does not emit QAction::triggered, so the slot is called directly after the
        // check state is set.
        probe(window).resume_action()->setChecked(true);
        window->_toggle_resume_setting();
        QCOMPARE(load_config()["open_files"], path_list({at("a.txt")}));
        QCOMPARE(load_config()["shadow_files"],
                 json::array(
                     {shadow_record(at("a.txt"), probe(window).document(opened)->shadow_path())}));
    }

    // Each row scripts the dialog answers in the order the dialogs appear, a.txt's question first.
    // "No, Yes, reject" declines a.txt, then answers Yes for the untitled draft, whose save-as
    // dialog is rejected, so the window stays open and a.txt is unchanged.
    void resume_off_asks_data()
    {
        QTest::addColumn<QStringList>("answers");  // button texts, or "reject"
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QByteArray>("on_disk");
        QTest::newRow("cancel keeps the window open")
            << QStringList{"Cancel"} << false << QByteArray("line one");
        QTest::newRow("yes saves to the file")
            << QStringList{"Yes", "No"} << true << QByteArray("line one edited");
        QTest::newRow("save as cancelled keeps the window open")
            << QStringList{"No", "Yes", "reject"} << false << QByteArray("line one");
    }
    void resume_off_asks()
    {
        QFETCH(QStringList, answers);
        QFETCH(bool, closes);
        QFETCH(QByteArray, on_disk);
        write_all(at("a.txt"), "line one");
        write_record(false, "[]", "[]");
        auto window = std::make_unique<SimpleEditor>();
        window->open_file(at("a.txt"));
        type(window->current_editor(), " edited");
        window->new_file();
        type(window->current_editor(), "draft");

        ModalScript script;
        for (const QString &answer : answers)
            script.add(answer == "reject" ? ModalAnswerer::reject() : ModalAnswerer::click(answer));
        QCOMPARE(window->close(), closes);
        // Every scripted answer was used. The first dialog always asks about unsaved changes, and
        // both tabs remain in the window in every row.
        QCOMPARE(script.answered(), answers.size());
        QCOMPARE(script.seen().at(0).title, QStringLiteral("Unsaved"));
        QCOMPARE(script.seen().at(0).text, QStringLiteral("Save changes before closing?"));
        QCOMPARE(read_all(at("a.txt")), on_disk);
        QCOMPARE(probe(window).tabs()->count(), 2);
    }

    // "No" drops the text for good: its snapshot goes, and a later start
    // with resume on again brings nothing back.
    void resume_off_no_drops_the_text()
    {
        write_all(at("a.txt"), "line one");
        write_record(false, "[]", "[]");
        auto window = std::make_unique<SimpleEditor>();
        window->open_file(at("a.txt"));
        CodeEditor *opened = window->current_editor();
        type(opened, " edited");
        window->new_file();
        CodeEditor *untitled = window->current_editor();
        type(untitled, "draft");
        // Both snapshots are written now, so the test can show that they exist before "No" removes
        // them.
        probe(window).flush_snapshots();
        const QString shadow = probe(window).document(opened)->shadow_path();
        const QString temp = probe(window).temp_path(untitled);
        QCOMPARE(read_all(shadow), QByteArray("line one edited"));
        QCOMPARE(read_all(temp), QByteArray("draft"));

        ModalScript script;
        script.add(ModalAnswerer::click(QStringLiteral("No")));
        script.add(ModalAnswerer::click(QStringLiteral("No")));
        // Two "No" answers are scripted, one per unsaved tab. Close succeeds, both snapshot files
        // go, the record lists nothing, and a.txt on disk keeps its old text.
        QVERIFY(window->close());
        QCOMPARE(script.answered(), 2);
        QCOMPARE(load_config()["open_files"], json::array());
        QCOMPARE(load_config()["shadow_files"], json::array());
        QVERIFY(!QFileInfo::exists(shadow));
        QVERIFY(!QFileInfo::exists(temp));
        QCOMPARE(read_all(at("a.txt")), QByteArray("line one"));
        window.reset();

        // Switching resume on in the stored record and starting again opens no tab. So the deleted
        // temp snapshot is not found by name either.
        json config = load_config();
        config["resume_on_launch"] = true;
        QVERIFY(save_config(config));
        auto next = start();
        QCOMPARE(titles(*next), QStringList());
    }

    // With resume on, "No" for a document whose latest text no snapshot
    // holds drops the older snapshot too, and the record with it.
    void resume_on_no_drops_an_older_snapshot()
    {
        // Root is not bound by permission bits, so the failed writes this test needs could not
        // happen.
        if (running_as_root())
            QSKIP("needs a user whom folder permissions bind");
        write_all(at("a.txt"), "line one");
        write_record(true, "[]", "[]");
        auto window = std::make_unique<SimpleEditor>();
        window->open_file(at("a.txt"));
        CodeEditor *opened = window->current_editor();
        type(opened, " edited");
        probe(window).flush_snapshots();
        const QString shadow = probe(window).document(opened)->shadow_path();
        QCOMPARE(read_all(shadow), QByteArray("line one edited"));
        QVERIFY(load_config()["shadow_files"].size() == 1);
        // Later writes fail: neither the folder nor the file takes them.
        QVERIFY(QFile::setPermissions(shadow, QFileDevice::ReadOwner));
        QVERIFY(QFile::setPermissions(TEMP_DIR, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        type(opened, " more");
        probe(window).flush_snapshots();
        QVERIFY(!probe(window).document(opened)->text_is_safe());
        QCOMPARE(read_all(shadow), QByteArray("line one edited"));
        // Write access to the folder is restored before close, since deleting the stale snapshot
        // needs it.
        QVERIFY(QFile::setPermissions(TEMP_DIR, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                    | QFileDevice::ExeOwner));

        // One "No" must delete the older snapshot and clear shadow_files. On restart a.txt opens
        // only from its path in open_files, with the text on disk.
        ModalScript script;
        script.add(ModalAnswerer::click(QStringLiteral("No")));
        QVERIFY(window->close());
        QCOMPARE(script.answered(), 1);
        QVERIFY(!QFileInfo::exists(shadow));
        QCOMPARE(load_config()["shadow_files"], json::array());
        window.reset();
        auto next = start();
        QCOMPARE(texts(*next), QStringList({"line one"}));
    }
};

// QTEST_MAIN creates the application object and runs every private slot. The moc include is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestSession)
#include "tst_session.moc"
