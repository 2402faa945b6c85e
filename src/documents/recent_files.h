// RecentFiles: the files and project folders used lately and the file tabs
// closed lately, kept in a state file of the program's own. Widget-free.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

// A file tab as it was when it closed: where to put the user back.
struct ClosedTab {
    QString path;
    int cursor = 0;  // the cursor's position in the text
    int anchor = 0;  // the selection's other end (the cursor when none)
    int scroll = 0;  // the vertical scroll bar's value
    bool operator==(const ClosedTab &other) const
    {
        return path == other.path && cursor == other.cursor && anchor == other.anchor
               && scroll == other.scroll;
    }
};

// Three lists, most recent first, each path at most once: the files opened or
// saved under a name, the project folders, and the file tabs closed. Paths
// are compared as the file system resolves them. The state file is written
// whole and read whole: when two copies of the program run, the last writer
// wins.
class RecentFiles {
public:
    static constexpr int MAX_FILES = 10;
    static constexpr int MAX_FOLDERS = 5;
    static constexpr int MAX_CLOSED_TABS = 10;

    // The one spelling of a path: canonical while it exists (links
    // resolved), otherwise absolute and clean. Null for an empty path.
    static QString normal_path(const QString &path);

    const QStringList &files() const { return files_; }
    const QStringList &folders() const { return folders_; }
    const QVector<ClosedTab> &closed_tabs() const { return closed_; }
    bool is_empty() const { return files_.isEmpty() && folders_.isEmpty() && closed_.isEmpty(); }

    // Each puts its entry first (dropping an older one of the same path and
    // the oldest beyond the limit); true when anything changed.
    bool add_file(const QString &path);
    bool add_folder(const QString &path);
    bool add_closed_tab(const ClosedTab &tab);
    // A file was renamed or moved: its entry keeps its place under the new
    // name.
    bool rename_file(const QString &from, const QString &to);
    // Takes the latest closed tab whose file `exists` says is there off the
    // list, and with it every later one whose file is gone. Nothing when
    // none is left.
    std::optional<ClosedTab> take_closed_tab(const std::function<bool(const QString &)> &exists);
    // Forgets everything; true when there was something.
    bool clear();

    // Where the lists are kept: in the application-data folder.
    static QString state_path();
    // Reads the lists from `path`. A missing file gives empty lists; so does
    // a file that is not one of ours in every value (unreadable, too large,
    // not JSON, a value of the wrong kind), and then `error` says why,
    // starting with the path.
    static RecentFiles read(const QString &path, QString *error = nullptr);
    // Writes the lists atomically, owner-only; false with `error` on failure.
    bool write(const QString &path, QString *error = nullptr) const;

private:
    QStringList files_;
    QStringList folders_;
    QVector<ClosedTab> closed_;
};
