// Where the user left off: each tab's cursor, selection and scroll, the tab
// order and the current tab, the window's place and the sidebar's width (the
// view state), and the positions of the last files closed (file places).
// Both live in files of their own in the application-data folder.
// Widget-free.
#pragma once

#include <QRect>
#include <QString>
#include <QVector>

#include <optional>

// A place in a text. Positions count the toolkit's units (UTF-16), as its
// cursors do.
struct TextPlace {
    int cursor = 0;  // where the cursor is
    int anchor = 0;  // the selection's other end; the cursor itself without one
    // The first character on screen: the line that holds it comes back at
    // the top, whatever the width the lines now wrap at.
    int top = 0;
    int left = 0;  // the horizontal scroll, in pixels
    bool operator==(const TextPlace &other) const;
    bool operator!=(const TextPlace &other) const { return !(*this == other); }
    // The same place in a text of `length` characters: positions past its
    // end go to its end.
    TextPlace clamped(int length) const;
};

// One tab, known by its snapshot or, failing that, by its file.
struct TabView {
    QString path;      // its file, or null
    QString snapshot;  // its snapshot, or null
    TextPlace place;
    // The document's journal and its edits when the place was taken: a
    // journal that has more since (typing right up to a crash) says the
    // place is older than the text.
    QString journal;
    qint64 journal_edits = 0;
    bool operator==(const TabView &other) const;
};

struct WindowPlace {
    QRect geometry;  // the window's normal (not maximized) geometry
    bool maximized = false;
    int sidebar_width = 0;  // the tree's width; 0 when it was collapsed
    bool operator==(const WindowPlace &other) const;
};

struct SessionView {
    std::optional<WindowPlace> window;
    QVector<TabView> tabs;  // in tab order
    int current = -1;       // an index into `tabs`, or -1
    bool operator==(const SessionView &other) const;
    bool operator!=(const SessionView &other) const { return !(*this == other); }
};

// APP_DATA_DIR/view_state.json.
QString session_view_path();

// The view state in the file; none when there is no file. Anything the
// program would not have written (not JSON, another shape, a number out of
// range, a negative position) gives none and `error` says why: a start then
// goes on as if there were no file.
SessionView read_session_view(const QString &path, QString *error = nullptr);
// Writes the file atomically (owner-only); false when it was not written.
bool write_session_view(const QString &path, const SessionView &view);

// The tab for a document: the one naming its snapshot, else the one naming
// its file; -1 when none does.
int find_tab_view(const QVector<TabView> &tabs, const QString &snapshot, const QString &path);

// Whether a window at `geometry` can be seen and moved on one of `screens`
// (their available areas): most of it is on that screen, title bar included.
bool window_fits(const QRect &geometry, const QVector<QRect> &screens);

// ---- File places -------------------------------------------------------

struct FilePlace {
    QString path;
    TextPlace place;
    bool operator==(const FilePlace &other) const;
};

// How many files keep their place.
constexpr int MAX_FILE_PLACES = 500;

// APP_DATA_DIR/file_places.json.
QString file_places_path();

// Most recent first; a file the program would not have written gives none
// and `error` says why.
QVector<FilePlace> read_file_places(const QString &path, QString *error = nullptr);
bool write_file_places(const QString &path, const QVector<FilePlace> &places);

// Puts `place` first, dropping an older entry for the same file and whatever
// falls past MAX_FILE_PLACES.
void remember_file_place(QVector<FilePlace> &places, const FilePlace &place);
// The entry for the file `path` names (however it is spelt), or null.
const FilePlace *find_file_place(const QVector<FilePlace> &places, const QString &path);
