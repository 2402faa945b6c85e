// Project search: a folder walk shared by two engines, ripgrep run as a
// child process and a built-in one on worker threads.
#include "sidebar/project_search.h"

#include <QByteArrayMatcher>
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
#endif

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

namespace {

const QStringList VCS_NAMES = {QStringLiteral(".git"), QStringLiteral(".hg"),
                               QStringLiteral(".svn"), QStringLiteral(".bzr"),
                               QStringLiteral("_darcs"), QStringLiteral("CVS")};

// Lines longer than this are shown as a stretch around the match, so that a
// minified file does not put megabytes into every row.
constexpr int LONG_LINE = 400;
constexpr int CONTEXT_BEFORE = 100;

// Batches go to the GUI thread at most this often (the first one at once).
constexpr int FLUSH_MS = 40;
constexpr int FLUSH_SIZE = 500;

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

}  // namespace

bool is_version_control_name(const QString &name)
{
    return VCS_NAMES.contains(name);
}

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
    static const QStringList whole_text_anchors = {
        QStringLiteral("\\A"), QStringLiteral("\\z"), QStringLiteral("\\Z"),
        QStringLiteral("\\G")};
    const bool prefilter = std::none_of(
        whole_text_anchors.begin(), whole_text_anchors.end(),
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

struct ProjectSearch::Run {
    ProjectSearch *owner = nullptr;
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
    QVector<ProjectMatch> pending;
    QStringList unreadable;
    QStringList gave_up;
    QElapsedTimer since_flush;
    QElapsedTimer since_progress;
    bool flushed_once = false;

    std::unique_ptr<QThread> coordinator;

    bool stopping() const { return cancel.load(std::memory_order_relaxed); }

    QString relative(const QString &path) const
    {
        return path.mid(root.size() + (root.endsWith(QLatin1Char('/')) ? 0 : 1));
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
        gave_up << relative_path;
    }

    // Takes a file's matches; false once the cap is reached.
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
        ProjectSearch *target = owner;
        const quint64 gen = generation;
        QMetaObject::invokeMethod(
            owner, [target, gen, batch] { target->deliver_matches(gen, batch); },
            Qt::QueuedConnection);
    }

    // Progress, and matches found before a long stretch without any, go out
    // on time; a busy lock means another thread is doing it.
    void post_if_due()
    {
        std::unique_lock<std::mutex> lock(mutex, std::try_to_lock);
        if (!lock.owns_lock())
            return;
        if (!pending.isEmpty() && since_flush.elapsed() >= FLUSH_MS)
            flush_locked();
        if (since_progress.elapsed() >= FLUSH_MS) {
            since_progress.restart();
            post_progress();
        }
    }

    void count_file()
    {
        files.fetch_add(1, std::memory_order_relaxed);
        post_if_due();
    }

    void post_progress()
    {
        ProjectSearch *target = owner;
        const quint64 gen = generation;
        const int count = files.load();
        QMetaObject::invokeMethod(
            owner, [target, gen, count] { target->deliver_progress(gen, count); },
            Qt::QueuedConnection);
    }

    // Matches of `text`, whose first line is `first_line` of the file.
    QVector<ProjectMatch> matches_in_text(const FindQuery &query, const QString &path,
                                          const QString &rel, const QString &text,
                                          int first_line)
    {
        QVector<ProjectMatch> found;
        int last_line = 0;
        const FindStatus status = search_lines(
            text, query, [&](int line, int start, int end, int column, int length) {
                const bool first_on_line = line != last_line;
                last_line = line;
                if (length == 0 && !first_on_line)
                    return true;
                found.append(make_match(path, rel, first_line + line - 1,
                                        QStringRef(&text, start, end - start), column, length));
                // Far past the cap there is no point in collecting more.
                return !stopping() && found.size() <= cap;
            });
        if (status == FindStatus::GaveUp)
            note_gave_up(rel);
        return found;
    }

    void search_text(const FindQuery &query, const QString &path, const QString &text)
    {
        QVector<ProjectMatch> found = matches_in_text(query, path, relative(path), text, 1);
        add(found);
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

    // Every regular file below the root that is not a link, not under a
    // version-control folder and not an open tab; folders it cannot list
    // are noted.
    void walk(const std::function<void(const QString &path, qint64 size)> &on_file)
    {
        auto accept_file = [&](const QString &path, qint64 size) {
            if (tab_paths.contains(path))
                return;
            if (size > MAX_FILE_SIZE)
                too_large.fetch_add(1);
            else
                on_file(path, size);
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
                    type = S_ISDIR(info.st_mode) ? DT_DIR
                           : S_ISREG(info.st_mode) ? DT_REG
                                                   : DT_UNKNOWN;
                }
                if (type == DT_DIR)
                    folders.push_back(prefix + name);
                else if (type == DT_REG && have_info)
                    accept_file(QFile::decodeName(prefix + name), info.st_size);
            }
            closedir(dir);
        }
#else
        QStringList folders = {root};
        while (!folders.isEmpty() && !stopping()) {
            const QString folder = folders.takeLast();
            const QFileInfo folder_info(folder);
            if (!folder_info.isReadable() || !folder_info.isExecutable()) {
                note_unreadable(relative(folder), QStringLiteral("Permission denied"));
                continue;
            }
            QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                        | QDir::System);
            while (it.hasNext() && !stopping()) {
                it.next();
                const QFileInfo info = it.fileInfo();
                if (info.isSymLink() || is_version_control_name(info.fileName()))
                    continue;
                if (info.isDir())
                    folders << info.filePath();
                else if (info.isFile())
                    accept_file(info.filePath(), info.size());
            }
        }
#endif
    }

    void run_builtin();
    bool run_ripgrep();
    void search_file(const FindQuery &query, const QString &path,
                     const QByteArrayMatcher *bytes_needed);
    void parse_rg_line(const QByteArray &json, QVector<ProjectMatch> &file_matches);
    void finish(const QString &backend, const QString &error);
};

void ProjectSearch::Run::search_file(const FindQuery &query, const QString &path,
                                     const QByteArrayMatcher *bytes_needed)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        note_unreadable(relative(path), file.errorString());
        return;
    }
    const QByteArray data = file.read(MAX_FILE_SIZE + 1);
    if (file.error() != QFileDevice::NoError) {
        note_unreadable(relative(path), file.errorString());
        return;
    }
    if (data.size() > MAX_FILE_SIZE) {
        too_large.fetch_add(1);
        return;
    }
    count_file();
    if (std::memchr(data.constData(), 0, size_t(data.size()))) {
        binary.fetch_add(1);
        return;
    }
    // Case-sensitive plain text is looked for in the bytes first: most files
    // do not hold it and need no decoding.
    if (bytes_needed && bytes_needed->indexIn(data) < 0)
        return;
    int skip = data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    QString text = QString::fromUtf8(data.constData() + skip, data.size() - skip);
    if (text.contains(QLatin1Char('\r')))
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    search_text(query, path, text);
}

void ProjectSearch::Run::run_builtin()
{
    std::mutex queue_mutex;
    std::condition_variable queue_ready;
    std::deque<QString> queue;
    bool walk_done = false;

    std::unique_ptr<QByteArrayMatcher> bytes_needed;
    const FindOptions options = request.query.options();
    if (!options.regex && options.case_sensitive)
        bytes_needed = std::make_unique<QByteArrayMatcher>(request.query.needle().toUtf8());

    auto worker = [&] {
        // Copies of a query share one compiled pattern, which is reentrant,
        // not thread-safe: each worker compiles its own.
        const FindQuery query(request.query.needle(), request.query.options());
        for (;;) {
            QString path;
            {
                std::unique_lock<std::mutex> lock(queue_mutex);
                queue_ready.wait(lock, [&] { return !queue.empty() || walk_done || stopping(); });
                if (stopping() || queue.empty())
                    return;
                path = std::move(queue.front());
                queue.pop_front();
            }
            search_file(query, path, bytes_needed.get());
        }
    };
    const int count = std::max(1, QThread::idealThreadCount());
    std::vector<std::unique_ptr<QThread>> workers;
    for (int i = 0; i < count; ++i) {
        workers.emplace_back(QThread::create(worker));
        workers.back()->start();
    }
    walk([&](const QString &path, qint64) {
        {
            std::lock_guard<std::mutex> lock(queue_mutex);
            queue.push_back(path);
        }
        queue_ready.notify_one();
    });
    {
        std::lock_guard<std::mutex> lock(queue_mutex);
        walk_done = true;
    }
    queue_ready.notify_all();
    for (auto &thread : workers) {
        // A cancel while a worker sleeps on the queue must wake it.
        while (!thread->wait(20))
            queue_ready.notify_all();
    }
}

void ProjectSearch::Run::parse_rg_line(const QByteArray &json,
                                       QVector<ProjectMatch> &file_matches)
{
    const QJsonObject message = QJsonDocument::fromJson(json).object();
    const QString type = message.value(QLatin1String("type")).toString();
    rg_spoke = rg_spoke || !type.isEmpty();
    const QJsonObject data = message.value(QLatin1String("data")).toObject();
    auto bytes_of = [](const QJsonObject &field) {
        if (field.contains(QLatin1String("bytes")))
            return QByteArray::fromBase64(field.value(QLatin1String("bytes")).toString().toLatin1());
        return field.value(QLatin1String("text")).toString().toUtf8();
    };
    auto path_of = [&]() {
        QString rel = QDir::fromNativeSeparators(
            QFile::decodeName(bytes_of(data.value(QLatin1String("path")).toObject())));
        if (rel.startsWith(QLatin1String("./")))
            rel = rel.mid(2);
        return rel;
    };
    if (type == QLatin1String("match")) {
        const QString rel = path_of();
        const QString path = root + QLatin1Char('/') + rel;
        if (tab_paths.contains(path))
            return;
        QByteArray line = bytes_of(data.value(QLatin1String("lines")).toObject());
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        // rg picks the lines; positions come from our own matcher, so that
        // both engines agree on case folding, empty matches and columns.
        const int number = data.value(QLatin1String("line_number")).toInt();
        // The line break keeps an empty line a line.
        file_matches +=
            matches_in_text(request.query, path, rel, QString::fromUtf8(line + '\n'), number);
    } else if (type == QLatin1String("end")) {
        // rg marks a file binary when it meets a NUL byte; none of its
        // matches count, as with the built-in search.
        if (!data.value(QLatin1String("binary_offset")).isNull()) {
            binary.fetch_add(1);
            file_matches.clear();
            return;
        }
        add(file_matches);
        file_matches.clear();
    }
}

bool ProjectSearch::Run::run_ripgrep()
{
    const FindQuery &query = request.query;
    QStringList args = {QStringLiteral("--json"),     QStringLiteral("--no-config"),
                        QStringLiteral("--hidden"),   QStringLiteral("--no-ignore"),
                        QStringLiteral("--binary"),   QStringLiteral("--max-filesize"),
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
    // skipped, which rg's output does not tell.
    std::unique_ptr<QThread> walker(QThread::create([this] {
        walk([this](const QString &, qint64) { count_file(); });
    }));
    // On Linux this is SCHED_IDLE: the walk takes no time from rg.
    walker->start(QThread::IdlePriority);

    QVector<ProjectMatch> file_matches;
    QByteArray errors;
    for (;;) {
        if (stopping()) {
            process.kill();
            process.waitForFinished(2000);
            break;
        }
        const bool more = process.waitForReadyRead(30);
        while (process.canReadLine() && !stopping())
            parse_rg_line(process.readLine(), file_matches);
        post_if_due();
        if (errors.size() < 64 * 1024)
            errors += process.readAllStandardError();
        else
            process.readAllStandardError();
        if (!more && process.state() == QProcess::NotRunning) {
            while (!stopping() && !process.atEnd()) {
                const QByteArray rest = process.readLine();
                if (!rest.isEmpty())
                    parse_rg_line(rest, file_matches);
            }
            errors += process.readAllStandardError();
            break;
        }
    }
    walker->wait();
    if (!rg_spoke && !stopping()) {
        // An rg that ran no search (one built without PCRE2, say): the
        // built-in engine starts again from nothing.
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

void ProjectSearch::Run::finish(const QString &backend, const QString &error)
{
    ProjectSearchSummary summary;
    summary.backend = backend;
    summary.error = error;
    {
        std::lock_guard<std::mutex> lock(mutex);
        flush_locked();
        summary.unreadable = unreadable;
        summary.unreadable.sort();
        for (const QString &rel : gave_up)
            summary.unreadable << QStringLiteral("%1: the pattern gave up").arg(rel);
    }
    summary.files_searched = files.load();
    summary.matches = std::min(matches.load(), cap);
    summary.binary_files = binary.load();
    summary.too_large_files = too_large.load();
    summary.capped = capped.load();
    summary.cancelled = cancel.load() && !summary.capped;
    ProjectSearch *target = owner;
    const quint64 gen = generation;
    post_progress();
    QMetaObject::invokeMethod(
        owner, [target, gen, summary] { target->deliver_finished(gen, summary); },
        Qt::QueuedConnection);
}

// ---- ProjectSearch ------------------------------------------------------------

ProjectSearch::ProjectSearch(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<ProjectMatch>();
    qRegisterMetaType<QVector<ProjectMatch>>();
    qRegisterMetaType<ProjectSearchSummary>();
}

ProjectSearch::~ProjectSearch()
{
    stop_and_wait();
}

QString ProjectSearch::ripgrep_program()
{
    return QStandardPaths::findExecutable(QStringLiteral("rg"));
}

void ProjectSearch::set_backend(Backend backend)
{
    backend_ = backend;
}

void ProjectSearch::set_match_cap(int cap)
{
    cap_ = std::max(1, cap);
}

void ProjectSearch::stop_and_wait()
{
    if (!run_)
        return;
    run_->cancel = true;
    if (run_->coordinator)
        run_->coordinator->wait();
    run_.reset();
}

void ProjectSearch::cancel()
{
    if (run_)
        run_->cancel = true;
}

void ProjectSearch::start(const ProjectSearchRequest &request)
{
    stop_and_wait();
    ++generation_;
    running_ = true;
    auto run = std::make_shared<Run>();
    run->owner = this;
    run->generation = generation_;
    run->request = request;
    // Compiled anew: the caller's query shares its pattern and stays in use here.
    run->request.query = FindQuery(request.query.needle(), request.query.options());
    run->cap = cap_;
    run->since_flush.start();
    run->since_progress.start();
    const QFileInfo root_info(request.root);
    run->root = QDir::cleanPath(root_info.absoluteFilePath());
    if (backend_ != Backend::BuiltIn)
        run->rg = ripgrep_program();
    if (backend_ == Backend::Ripgrep && run->rg.isEmpty())
        run->rg = QStringLiteral("rg");  // fails to start, then the built-in serves

    QString error;
    if (request.root.isEmpty() || !root_info.isDir())
        error = QStringLiteral("No such folder: %1").arg(request.root);
    else if (!request.query.is_valid())
        error = request.query.error_text();

    for (auto it = request.open_texts.cbegin(); it != request.open_texts.cend(); ++it) {
        const QString path = QDir::cleanPath(QFileInfo(it.key()).absoluteFilePath());
        if (path.startsWith(run->root + QLatin1Char('/'))
            && !has_vcs_component(run->relative(path)))
            run->tab_paths.insert(path);
    }

    Run *raw = run.get();
    raw->coordinator.reset(QThread::create([raw, error] {
        if (!error.isEmpty() || raw->request.query.is_empty()) {
            raw->finish(QString(), error);
            return;
        }
        raw->search_open_tabs();
        if (!raw->rg.isEmpty() && raw->run_ripgrep()) {
            raw->finish(QStringLiteral("ripgrep"), QString());
            return;
        }
        raw->run_builtin();
        raw->finish(QStringLiteral("built-in"), QString());
    }));
    run_ = run;
    raw->coordinator->start();
}

void ProjectSearch::deliver_matches(quint64 generation, const QVector<ProjectMatch> &batch)
{
    if (generation == generation_)
        emit matches_found(batch);
}

void ProjectSearch::deliver_progress(quint64 generation, int files)
{
    if (generation == generation_ && running_)
        emit progress(files);
}

void ProjectSearch::deliver_finished(quint64 generation, const ProjectSearchSummary &summary)
{
    if (generation != generation_)
        return;
    running_ = false;
    emit finished(summary);
}
