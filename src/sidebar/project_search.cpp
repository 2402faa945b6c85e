// Project search: a folder walk shared by two engines, ripgrep run as a
// child process and a built-in one on worker threads, both reading files as
// the editor decodes them.
#include "sidebar/project_search.h"

#include "documents/text_encoding.h"
#include "settings/text_io.h"

#include <QByteArrayMatcher>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QThread>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>

namespace {

const QStringList VCS_NAMES = {QStringLiteral(".git"),   QStringLiteral(".hg"),
                               QStringLiteral(".svn"),   QStringLiteral(".bzr"),
                               QStringLiteral("_darcs"), QStringLiteral("CVS")};

// Lines longer than this are shown as a stretch around the match, so that a
// minified file does not put megabytes into every row.
constexpr int LONG_LINE = 400;
constexpr int CONTEXT_BEFORE = 100;

// Batches go to the GUI thread at most this often (the first one at once).
constexpr int FLUSH_MS = 40;
constexpr int FLUSH_SIZE = 500;

// Large files and tabs are checked, decoded and searched this many bytes or
// characters at a time (up to the next line break), so that a cancel or the
// cap takes effect within a millisecond or two, and a file's first results go
// out before its end.
constexpr int PIECE = 512 * 1024;

// Matches of a file that ripgrep reports go out this many at a time.
constexpr int RG_BATCH = 256;

// How often the ripgrep engine looks at the cancel flag while rg is silent.
constexpr int RG_POLL_MS = 5;

bool has_vcs_component(const QString &relative)
{
    const QStringList parts = relative.split(QLatin1Char('/'));
    return std::any_of(parts.begin(), parts.end(), is_version_control_name);
}

ProjectMatch make_match(const QString &path, const QString &relative, int line,
                        const QStringRef &line_text, int column, int length)
{
    ProjectMatch match;
    match.path = path;
    match.relative_path = relative;
    match.line = line;
    match.column = column;
    match.length = length;
    if (line_text.size() <= LONG_LINE) {
        match.line_text = line_text.toString();
        return match;
    }
    int from = std::max(0, column - CONTEXT_BEFORE);
    if (from > 0 && line_text.at(from).isLowSurrogate())
        --from;
    int to = std::min(line_text.size(), std::max(column + length, from + LONG_LINE));
    if (to < line_text.size() && to > 0 && line_text.at(to - 1).isHighSurrogate())
        ++to;
    match.line_text = line_text.mid(from, to - from).toString();
    match.text_offset = from;
    return match;
}

// A UTF-16 or UTF-32 byte-order mark, which text full of NUL bytes follows.
bool starts_with_wide_bom(const QByteArray &bytes)
{
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")
           || bytes.startsWith(QByteArray("\0\0\xFE\xFF", 4));
}

// Any byte-order mark the editor reads: UTF-8, UTF-16 or UTF-32.
bool starts_with_bom(const QByteArray &bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF") || starts_with_wide_bom(bytes);
}

bool has_nul(const QByteArray &bytes)
{
    return std::memchr(bytes.constData(), 0, size_t(bytes.size())) != nullptr;
}

// A CR that is not the first half of a CR LF.
bool has_lone_cr(const QByteArray &bytes)
{
    const char *p = bytes.constData();
    const char *const end = p + bytes.size();
    while ((p = static_cast<const char *>(std::memchr(p, '\r', size_t(end - p))))) {
        if (p + 1 == end || p[1] != '\n')
            return true;
        p += 2;
    }
    return false;
}

// first_invalid_utf8 finding none, with ASCII passed over 32 bytes at a time:
// most files hold nothing else, and most of them are looked at only for this.
bool is_valid_utf8(const char *data, qint64 size)
{
    qint64 i = 0;
    for (; i + 32 <= size; i += 32) {
        quint64 words[4];
        std::memcpy(words, data + i, sizeof words);
        if ((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ULL)
            break;
    }
    return first_invalid_utf8(data + i, size - i) < 0;
}

// Which engine searches a file when rg runs. rg takes the files it reads as
// the editor does, so that its lines are the editor's lines: UTF-8 with no
// byte-order mark whose lines end in LF or CR LF (rg counts LFs), and binary
// ones, which both engines leave out. The built-in engine takes the rest
// (other encodings, byte-order marks, CR line ends) with the editor's decoder.
enum class Owner : quint8 { RgText, RgBinary, BuiltIn };

Owner owner_of(const QByteArray &bytes)
{
    if (starts_with_bom(bytes))
        return Owner::BuiltIn;
    if (has_nul(bytes))
        return Owner::RgBinary;
    if (has_lone_cr(bytes) || !is_valid_utf8(bytes.constData(), bytes.size()))
        return Owner::BuiltIn;
    return Owner::RgText;
}

// Where a piece of a text that starts at `from` ends: after the line break
// that follows PIECE units (never between the CR and LF of one), or at the end.
template <typename Unit> int piece_end(const Unit *data, int size, int from)
{
    int i = from + std::min(PIECE, size - from);
    for (; i < size; ++i) {
        if (data[i] == '\n')
            return i + 1;
        if (data[i] == '\r')
            return i + 1 < size && data[i + 1] == '\n' ? i + 2 : i + 1;
    }
    return size;
}

// What the walk learns of a file without reading it. Its content is taken to
// be unchanged while all of this stays the same.
struct FileStamp {
    qint64 size = 0;
    qint64 modified_ns = 0;
    qint64 changed_ns = 0;  // status change: any write moves it too
    quint64 inode = 0;
    quint64 device = 0;
    bool operator==(const FileStamp &other) const
    {
        return size == other.size && modified_ns == other.modified_ns
               && changed_ns == other.changed_ns && inode == other.inode && device == other.device;
    }
};

// Remembered stamps younger than this may hide a change made within the
// file system's time resolution.
constexpr qint64 SETTLED_NS = 3'000'000'000;
// Beyond this many files the memory goes back to the system.
constexpr int MAX_REMEMBERED_FILES = 200000;

#ifdef Q_OS_UNIX
FileStamp stamp_of(const struct stat &info)
{
    constexpr qint64 NS = 1'000'000'000;
    FileStamp stamp;
    stamp.size = info.st_size;
    stamp.modified_ns = qint64(info.st_mtim.tv_sec) * NS + info.st_mtim.tv_nsec;
    stamp.changed_ns = qint64(info.st_ctim.tv_sec) * NS + info.st_ctim.tv_nsec;
    stamp.inode = info.st_ino;
    stamp.device = info.st_dev;
    return stamp;
}
#else
FileStamp stamp_of(const QFileInfo &info)
{
    FileStamp stamp;
    stamp.size = info.size();
    stamp.modified_ns = info.lastModified().toMSecsSinceEpoch() * 1'000'000;
    stamp.changed_ns = info.metadataChangeTime().toMSecsSinceEpoch() * 1'000'000;
    return stamp;
}
#endif

std::optional<FileStamp> stamp_of(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return stamp_of(info);
#else
    const QFileInfo info(path);
    return info.exists() ? std::optional<FileStamp>(stamp_of(info)) : std::nullopt;
#endif
}

enum class ReadStatus { Ok, TooLarge, Failed };

// Reads a whole file into `buffer`, whose storage is kept from one file to the
// next; `size` is what a look at the file just found. More than `limit` bytes
// is TooLarge: the file grew since.
ReadStatus read_file(const QString &path, qint64 size, qint64 limit, QByteArray &buffer,
                     QString &error)
{
#ifdef Q_OS_UNIX
    // Three system calls for a file whose size is known: the ripgrep engine
    // reads every file beside rg to tell which ones rg would misread.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = qt_error_string(errno);
        return ReadStatus::Failed;
    }
    // One byte more than expected tells a file that grew.
    buffer.resize(int(std::min(size, limit) + 1));
    qint64 done = 0;
    for (;;) {
        if (done == buffer.size()) {
            if (done > limit)
                break;
            buffer.resize(int(std::min(limit + 1, std::max<qint64>(done * 2, 64 * 1024))));
        }
        const ssize_t n = ::read(fd, buffer.data() + done, size_t(buffer.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = qt_error_string(errno);
            ::close(fd);
            return ReadStatus::Failed;
        }
        done += n;
        // A regular file reads short only at its end: one read of the size
        // found, and no more, says that nothing follows.
        if (n == 0 || (done == size && done < buffer.size()))
            break;
    }
    ::close(fd);
    buffer.resize(int(done));
#else
    Q_UNUSED(size)
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return ReadStatus::Failed;
    }
    buffer = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return ReadStatus::Failed;
    }
#endif
    return buffer.size() > limit ? ReadStatus::TooLarge : ReadStatus::Ok;
}

// Coordinator threads outlive the engine that started them. Those still
// running when the application ends are stopped and waited for then, before
// the toolkit's globals they use go away. Touched on the GUI thread only.
struct Coordinator {
    QThread *thread = nullptr;
    std::function<void()> stop;
};

std::vector<Coordinator> &coordinators()
{
    static std::vector<Coordinator> running;
    return running;
}

void end_coordinators()
{
    std::vector<Coordinator> running;
    running.swap(coordinators());
    for (const Coordinator &c : running)
        c.stop();
    for (const Coordinator &c : running) {
        c.thread->wait();
        delete c.thread;
    }
}

void add_coordinator(QThread *thread, std::function<void()> stop)
{
    static bool hooked = false;
    if (!hooked) {
        qAddPostRoutine(end_coordinators);
        hooked = true;
    }
    coordinators().push_back({thread, std::move(stop)});
    QObject::connect(thread, &QThread::finished, thread, [thread] {
        auto &running = coordinators();
        running.erase(std::remove_if(running.begin(), running.end(),
                                     [thread](const Coordinator &c) { return c.thread == thread; }),
                      running.end());
        thread->deleteLater();
    });
}

}  // namespace

bool is_version_control_name(const QString &name) { return VCS_NAMES.contains(name); }

FindStatus search_lines(const QString &text, const FindQuery &query,
                        const std::function<bool(int, int, int, int, int)> &on_match)
{
    if (query.is_empty() || !query.is_valid())
        return query.is_valid() ? FindStatus::NotFound : FindStatus::Invalid;
    const int n = text.size();
    if (n == 0)
        return FindStatus::NotFound;  // an empty file has no lines
    int line = 1;
    // The first line break not yet counted in `line`, kept so that many
    // matches on one long line do not each look for it again.
    int next_break = text.indexOf(QLatin1Char('\n'));
    auto line_of = [&](int pos) {
        while (next_break >= 0 && next_break < pos) {
            ++line;
            next_break = text.indexOf(QLatin1Char('\n'), next_break + 1);
        }
        return line;
    };
    auto line_start_of = [&](int pos) {
        return pos == 0 ? 0 : text.lastIndexOf(QLatin1Char('\n'), pos - 1) + 1;
    };
    auto line_end_of = [&](int pos) {
        const int end = text.indexOf(QLatin1Char('\n'), pos);
        return end < 0 ? n : end;
    };

    if (!query.options().regex) {
        if (query.needle().contains(QLatin1Char('\n')))
            return FindStatus::NotFound;
        // The line's bounds are kept while its matches come: a minified file
        // is one long line with many matches.
        int start = 0;
        int end = -1;
        for (int at = 0;;) {
            const FindHit hit = query.next_in_clean_text(text, at);
            if (!hit.found())
                return hit.status;
            if (hit.start > end) {
                start = line_start_of(hit.start);
                end = line_end_of(hit.start);
            }
            if (!on_match(line_of(hit.start), start, end, hit.start - start, hit.length))
                return FindStatus::Found;
            at = hit.start + hit.length;
        }
    }

    // Patterns run over the whole text to find the next line worth a look,
    // then over that line alone, so that ^, $ and lookarounds see its edges.
    // Anchors to the whole text cannot be found that way.
    static const QStringList whole_text_anchors = {QStringLiteral("\\A"), QStringLiteral("\\z"),
                                                   QStringLiteral("\\Z"), QStringLiteral("\\G")};
    const bool prefilter =
        std::none_of(whole_text_anchors.begin(), whole_text_anchors.end(),
                     [&](const QString &anchor) { return query.needle().contains(anchor); });
    for (int pos = 0; pos < n;) {
        int start = pos;
        if (prefilter) {
            const FindHit hit = query.next_in_clean_text(text, pos);
            if (!hit.found())
                return hit.status;
            start = line_start_of(std::min(hit.start, n));
            if (start == n && n > 0 && text.at(n - 1) == QLatin1Char('\n'))
                return FindStatus::NotFound;  // no line after a final line break
        }
        const int end = line_end_of(start);
        const QString line_text = text.mid(start, end - start);
        bool go_on = true;
        const FindStatus status = query.for_each(
            line_text, 0, line_text.size(), line_text.size(), [&](const FindHit &hit) {
                go_on = on_match(line_of(start), start, end, hit.start, hit.length);
                return go_on;
            });
        if (status == FindStatus::GaveUp || status == FindStatus::Invalid)
            return status;
        if (!go_on)
            return FindStatus::Found;
        pos = end + 1;
    }
    return FindStatus::NotFound;
}

// ---- one search -------------------------------------------------------------

// Where a search's signals go. The engine leaves it as it is destroyed, so a
// search still winding down posts nothing to freed memory; events already
// posted go with the engine.
struct ProjectSearch::Outlet {
    std::mutex mutex;
    ProjectSearch *engine = nullptr;
};

// The files found to be rg's, kept from one search to the next, so that the
// ripgrep engine's walk reads again only those that changed since (and those
// it searches itself).
struct ProjectSearch::Remembered {
    std::mutex mutex;
    QHash<QString, std::pair<FileStamp, Owner>> files;

    std::optional<Owner> owner(const QString &path, const FileStamp &stamp)
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto known = files.constFind(path);
        if (known == files.cend() || !(known->first == stamp))
            return std::nullopt;
        return known->second;
    }

    void remember(const QString &path, const FileStamp &stamp, Owner owner)
    {
        // A file written just now may change again within the time stamps'
        // resolution without them showing it.
        const qint64 now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
        const bool settled = std::max(stamp.modified_ns, stamp.changed_ns) < now - SETTLED_NS;
        std::lock_guard<std::mutex> lock(mutex);
        if (owner == Owner::BuiltIn || !settled) {
            files.remove(path);
            return;
        }
        if (files.size() >= MAX_REMEMBERED_FILES && !files.contains(path))
            files.clear();
        files.insert(path, {stamp, owner});
    }
};

// Everything one search uses, shared by its threads: they hold it until they
// end, whether or not the engine is still there.
struct ProjectSearch::Run {
    std::shared_ptr<Outlet> outlet;
    std::shared_ptr<Remembered> remembered;
    quint64 generation = 0;
    ProjectSearchRequest request;
    QString root;  // cleaned, absolute
    QSet<QString> tab_paths;
    int cap = MATCH_CAP;
    QString rg;

    bool rg_spoke = false;  // rg printed at least one message
    std::atomic_bool cancel{false};
    std::atomic_bool capped{false};
    std::atomic_int matches{0};
    std::atomic_int files{0};
    std::atomic_int binary{0};
    std::atomic_int too_large{0};

    std::mutex mutex;
    bool closed = false;  // `finished` is posted: nothing more goes out
    int delivered = 0;
    QVector<ProjectMatch> pending;
    QStringList unreadable;
    QStringList gave_up;
    QElapsedTimer since_flush;
    QElapsedTimer since_progress;
    bool flushed_once = false;

    // Which engine takes each file when rg runs. The first to look at a file
    // (the walk beside rg, or rg's report of a match) decides for both.
    std::mutex owners_mutex;
    QHash<QString, Owner> owners;

    bool stopping() const { return cancel.load(std::memory_order_relaxed); }
    // Stopped by cancel(), not by the cap: the summary need not wait for the
    // threads to end.
    bool cancelled() const { return stopping() && !capped.load(); }

    QString relative(const QString &path) const
    {
        return path.mid(root.size() + (root.endsWith(QLatin1Char('/')) ? 0 : 1));
    }

    QString absolute(const QString &relative_path) const
    {
        return root.endsWith(QLatin1Char('/')) ? root + relative_path
                                               : root + QLatin1Char('/') + relative_path;
    }

    // Called with `mutex` held, so that nothing posted overtakes `finished`.
    template <typename Deliver> void post_locked(Deliver deliver)
    {
        std::lock_guard<std::mutex> lock(outlet->mutex);
        if (ProjectSearch *engine = outlet->engine)
            QMetaObject::invokeMethod(
                engine, [engine, deliver] { deliver(engine); }, Qt::QueuedConnection);
    }

    void note_unreadable(const QString &relative_path, const QString &reason)
    {
        const QString note = QStringLiteral("%1: %2").arg(relative_path, reason);
        std::lock_guard<std::mutex> lock(mutex);
        // rg and the walk may both report the same folder.
        if (!unreadable.contains(note))
            unreadable << note;
    }

    void note_gave_up(const QString &relative_path)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!gave_up.contains(relative_path))
            gave_up << relative_path;
    }

    // Takes matches; false once the cap is reached.
    bool add(QVector<ProjectMatch> &found)
    {
        if (found.isEmpty())
            return !capped;
        const int before = matches.fetch_add(found.size());
        if (before >= cap) {
            capped = true;
            cancel = true;
            return false;
        }
        if (before + found.size() >= cap) {
            found.resize(cap - before);
            capped = true;
            cancel = true;
        }
        std::lock_guard<std::mutex> lock(mutex);
        if (closed)
            return false;
        delivered += found.size();
        pending += found;
        if (!flushed_once || pending.size() >= FLUSH_SIZE || since_flush.elapsed() >= FLUSH_MS)
            flush_locked();
        return !capped;
    }

    void flush_locked()
    {
        flushed_once = true;
        since_flush.restart();
        if (pending.isEmpty())
            return;
        QVector<ProjectMatch> batch;
        batch.swap(pending);
        const quint64 gen = generation;
        post_locked([gen, batch](ProjectSearch *engine) { engine->deliver_matches(gen, batch); });
    }

    // Progress, and matches found before a long stretch without any, go out
    // on time; a busy lock means another thread is doing it.
    void post_if_due()
    {
        std::unique_lock<std::mutex> lock(mutex, std::try_to_lock);
        if (!lock.owns_lock() || closed)
            return;
        if (!pending.isEmpty() && since_flush.elapsed() >= FLUSH_MS)
            flush_locked();
        if (since_progress.elapsed() >= FLUSH_MS) {
            since_progress.restart();
            post_progress_locked();
        }
    }

    void count_file()
    {
        files.fetch_add(1, std::memory_order_relaxed);
        post_if_due();
    }

    void post_progress_locked()
    {
        const quint64 gen = generation;
        const int count = files.load();
        post_locked([gen, count](ProjectSearch *engine) { engine->deliver_progress(gen, count); });
    }

    // Matches of `text`, whose first line is `first_line` of the file.
    QVector<ProjectMatch> matches_in_text(const FindQuery &query, const QString &path,
                                          const QString &rel, const QString &text, int first_line,
                                          FindStatus *status = nullptr)
    {
        QVector<ProjectMatch> found;
        int last_line = 0;
        const FindStatus result =
            search_lines(text, query, [&](int line, int start, int end, int column, int length) {
                const bool first_on_line = line != last_line;
                last_line = line;
                if (length == 0 && !first_on_line)
                    return true;
                found.append(make_match(path, rel, first_line + line - 1,
                                        QStringRef(&text, start, end - start), column, length));
                // Far past the cap there is no point in collecting more.
                return !stopping() && found.size() <= cap;
            });
        if (result == FindStatus::GaveUp)
            note_gave_up(rel);
        if (status)
            *status = result;
        return found;
    }

    // Searches a text that `next` hands over a piece of whole lines at a time
    // (false at the end), so that a cancel and the cap are seen within a
    // large file and its first matches go out early.
    void search_pieces(const FindQuery &query, const QString &path,
                       const std::function<bool(QString &piece)> &next)
    {
        const QString rel = relative(path);
        int line = 1;
        QString piece;
        QString following;
        if (!next(piece))
            return;
        while (!stopping()) {
            FindStatus status = FindStatus::NotFound;
            QVector<ProjectMatch> found = matches_in_text(query, path, rel, piece, line, &status);
            if (!add(found) || status == FindStatus::GaveUp || !next(following))
                return;
            // Counted only when another piece follows: most files are one.
            line += piece.count(QLatin1Char('\n'));
            piece.swap(following);
        }
    }

    void search_text(const FindQuery &query, const QString &path, const QString &text)
    {
        const auto *const units = reinterpret_cast<const ushort *>(text.constData());
        int from = 0;
        search_pieces(query, path, [&](QString &piece) {
            if (from >= text.size())
                return false;
            const int to = piece_end(units, text.size(), from);
            piece = from == 0 && to == text.size() ? text : text.mid(from, to - from);
            from = to;
            return true;
        });
    }

    // Whether the bytes are UTF-8 throughout, looked at a piece at a time;
    // nothing once cancelled meanwhile.
    std::optional<bool> is_utf8(const QByteArray &bytes) const
    {
        const char *const data = bytes.constData();
        for (int from = 0; from < bytes.size();) {
            if (stopping())
                return std::nullopt;
            const int to = piece_end(data, bytes.size(), from);
            if (!is_valid_utf8(data + from, to - from))
                return false;
            from = to;
        }
        return true;
    }

    // A file's bytes, searched as the editor shows them.
    void search_bytes(const FindQuery &query, const QString &path, const QByteArray &bytes,
                      const QByteArrayMatcher *bytes_needed)
    {
        if (has_nul(bytes)) {
            // UTF-16 and UTF-32 text is full of NUL bytes; anything else
            // holding one is binary.
            if (starts_with_wide_bom(bytes)) {
                const DecodedText decoded = decode_detected(bytes);
                if (decoded.encoding.is_wide()) {
                    search_text(query, path, decoded.text);
                    return;
                }
            }
            binary.fetch_add(1);
            return;
        }
        std::optional<bool> utf8;
        if (bytes_needed && bytes_needed->indexIn(bytes) < 0) {
            // Case-sensitive plain text is looked for in the bytes first:
            // in a UTF-8 file that does not hold them it cannot be found.
            utf8 = is_utf8(bytes);
            if (!utf8 || *utf8)
                return;
        }
        if (!utf8)
            utf8 = is_utf8(bytes);
        if (!utf8)
            return;
        if (!*utf8) {
            search_text(query, path, decode_detected(bytes).text);
            return;
        }
        // What the editor's decoder does with valid UTF-8, a piece at a
        // time: each piece ends after a line break, which no UTF-8 sequence
        // holds.
        const char *const data = bytes.constData();
        int from = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
        search_pieces(query, path, [&](QString &piece) {
            if (from >= bytes.size())
                return false;
            const int to = piece_end(data, bytes.size(), from);
            piece = decode_valid_utf8(data + from, to - from);
            from = to;
            return true;
        });
    }

    // Reads and searches one file of the size the walk found; `buffer` is
    // the thread's own.
    void search_file(const FindQuery &query, const QString &path, qint64 size,
                     const QByteArrayMatcher *bytes_needed, QByteArray &buffer)
    {
        QString error;
        switch (read_file(path, size, MAX_FILE_SIZE, buffer, error)) {
        case ReadStatus::Failed:
            note_unreadable(relative(path), error);
            return;
        case ReadStatus::TooLarge:
            too_large.fetch_add(1);
            return;
        case ReadStatus::Ok:
            break;
        }
        count_file();
        search_bytes(query, path, buffer, bytes_needed);
    }

    void search_open_tabs()
    {
        for (auto it = request.open_texts.cbegin(); it != request.open_texts.cend(); ++it) {
            if (stopping())
                return;
            const QString path = QDir::cleanPath(QFileInfo(it.key()).absoluteFilePath());
            if (!tab_paths.contains(path))
                continue;
            count_file();
            search_text(request.query, path, with_whole_surrogate_pairs(it.value()));
        }
    }

    // The engine that searches a file when rg runs: `owner`, unless another
    // thread decided first.
    Owner decide(const QString &path, Owner owner)
    {
        std::lock_guard<std::mutex> lock(owners_mutex);
        const auto known = owners.constFind(path);
        if (known != owners.cend())
            return *known;
        owners.insert(path, owner);
        return owner;
    }

    std::optional<Owner> known_owner(const QString &path)
    {
        std::lock_guard<std::mutex> lock(owners_mutex);
        const auto known = owners.constFind(path);
        return known != owners.cend() ? std::optional<Owner>(*known) : std::nullopt;
    }

    // Every regular file below the root that is not a link, not under a
    // version-control folder and not an open tab; folders it cannot list
    // are noted.
    void walk(const std::function<void(const QString &path, const FileStamp &stamp)> &on_file)
    {
        auto accept_file = [&](const QString &path, const FileStamp &stamp) {
            if (tab_paths.contains(path))
                return;
            if (stamp.size > MAX_FILE_SIZE)
                too_large.fetch_add(1);
            else
                on_file(path, stamp);
        };
#ifdef Q_OS_UNIX
        // readdir's entry types spare a stat for all but regular files; this
        // walk runs beside rg, so its cost comes off rg's share of the cores.
        std::vector<QByteArray> folders = {QFile::encodeName(root)};
        while (!folders.empty() && !stopping()) {
            const QByteArray folder = std::move(folders.back());
            folders.pop_back();
            DIR *dir = opendir(folder.constData());
            if (!dir) {
                if (errno != ENOENT)
                    note_unreadable(relative(QFile::decodeName(folder)),
                                    QString::fromLocal8Bit(std::strerror(errno)));
                continue;
            }
            const int fd = dirfd(dir);
            const QByteArray prefix = folder.endsWith('/') ? folder : folder + '/';
            while (const dirent *entry = readdir(dir)) {
                if (stopping())
                    break;
                const char *name = entry->d_name;
                if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0
                    || is_version_control_name(QString::fromLatin1(name)))
                    continue;
                unsigned char type = entry->d_type;
                struct stat info;
                bool have_info = false;
                if (type == DT_UNKNOWN || type == DT_REG) {
                    // A file deleted since the listing is simply gone.
                    if (fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                        continue;
                    have_info = true;
                    type = S_ISDIR(info.st_mode)   ? DT_DIR
                           : S_ISREG(info.st_mode) ? DT_REG
                                                   : DT_UNKNOWN;
                }
                if (type == DT_DIR)
                    folders.push_back(prefix + name);
                else if (type == DT_REG && have_info)
                    accept_file(QFile::decodeName(prefix + name), stamp_of(info));
            }
            closedir(dir);
        }
#else
        QStringList folders = {root};
        while (!folders.isEmpty() && !stopping()) {
            const QString folder = folders.takeLast();
            const QFileInfo folder_info(folder);
            if (!folder_info.isReadable() || !folder_info.isExecutable()) {
                note_unreadable(relative(folder),
                                QCoreApplication::translate("ProjectSearch", "Permission denied"));
                continue;
            }
            QDirIterator it(folder,
                            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
            while (it.hasNext() && !stopping()) {
                it.next();
                const QFileInfo info = it.fileInfo();
                if (info.isSymLink() || is_version_control_name(info.fileName()))
                    continue;
                if (info.isDir())
                    folders << info.filePath();
                else if (info.isFile())
                    accept_file(info.filePath(), stamp_of(info));
            }
        }
#endif
    }

    // A file rg reports matches in, between its "begin" and "end".
    struct RgFile {
        enum Kind { Skipped, Text, MaybeBinary } kind = Skipped;
        QString path;
        QString rel;
        QVector<ProjectMatch> held;
    };

    void go();
    void run_builtin();
    void walk_beside_ripgrep();
    bool run_ripgrep();
    void parse_rg_line(const QByteArray &json, RgFile &file);
    void finish(const QString &backend, const QString &error = QString());
};

void ProjectSearch::Run::go()
{
    if (!request.query.is_valid() || request.query.is_empty() || root.isEmpty()) {
        QString error;
        if (root.isEmpty())
            error = QCoreApplication::translate("ProjectSearch", "No such folder: %1")
                        .arg(request.root);
        else if (!request.query.is_valid())
            error = request.query.error_text();
        finish(QString(), error);
        return;
    }
    search_open_tabs();
    if (stopping()) {
        finish(rg.isEmpty() ? QStringLiteral("built-in") : QStringLiteral("ripgrep"));
        return;
    }
    if (!rg.isEmpty() && run_ripgrep()) {
        finish(QStringLiteral("ripgrep"));
        return;
    }
    run_builtin();
    finish(QStringLiteral("built-in"));
}

void ProjectSearch::Run::run_builtin()
{
    std::mutex queue_mutex;
    std::condition_variable queue_ready;
    std::deque<std::pair<QString, qint64>> queue;  // path, size
    bool walk_done = false;

    std::unique_ptr<QByteArrayMatcher> bytes_needed;
    const FindOptions options = request.query.options();
    if (!options.regex && options.case_sensitive)
        bytes_needed = std::make_unique<QByteArrayMatcher>(request.query.needle().toUtf8());

    auto worker = [&] {
        // Copies of a query share one compiled pattern, which is reentrant,
        // not thread-safe: each worker compiles its own.
        const FindQuery query(request.query.needle(), request.query.options());
        QByteArray buffer;
        for (;;) {
            std::pair<QString, qint64> file;
            {
                std::unique_lock<std::mutex> lock(queue_mutex);
                queue_ready.wait(lock, [&] { return !queue.empty() || walk_done || stopping(); });
                if (stopping() || queue.empty())
                    return;
                file = std::move(queue.front());
                queue.pop_front();
            }
            search_file(query, file.first, file.second, bytes_needed.get(), buffer);
        }
    };
    const int count = std::max(1, QThread::idealThreadCount());
    std::vector<std::unique_ptr<QThread>> workers;
    for (int i = 0; i < count; ++i) {
        workers.emplace_back(QThread::create(worker));
        workers.back()->start();
    }
    // After an rg that ran no search, the files searched beside it are done.
    walk([&](const QString &path, const FileStamp &stamp) {
        if (known_owner(path) == Owner::BuiltIn) {
            count_file();
            return;
        }
        {
            std::lock_guard<std::mutex> lock(queue_mutex);
            queue.emplace_back(path, stamp.size);
        }
        queue_ready.notify_one();
    });
    {
        std::lock_guard<std::mutex> lock(queue_mutex);
        walk_done = true;
    }
    queue_ready.notify_all();
    for (auto &thread : workers) {
        // A cancel while a worker sleeps on the queue must wake it. The
        // summary of a cancelled search goes out at once; the workers end
        // within a piece of a file.
        while (!thread->wait(RG_POLL_MS)) {
            queue_ready.notify_all();
            if (cancelled())
                finish(QStringLiteral("built-in"));
        }
    }
}

void ProjectSearch::Run::parse_rg_line(const QByteArray &json, RgFile &file)
{
    const QJsonObject message = QJsonDocument::fromJson(json).object();
    const QString type = message.value(QLatin1String("type")).toString();
    rg_spoke = rg_spoke || !type.isEmpty();
    const QJsonObject data = message.value(QLatin1String("data")).toObject();
    auto bytes_of = [](const QJsonObject &field) {
        if (field.contains(QLatin1String("bytes")))
            return QByteArray::fromBase64(
                field.value(QLatin1String("bytes")).toString().toLatin1());
        return field.value(QLatin1String("text")).toString().toUtf8();
    };
    if (type == QLatin1String("begin")) {
        file = RgFile();
        file.rel = QDir::fromNativeSeparators(
            QFile::decodeName(bytes_of(data.value(QLatin1String("path")).toObject())));
        if (file.rel.startsWith(QLatin1String("./")))
            file.rel = file.rel.mid(2);
        file.path = absolute(file.rel);
        // Open tabs are searched in their text.
        if (tab_paths.contains(file.path))
            return;
        std::optional<Owner> owner_now = known_owner(file.path);
        if (!owner_now) {
            // Taken before the bytes: a change meanwhile shows next time.
            const std::optional<FileStamp> stamp = stamp_of(file.path);
            if (stamp)
                owner_now = remembered->owner(file.path, *stamp);
            QByteArray bytes;
            QString error;
            if (owner_now) {
                owner_now = decide(file.path, *owner_now);
            } else if (stamp
                       && read_file(file.path, stamp->size, MAX_FILE_SIZE, bytes, error)
                              == ReadStatus::Ok) {
                owner_now = decide(file.path, owner_of(bytes));
                remembered->remember(file.path, *stamp, *owner_now);
            } else {
                owner_now = decide(file.path, Owner::RgBinary);  // rg's to report
            }
        }
        // rg marks a file binary at its end, when it met a NUL byte on the
        // way; until then only a file known to hold none may go out. Files
        // rg misreads are searched beside it.
        file.kind = *owner_now == Owner::RgText     ? RgFile::Text
                    : *owner_now == Owner::RgBinary ? RgFile::MaybeBinary
                                                    : RgFile::Skipped;
    } else if (type == QLatin1String("match")) {
        if (file.kind == RgFile::Skipped)
            return;
        QByteArray line = bytes_of(data.value(QLatin1String("lines")).toObject());
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        // rg picks the lines; positions come from our own matcher, so that
        // both engines agree on case folding, empty matches and columns.
        const int number = data.value(QLatin1String("line_number")).toInt();
        // The line break keeps an empty line a line.
        file.held += matches_in_text(request.query, file.path, file.rel,
                                     QString::fromUtf8(line + '\n'), number);
        if (file.kind == RgFile::Text && file.held.size() >= RG_BATCH) {
            add(file.held);
            file.held.clear();
        }
    } else if (type == QLatin1String("end")) {
        if (file.kind == RgFile::Skipped)
            return;
        // None of a binary file's matches count, as with the built-in search.
        if (!data.value(QLatin1String("binary_offset")).isNull()) {
            binary.fetch_add(1);
            file.held.clear();
            return;
        }
        add(file.held);
        file.held.clear();
    }
}

// The walk beside rg: counts the files, reads each one rg has not already
// been found to read right, and hands those it would misread to helper
// threads that search them as the editor shows them.
void ProjectSearch::Run::walk_beside_ripgrep()
{
    std::unique_ptr<QByteArrayMatcher> bytes_needed;
    if (!request.query.options().regex && request.query.options().case_sensitive)
        bytes_needed = std::make_unique<QByteArrayMatcher>(request.query.needle().toUtf8());

    std::mutex queue_mutex;
    std::condition_variable queue_changed;
    std::deque<std::pair<QString, QByteArray>> queue;
    qint64 queued_bytes = 0;
    bool walk_done = false;
    auto helper = [&] {
        const FindQuery query(request.query.needle(), request.query.options());
        for (;;) {
            std::pair<QString, QByteArray> file;
            {
                std::unique_lock<std::mutex> lock(queue_mutex);
                queue_changed.wait(lock, [&] { return !queue.empty() || walk_done || stopping(); });
                if (stopping() || queue.empty())
                    return;
                file = std::move(queue.front());
                queue.pop_front();
                queued_bytes -= file.second.size();
            }
            queue_changed.notify_all();
            search_bytes(query, file.first, file.second, bytes_needed.get());
        }
    };
    // A tree in another encoding is all theirs: as many as the built-in
    // engine's workers.
    std::vector<std::unique_ptr<QThread>> helpers;
    for (int i = std::max(1, QThread::idealThreadCount()); i > 0; --i) {
        helpers.emplace_back(QThread::create(helper));
        helpers.back()->start();
    }

    QByteArray buffer;
    walk([&](const QString &path, const FileStamp &stamp) {
        count_file();
        std::optional<Owner> known = known_owner(path);
        if (!known)
            known = remembered->owner(path, stamp);
        if (known && *known != Owner::BuiltIn) {
            decide(path, *known);
            return;  // rg reads it as the editor does
        }
        QString error;
        // What cannot be read here, rg cannot read either, and says so.
        if (read_file(path, stamp.size, MAX_FILE_SIZE, buffer, error) != ReadStatus::Ok)
            return;
        const Owner owner = decide(path, owner_of(buffer));
        remembered->remember(path, stamp, owner);
        if (owner != Owner::BuiltIn)
            return;
        std::unique_lock<std::mutex> lock(queue_mutex);
        // The walk reads ahead of the helpers by a few large files at most.
        queue_changed.wait(lock, [&] { return queued_bytes < 4 * MAX_FILE_SIZE || stopping(); });
        queued_bytes += buffer.size();
        queue.emplace_back(path, std::move(buffer));
        buffer = QByteArray();
        lock.unlock();
        queue_changed.notify_all();
    });
    {
        std::lock_guard<std::mutex> lock(queue_mutex);
        walk_done = true;
    }
    queue_changed.notify_all();
    for (auto &thread : helpers) {
        while (!thread->wait(RG_POLL_MS))
            queue_changed.notify_all();  // a cancel must wake those waiting
    }
}

bool ProjectSearch::Run::run_ripgrep()
{
    const FindQuery &query = request.query;
    QStringList args = {QStringLiteral("--json"),      QStringLiteral("--no-config"),
                        QStringLiteral("--hidden"),    QStringLiteral("--no-ignore"),
                        QStringLiteral("--binary"),    QStringLiteral("--max-filesize"),
                        QString::number(MAX_FILE_SIZE)};
    for (const QString &name : VCS_NAMES)
        args << QStringLiteral("--glob") << QStringLiteral("!") + name;
    args << (query.options().case_sensitive ? QStringLiteral("--case-sensitive")
                                            : QStringLiteral("--ignore-case"));
    if (query.options().regex || query.options().whole_word) {
        // The same PCRE2 pattern, work limit and word guards as the editor's.
        args << QStringLiteral("--pcre2") << QStringLiteral("--crlf") << QStringLiteral("--regexp")
             << query.pcre2_pattern();
    } else {
        args << QStringLiteral("--fixed-strings") << QStringLiteral("--regexp") << query.needle();
    }
    args << QStringLiteral(".");

    QProcess process;
    process.setProgram(rg);
    process.setArguments(args);
    process.setWorkingDirectory(root);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(5000))
        return false;

    // A walk of our own gives the count of files searched and what was
    // skipped, which rg's output does not tell, and finds the files rg would
    // misread (another encoding, a byte-order mark, CR line ends).
    std::unique_ptr<QThread> walker(QThread::create([this] { walk_beside_ripgrep(); }));
    // At the priority of rg: it now searches files of its own, and at idle
    // priority any other program on the machine held it back for seconds
    // (a first search in a tree took 1.5 times as long on a busy machine).
    walker->start();

    RgFile file;
    QByteArray errors;
    for (;;) {
        if (stopping()) {
            process.kill();
            process.waitForFinished(2000);
            break;
        }
        const bool more = process.waitForReadyRead(RG_POLL_MS);
        while (process.canReadLine() && !stopping())
            parse_rg_line(process.readLine(), file);
        post_if_due();
        if (errors.size() < 64 * 1024)
            errors += process.readAllStandardError();
        else
            process.readAllStandardError();
        if (!more && process.state() == QProcess::NotRunning) {
            while (!stopping() && !process.atEnd()) {
                const QByteArray rest = process.readLine();
                if (!rest.isEmpty())
                    parse_rg_line(rest, file);
            }
            errors += process.readAllStandardError();
            break;
        }
    }
    if (cancelled())
        finish(QStringLiteral("ripgrep"));
    walker->wait();
    if (!rg_spoke && !stopping()) {
        // An rg that ran no search (one built without PCRE2, say): the
        // built-in engine starts again from nothing, but for the files the
        // walk searched.
        files = 0;
        too_large = 0;
        std::lock_guard<std::mutex> lock(mutex);
        unreadable.clear();
        return false;
    }
    // rg's messages name files it could not read and those on which the
    // pattern gave up: "./path: reason (os error 13)".
    static const QRegularExpression os_error(QStringLiteral(" \\(os error \\d+\\)$"));
    for (const QByteArray &line : errors.split('\n')) {
        const int colon = line.indexOf(": ");
        if (colon < 0)
            continue;
        QString rel = QDir::fromNativeSeparators(QString::fromUtf8(line.left(colon)));
        if (rel.startsWith(QLatin1String("./")))
            rel = rel.mid(2);
        const QString reason = QString::fromUtf8(line.mid(colon + 2));
        if (reason.contains(QLatin1String("match limit")))
            note_gave_up(rel);
        else if (reason.contains(os_error))
            note_unreadable(rel, QString(reason).remove(os_error));
    }
    return true;
}

// Posts the summary, once: later calls, and whatever the threads still find,
// go nowhere.
void ProjectSearch::Run::finish(const QString &backend, const QString &error)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (closed)
        return;
    flush_locked();
    ProjectSearchSummary summary;
    summary.backend = backend;
    summary.error = error;
    summary.unreadable = unreadable;
    summary.unreadable.sort();
    for (const QString &rel : qAsConst(gave_up))
        summary.unreadable
            << QCoreApplication::translate("ProjectSearch", "%1: the pattern gave up").arg(rel);
    summary.files_searched = files.load();
    summary.matches = delivered;
    summary.binary_files = binary.load();
    summary.too_large_files = too_large.load();
    summary.capped = capped.load();
    summary.cancelled = cancelled();
    post_progress_locked();
    const quint64 gen = generation;
    post_locked([gen, summary](ProjectSearch *engine) { engine->deliver_finished(gen, summary); });
    closed = true;
}

// ---- ProjectSearch ------------------------------------------------------------

ProjectSearch::ProjectSearch(QObject *parent)
    : QObject(parent),
      outlet_(std::make_shared<Outlet>()),
      remembered_(std::make_shared<Remembered>())
{
    outlet_->engine = this;
    qRegisterMetaType<ProjectMatch>();
    qRegisterMetaType<QVector<ProjectMatch>>();
    qRegisterMetaType<ProjectSearchSummary>();
}

ProjectSearch::~ProjectSearch()
{
    cancel();
    std::lock_guard<std::mutex> lock(outlet_->mutex);
    outlet_->engine = nullptr;
}

QString ProjectSearch::ripgrep_program()
{
    return QStandardPaths::findExecutable(QStringLiteral("rg"));
}

void ProjectSearch::set_backend(Backend backend) { backend_ = backend; }

void ProjectSearch::set_match_cap(int cap) { cap_ = std::max(1, cap); }

void ProjectSearch::cancel()
{
    if (run_)
        run_->cancel = true;
}

void ProjectSearch::start(const ProjectSearchRequest &request)
{
    // The search before winds down on its own threads; its signals stop
    // here, as the generation moves on.
    cancel();
    ++generation_;
    running_ = true;
    auto run = std::make_shared<Run>();
    run->outlet = outlet_;
    run->remembered = remembered_;
    run->generation = generation_;
    run->request = request;
    // Compiled anew: the caller's query shares its pattern and stays in use here.
    run->request.query = FindQuery(request.query.needle(), request.query.options());
    run->cap = cap_;
    run->since_flush.start();
    run->since_progress.start();
    const QFileInfo root_info(request.root);
    if (!request.root.isEmpty() && root_info.isDir())
        run->root = QDir::cleanPath(root_info.absoluteFilePath());
    if (backend_ != Backend::BuiltIn)
        run->rg = ripgrep_program();
    if (backend_ == Backend::Ripgrep && run->rg.isEmpty())
        run->rg = QStringLiteral("rg");  // fails to start, then the built-in serves

    const QString under_root = run->absolute(QString());
    for (auto it = request.open_texts.cbegin(); it != request.open_texts.cend(); ++it) {
        if (run->root.isEmpty())
            break;
        const QString path = QDir::cleanPath(QFileInfo(it.key()).absoluteFilePath());
        if (path.startsWith(under_root) && !has_vcs_component(run->relative(path)))
            run->tab_paths.insert(path);
    }

    QThread *coordinator = QThread::create([run] { run->go(); });
    add_coordinator(coordinator, [weak = std::weak_ptr<Run>(run)] {
        if (const auto alive = weak.lock())
            alive->cancel = true;
    });
    run_ = std::move(run);
    coordinator->start();
}

void ProjectSearch::deliver_matches(quint64 generation, const QVector<ProjectMatch> &batch)
{
    if (generation == generation_ && running_)
        emit matches_found(batch);
}

void ProjectSearch::deliver_progress(quint64 generation, int files)
{
    if (generation == generation_ && running_)
        emit progress(files);
}

void ProjectSearch::deliver_finished(quint64 generation, const ProjectSearchSummary &summary)
{
    if (generation != generation_ || !running_)
        return;
    running_ = false;
    emit finished(summary);
}
