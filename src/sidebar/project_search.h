// Searching every text file below the project folder, off the GUI thread.
#pragma once

#include <QHash>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

#include "editor/find_match.h"

struct ProjectMatch {
    QString path;           // the file's absolute path
    QString relative_path;  // from the project folder, with '/'
    int line = 0;           // from 1
    int column = 0;         // UTF-16 offset of the match in its line, from 0
    int length = 0;         // UTF-16 length of the match
    QString line_text;      // the line, or the stretch of a very long line around the match
    int text_offset = 0;    // column at which line_text starts in the line
};

struct ProjectSearchSummary {
    QString backend;          // "ripgrep" or "built-in"
    int files_searched = 0;   // files and open tabs looked into
    int matches = 0;          // matches delivered
    int binary_files = 0;     // skipped as binary (ripgrep: only those holding a match)
    int too_large_files = 0;  // skipped for being over MAX_FILE_SIZE
    QStringList unreadable;   // "relative/path: reason" for folders and files that failed
    bool capped = false;      // stopped at the match cap
    bool cancelled = false;   // stopped by cancel()
    QString error;            // why the search could not run at all, else empty
};

struct ProjectSearchRequest {
    QString root;                        // the project folder
    FindQuery query;                     // text, case, whole word, regex
    QHash<QString, QString> open_texts;  // absolute path -> an open tab's current text
};

// Folder names never entered (nor files of that name searched).
bool is_version_control_name(const QString &name);

// Every match of `query` within single lines of `text` (LF line ends, no
// half surrogate pairs): `on_match(line, line_start, line_end, column,
// length)` with 1-based lines; stops when it returns false. A match never
// spans a line break. Returns GaveUp when the pattern engine gave up.
FindStatus search_lines(const QString &text, const FindQuery &query,
                        const std::function<bool(int, int, int, int, int)> &on_match);

// Runs one search at a time; starting another cancels the one before without
// waiting for it, and nothing of that one arrives after. Files are read as the
// editor opens them: in their detected encoding, CR LF, CR and LF all ending a
// line, so a match comes with the line and column the editor shows for it. An
// empty match is listed only when it comes first on its line, so that ^$
// finds empty lines without listing every position. Results arrive in
// batches, in the GUI thread, while the search goes on, also from within a
// large file.
class ProjectSearch : public QObject {
    Q_OBJECT
public:
    enum class Backend { Automatic, Ripgrep, BuiltIn };
    static constexpr int MATCH_CAP = 10000;
    static constexpr qint64 MAX_FILE_SIZE = 10 * 1024 * 1024;

    explicit ProjectSearch(QObject *parent = nullptr);
    // Cancels without waiting: the search's threads own what they use, wind
    // down on their own and signal nothing more.
    ~ProjectSearch() override;

    // The ripgrep program found on PATH, or empty.
    static QString ripgrep_program();

    // Automatic (the default) uses ripgrep when it is on PATH, else the built-in.
    void set_backend(Backend backend);
    // The number of matches after which a search stops (MATCH_CAP by default).
    void set_match_cap(int cap);

    // Starts searching; `finished` follows, also for a bad request. A search
    // still running is cancelled, not waited for.
    void start(const ProjectSearchRequest &request);
    // Asks the running search to stop; returns at once, `finished` follows
    // within milliseconds, even in the middle of a large file.
    void cancel();
    bool is_running() const { return running_; }

signals:
    void matches_found(const QVector<ProjectMatch> &batch);
    // Files searched so far.
    void progress(int files_searched);
    void finished(const ProjectSearchSummary &summary);

private:
    struct Run;
    struct Outlet;
    struct Remembered;
    void deliver_matches(quint64 generation, const QVector<ProjectMatch> &batch);
    void deliver_progress(quint64 generation, int files);
    void deliver_finished(quint64 generation, const ProjectSearchSummary &summary);

    Backend backend_ = Backend::Automatic;
    int cap_ = MATCH_CAP;
    quint64 generation_ = 0;
    bool running_ = false;
    std::shared_ptr<Outlet> outlet_;
    std::shared_ptr<Remembered> remembered_;
    std::shared_ptr<Run> run_;
};

Q_DECLARE_METATYPE(ProjectMatch)
Q_DECLARE_METATYPE(ProjectSearchSummary)
