// The session recorder without a window: what a restart brings back beyond
// the text, snapshots that cannot be shown, and two copies of the program on
// one home folder.
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include <memory>

#include "documents/document.h"
#include "documents/document_manager.h"
#include "documents/session_recorder.h"
#include "documents/session_state.h"
#include "settings/settings_store.h"
#include "settings/state_paths.h"
#include "support/program_copy.h"
#include "support/scripted_questions.h"
#include "support/test_home.h"

namespace {

QStringList texts(const DocumentManager &documents)
{
    QStringList texts;
    for (const Document *document : documents.documents())
        texts << document->text();
    texts.sort();
    return texts;
}

}  // namespace

class TestSessionRecorder : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;

    QString at(const QString &name) const { return home->file(name); }

private slots:
    void init()
    {
        home = std::make_unique<TestHome>();
        json config = load_config();
        config["resume_on_launch"] = true;
        QVERIFY(save_config(config));
    }
    void cleanup() { home.reset(); }

    // A restart brings back a document as it was: the encoding chosen for
    // it (with or without unsaved text), its line endings.
    void chosen_encoding_survives_a_restart()
    {
        // "¤" in Windows-1252, "€" in ISO-8859-15.
        write_all(at("euro.txt"), "price: 5\xa4\r\n");
        write_all(at("clean.txt"), "\xa4\r\n");
        {
            ProgramCopy copy;
            Document *euro = copy.documents.open(at("euro.txt"));
            Document *clean = copy.documents.open(at("clean.txt"));
            QCOMPARE(euro->encoding().display_name(), QStringLiteral("Windows-1252"));
            const TextEncoding latin9 = TextEncoding::named("ISO-8859-15");
            QVERIFY(copy.documents.reopen_with_encoding(euro, latin9));
            QVERIFY(copy.documents.reopen_with_encoding(clean, latin9));
            type_into(euro, "0");
            QVERIFY(copy.close());
        }
        ProgramCopy next;
        next.session.restore();
        QCOMPARE(next.documents.count(), 2);
        Document *euro = next.documents.find_by_path(at("euro.txt"));
        Document *clean = next.documents.find_by_path(at("clean.txt"));
        QCOMPARE(euro->text(), QStringLiteral("price: 5\u20ac\n0"));
        QVERIFY(euro->is_modified());
        QCOMPARE(euro->encoding().display_name(), QStringLiteral("ISO-8859-15"));
        QCOMPARE(euro->line_ending(), LineEnding::CRLF);
        QCOMPARE(clean->text(), QStringLiteral("\u20ac\n"));
        QCOMPARE(clean->encoding().display_name(), QStringLiteral("ISO-8859-15"));
        QVERIFY(next.documents.save(euro, euro->path(), "Save Failed"));
        QCOMPARE(read_all(at("euro.txt")), QByteArray("price: 5\xa4\r\n0"));
    }

    // Another program changed the file while it had unsaved text here; the
    // change happened before the close, the snapshot was written after it.
    // After the restart, Save still asks.
    void outside_change_before_the_close_still_asks()
    {
        write_all(at("a.txt"), "original");
        {
            ProgramCopy copy;
            Document *document = copy.documents.open(at("a.txt"));
            type_into(document, " mine");
            document->flush_snapshot();
            write_all(at("a.txt"), "theirs");
            QFile old(at("a.txt"));
            QVERIFY(old.open(QIODevice::ReadWrite));
            QVERIFY(old.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                    QFileDevice::FileModificationTime));
            old.close();
            type_into(document, " more");
            document->flush_snapshot();
            QVERIFY(copy.close());
        }
        ProgramCopy next;
        next.session.restore();
        Document *document = next.documents.find_by_path(at("a.txt"));
        QCOMPARE(document->text(), QStringLiteral("original mine more"));
        next.questions.otherwise = false;
        QVERIFY(!next.documents.save(document, document->path(), "Save Failed"));
        QCOMPARE(next.questions.questions(),
                 QStringList{"File Changed: a.txt changed on disk since it was opened.\n"
                             "Overwrite it with this text?"});
        QCOMPARE(read_all(at("a.txt")), QByteArray("theirs"));
    }

    // A snapshot that could not be shown stays on disk and in the record,
    // and the next start offers it again.
    void snapshot_not_shown_stays_recorded()
    {
        const QString snapshot = TEMP_DIR + "/shadow_kept.txt";
        write_all(snapshot, QByteArray("bin\0ary unsaved", 15));
        write_all(at("a.txt"), "on disk");
        Settings settings = Settings::load();
        SessionLists lists;
        lists.shadow_files.append({at("a.txt"), snapshot});
        settings.set_session(lists);
        QVERIFY(settings.save());
        {
            ProgramCopy copy;
            copy.questions.otherwise = false;
            copy.session.restore();
            QCOMPARE(copy.documents.count(), 0);
            QCOMPARE(copy.questions.questions(),
                     QStringList{"Open File: a.txt looks like a binary file; open anyway?"});
            QVERIFY(copy.close());
        }
        QVERIFY(QFileInfo::exists(snapshot));
        QCOMPARE(Settings::load().shadow_files().size(), 1);
        ProgramCopy next;
        next.session.restore();
        QCOMPARE(next.questions.asked.size(), 1);
        QCOMPARE(texts(next.documents), QStringList{QString::fromLatin1("bin\0ary unsaved", 15)});
    }

    // Two copies on one home folder: the second leaves the first one's
    // documents alone, each keeps the other's record entries, and after both
    // close a start brings back the text of both.
    void two_copies_keep_each_others_text()
    {
        write_all(at("a.txt"), "a");
        write_all(at("b.txt"), "b");
        auto first = std::make_unique<ProgramCopy>();
        Document *a = first->documents.open(at("a.txt"));
        type_into(a, " by first");
        Document *untitled = first->documents.new_untitled();
        type_into(untitled, "draft by first");
        first->documents.flush_snapshots();

        auto second = std::make_unique<ProgramCopy>();
        second->session.restore();
        QCOMPARE(second->documents.count(), 0);
        Document *b = second->documents.open(at("b.txt"));
        type_into(b, " by second");
        second->documents.flush_snapshots();
        // The first keeps typing; the second closes in between.
        type_into(a, ", later");
        first->documents.flush_snapshots();
        QVERIFY(second->close());
        QCOMPARE(Settings::load().shadow_files().size(), 2);
        second.reset();
        QVERIFY(first->close());
        QCOMPARE(Settings::load().shadow_files().size(), 2);
        first.reset();

        ProgramCopy next;
        next.session.restore();
        QCOMPARE(texts(next.documents),
                 QStringList({"a by first, later", "b by second", "draft by first"}));
    }
};

QTEST_MAIN(TestSessionRecorder)
#include "tst_session_recorder.moc"
