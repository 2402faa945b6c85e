// Reading text files strictly, encoding them back, and writing atomically.
#include <QtTest>

#include "settings/text_io.h"
#include "support/test_home.h"

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

// Owner read and write only. Tests pass it as the mode for newly created files and compare results
// against it through mode_of.
constexpr QFileDevice::Permissions OWNER_RW = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// The nine owner, group and other bits. Qt's Permissions also carry ReadUser/WriteUser/ExeUser
// bits, which depend on who runs the test, so masking them out keeps mode comparisons the same for
// every user.
constexpr QFileDevice::Permissions MODE_BITS =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
    | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
    | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

QFileDevice::Permissions mode_of(const QString &path)
{
    // Keeps only MODE_BITS. A file created at owner read-write therefore compares equal to
    // OWNER_RW whatever the current-user bits say.
    return QFile::permissions(path) & MODE_BITS;
}

#ifdef Q_OS_UNIX
// Makes writes beyond `bytes` fail the way a full disk does, until destroyed.
class FileSizeLimit {
public:
    // Ignores SIGXFSZ before lowering the limit. A write past the limit then fails with EFBIG
    // ("File too large") instead of killing the test process. Only the soft limit rlim_cur
    // changes, and the hard limit stays, so the destructor can raise it again.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved_;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    // Restores the saved limit first, then the previous SIGXFSZ handler. Callers scope the object
    // in braces so normal writes work again before their checks run.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    // The limits in force before construction, put back by the destructor.
    struct rlimit saved_;
    // The SIGXFSZ disposition replaced in the constructor.
    void (*previous_)(int);
};
#endif

}  // namespace

// Each test function, and each data row, gets a fresh TestHome through init and cleanup, so files
// from one case never reach the next.
class TestTextIo : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;

private slots:
    void init() { home = std::make_unique<TestHome>(); }
    void cleanup() { home.reset(); }

    // A row uses exactly one outcome: text when error is empty, error otherwise. Error offsets are
    // zero-based byte positions of the first byte of the bad sequence.
    void read_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");   // expected on success
        QTest::addColumn<QString>("error");  // expected on failure

        QTest::newRow("empty") << QByteArray() << QString("") << QString();
        // Every line ending becomes a single LF, and trailing breaks are kept.
        QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << QString("a\nb\n") << QString();
        QTest::newRow("cr") << QByteArray("a\rb\r") << QString("a\nb\n") << QString();
        // Traced: "4\r\r\n" gives a break for the lone CR and another for the CR LF, so the text
        // ends "4\n\n".
        QTest::newRow("mixed, cr cr lf")
            << QByteArray("1\n2\r\n3\r4\r\r\n") << QString("1\n2\n3\n4\n\n") << QString();
        // The length 3 is given explicitly because the literal would stop at the NUL. The NUL byte
        // is decoded as a character, not rejected.
        QTest::newRow("nul byte") << QByteArray("a\0b", 3) << QString::fromUtf8("a\0b", 3)
                                  << QString();
        // Two-, three- and four-byte sequences, the last becoming a surrogate pair in QString.
        QTest::newRow("multi-byte") << QByteArray("caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80")
                                    << QStringLiteral("caf\u00e9 \u4e2d \U0001F600") << QString();
        // The UTF-8 byte-order mark is not stripped; it decodes to U+FEFF at the start of the
        // text.
        QTest::newRow("byte-order mark kept")
            << QByteArray("\xEF\xBB\xBFx\r\n") << QStringLiteral("\uFEFFx\n") << QString();
        // The literal is split so that 'd', 'e' and 'f' are not read as further hex digits of
        // \xff. "abc" takes bytes 0 to 2, so the bad byte is at 3.
        QTest::newRow("invalid byte") << QByteArray("abc\xff"
                                                    "def")
                                      << QString() << QString("invalid UTF-8 at byte 3");
        // Bytes 0 to 100000 are 'a', so the lead byte \xc3 sits at 100001. The 0x28 after it is no
        // continuation byte, and the reported position is that of the lead byte.
        QTest::newRow("invalid deep in the file")
            << QByteArray(100001, 'a') + "\xc3\x28" << QString()
            << QString("invalid UTF-8 at byte 100001");
        // A three-byte sequence missing its last byte. "ok" takes bytes 0 and 1.
        QTest::newRow("cut off at the end")
            << QByteArray("ok\xe4\xb8") << QString() << QString("invalid UTF-8 at byte 2");
        // An overlong two-byte form of '/', rejected at its first byte.
        QTest::newRow("overlong slash")
            << QByteArray("\xc0\xaf") << QString() << QString("invalid UTF-8 at byte 0");
        // The UTF-8 form of the surrogate U+D800 is refused.
        QTest::newRow("encoded surrogate")
            << QByteArray("x\xed\xa0\x80") << QString() << QString("invalid UTF-8 at byte 1");
        // F4 90 starts a code point beyond U+10FFFF.
        QTest::newRow("above U+10FFFF")
            << QByteArray("xy\xf4\x90\x80\x80") << QString() << QString("invalid UTF-8 at byte 2");
        // A Latin-1 é is a lone 0xE9; there is no fallback to another encoding.
        QTest::newRow("latin-1 text")
            << QByteArray("caf\xe9!") << QString() << QString("invalid UTF-8 at byte 3");
    }

    void read()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(QString, error);
        const QString path = home->file("f.txt");
        write_all(path, bytes);
        const TextReadResult result = read_text_file(path);
        QCOMPARE(result.error, error);
        // ok must agree with the error column. On failure the text must also be empty, because the
        // null text column compares equal to an empty string.
        QCOMPARE(result.ok, error.isEmpty());
        QCOMPARE(result.text, text);
    }

    // The expected messages are the system's error texts for each case, passed through unchanged.
    void read_failures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error");
        QTest::newRow("missing") << "missing"
                                 << "No such file or directory";
        QTest::newRow("folder") << "folder"
                                << "Is a directory";
        QTest::newRow("no permission") << "locked"
                                       << "Permission denied";
    }

    void read_failures()
    {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        const QString path = home->file("target");
        if (kind == "folder") {
            // The target path is a folder, not a file.
            QVERIFY(QDir().mkpath(path));
        } else if (kind == "locked") {
            write_all(path, "secret");
            // Write-only for the owner. If the file still opens for reading, as with administrator
            // rights, the case cannot be produced and is skipped.
            QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
            if (QFile(path).open(QIODevice::ReadOnly))
                QSKIP("running with rights that read any file");
        }
        const TextReadResult result = read_text_file(path);
        QVERIFY(!result.ok);
        QCOMPARE(result.error, error);
        // A failed read hands back no partial text.
        QVERIFY(result.text.isEmpty());
    }

    // Only the CR LF form is listed. The LF form is derived from it in the test.
    void line_endings_encoded_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("crlf");
        // No break is added to text that has none, and empty text gives empty bytes.
        QTest::newRow("empty") << QString() << QByteArray();
        QTest::newRow("no line break") << QString("abc") << QByteArray("abc");
        QTest::newRow("lines") << QString("a\nb\n") << QByteArray("a\r\nb\r\n");
        QTest::newRow("blank lines at both ends")
            << QString("\n\nx\n\n") << QByteArray("\r\n\r\nx\r\n\r\n");
        // Non-ASCII text comes out as UTF-8; only the line breaks change.
        QTest::newRow("non-ascii")
            << QStringLiteral("\u00e9\n\U0001F600") << QByteArray("\xc3\xa9\r\n\xf0\x9f\x98\x80");
    }

    void line_endings_encoded()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, crlf);
        QCOMPARE(to_bytes_with_line_ending(text, "\r\n"), crlf);
        // For example "a\r\nb\r\n" becomes "a\nb\n".
        QByteArray lf = crlf;
        lf.replace("\r\n", "\n");
        QCOMPARE(to_bytes_with_line_ending(text, "\n"), lf);
#ifdef Q_OS_WIN
        QCOMPARE(to_native_bytes(text), crlf);
#else
        QCOMPARE(to_native_bytes(text), lf);
#endif
    }

    void write_sets_permissions_only_on_new_files()
    {
        const QString fresh = home->file("fresh.txt");
        QString error;
        // write_text_file converts line breaks to the native form, as the read-back comparison
        // shows.
        QVERIFY(write_text_file(fresh, "one\ntwo", &error, OWNER_RW));
        QCOMPARE(read_all(fresh), to_native_bytes("one\ntwo"));
        QCOMPARE(mode_of(fresh), OWNER_RW);

        const QString existing = home->file("existing.txt");
        write_all(existing, "old");
        // Owner read-write plus group read, a mode that differs from the one passed to the next
        // call.
        const auto shared = OWNER_RW | QFileDevice::ReadGroup;
        QVERIFY(QFile::setPermissions(existing, shared));
        // The OWNER_RW passed here is ignored for a file that already exists; it keeps the mode it
        // had.
        QVERIFY(write_file_atomic(existing, "new", &error, OWNER_RW));
        QCOMPARE(read_all(existing), QByteArray("new"));
        QCOMPARE(mode_of(existing), shared);
        // A successful write leaves the error string empty.
        QVERIFY(error.isEmpty());
    }

    void write_through_a_symlink_keeps_the_link()
    {
#ifdef Q_OS_UNIX
        const QString real = home->file("real.txt");
        const QString link = home->file("link.txt");
        write_all(real, "old");
        QVERIFY(QFile::link(real, link));
        // Writing through the link replaces the contents of the file it points to. A rename onto
        // the link's own path would instead turn it into a plain file.
        QVERIFY(write_file_atomic(link, "new"));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(read_all(real), QByteArray("new"));
#else
        QSKIP("symbolic links are a Unix matter here");
#endif
    }

    // Each kind of failure must end with ok false, a message, and no stray file in the folder.
    void failed_writes_leave_the_target_alone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder at the target") << "folder";
        QTest::newRow("missing folder") << "missing";
        QTest::newRow("disk full midway") << "full";
        QTest::newRow("read-only folder and file") << "readonly";
    }

    void failed_writes_leave_the_target_alone()
    {
        QFETCH(QString, kind);
        const QString dir = home->file("d");
        QVERIFY(QDir().mkpath(dir));
        QString target = dir + "/target.txt";
        const QByteArray old("the old text\n");
        // 200000 bytes, far beyond the 4096-byte limit of the "full" case, so that write fails
        // partway.
        const QByteArray big(200000, 'x');
        // Starts true, so a case that never sets it fails the final check.
        bool ok = true;
        QString error;
        if (kind == "folder") {
            // The folder standing at the target path must survive, contents included.
            QVERIFY(QDir().mkpath(target + "/kept"));
            ok = write_file_atomic(target, big, &error);
            QVERIFY(QFileInfo(target + "/kept").isDir());
            QCOMPARE(error, QString("Is a directory"));
        } else if (kind == "missing") {
            // The missing parent folder must not be created as a side effect.
            ok = write_file_atomic(dir + "/nowhere/target.txt", big, &error);
            QVERIFY(!QFileInfo::exists(dir + "/nowhere"));
            QCOMPARE(error, QString("No such file or directory"));
        } else if (kind == "full") {
#ifdef Q_OS_UNIX
            write_all(target, old);
            {
                // The limit ends with this block, so the read-back below is not affected by it.
                FileSizeLimit limit(4096);
                ok = write_file_atomic(target, big, &error);
            }
            // The failure surfaces as EFBIG, and the old contents stay in place.
            QCOMPARE(error, QString("File too large"));
            QCOMPARE(read_all(target), old);
#else
            QSKIP("needs a file size limit");
#endif
        } else if (kind == "readonly") {
            if (running_as_root())
                QSKIP("running with rights that write anywhere");
            write_all(target, old);
            // A read-only file in a folder that can be listed but not written: neither a new
            // temporary file nor an in-place rewrite is allowed.
            QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner));
            QVERIFY(QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            ok = write_file_atomic(target, big, &error);
            // Creating a new file in that folder must fail as well.
            const bool created = write_file_atomic(dir + "/new.txt", big);
            // Write access returns before any check, because a failing QVERIFY leaves the test at
            // once and the folder must still be removable at cleanup.
            QFile::setPermissions(dir, OWNER_RW | QFileDevice::ExeOwner);
            QVERIFY(!created);
            QCOMPARE(read_all(target), old);
        }
        QVERIFY(!ok);
        QVERIFY(!error.isEmpty());
        // No temporary file is left behind.
        const QStringList left = QDir(dir).entryList(QDir::Files | QDir::Hidden);
        // Hidden files are listed too, so a temporary name starting with a dot is also caught. In
        // the folder and missing cases the list is empty, since target.txt is then a directory or
        // absent.
        QVERIFY2(left.isEmpty() || left == QStringList{"target.txt"}, qPrintable(left.join(' ')));
    }

    // The folder forbids new files but the file itself is writable, so saving must succeed by
    // rewriting the file in place.
    void read_only_folder_still_saves_a_writable_file()
    {
        if (running_as_root())
            QSKIP("running with rights that write anywhere");
        const QString dir = home->file("ro");
        const QString target = dir + "/note.txt";
        write_all(target, "old text");
        QVERIFY(QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QString error;
        const bool ok = write_file_atomic(target, "new text", &error);
        bool failed_write_ok = true;
#ifdef Q_OS_UNIX
        {
            // Rewriting in place must put the old bytes back when it fails.
            FileSizeLimit limit(4096);
            failed_write_ok = write_file_atomic(target, QByteArray(200000, 'x'));
        }
#endif
        // The folder is made writable again before the checks, for the same cleanup reason as in
        // the test above.
        QFile::setPermissions(dir, OWNER_RW | QFileDevice::ExeOwner);
        QVERIFY2(ok, qPrintable(error));
        QVERIFY(!failed_write_ok);
        // The 8-byte "new text" must survive the failed 200000-byte rewrite.
        QCOMPARE(read_all(target), QByteArray("new text"));
    }
};

// No application object is created; none of these tests needs an event loop.
QTEST_APPLESS_MAIN(TestTextIo)
#include "tst_text_io.moc"
