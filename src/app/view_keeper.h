// ViewKeeper: the window's side of the view state and the file places.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>

#include "documents/view_state.h"

class Document;
class DocumentManager;
class QMainWindow;
class QPlainTextEdit;
class QSplitter;
class QTabWidget;
class QWidget;

// Puts back where the user left off and keeps a record of it: the window's
// place and the sidebar's width, each tab's cursor, selection and scroll, the
// tab order and the current tab (written 500 ms after the last change, and
// when the window closes), and the place of every file whose tab closes, for
// the next time that file opens.
//
// A document that loads in the background gets its place once its text is
// in, unless the user has used its tab meanwhile.
class ViewKeeper : public QObject {
    Q_OBJECT
public:
    static constexpr int WRITE_DELAY_MS = 500;

    // Made before the window connects to `documents`: a closing tab's place
    // is read while its editor still shows it.
    ViewKeeper(QMainWindow *window, DocumentManager *documents);

    // The window's widgets, once they and the window's own connections
    // exist; `sync_sidebar` settles the sidebar for the splitter's sizes.
    void attach(QTabWidget *tabs, QSplitter *splitter, QWidget *sidebar,
                std::function<void()> sync_sidebar);

    // Reads both files (a file that cannot be read is told through `note`)
    // and puts the window's place and the sidebar's width back, when the
    // place fits a screen.
    void load();
    // What the last session left.
    const SessionView &saved() const { return saved_; }

    // Around the session's restore: documents added meanwhile take their
    // tab's place, and nothing is written half-way.
    void begin_restore();
    void end_restore();

    // Writes the view state now, if it changed.
    void write_now();
    // The window closes: the view state is written, every open file's place
    // joins the file places, and nothing is written after.
    void window_closed();

    // The place shown in `editor` now.
    static TextPlace place_of(const QPlainTextEdit *editor);
    // Shows `place` (clamped to the text) in `editor`: cursor, selection
    // and scroll.
    static void show_place(QPlainTextEdit *editor, const TextPlace &place);
    // Only the scroll of `place`.
    static void scroll_to(QPlainTextEdit *editor, const TextPlace &place);

signals:
    void note(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void schedule();
    void schedule_soon();
    void apply_sidebar_width();
    void on_added(Document *document);
    void on_removing(Document *document);
    void apply_pending(Document *document);
    QPlainTextEdit *editor_of(const Document *document) const;
    // A document's place as it should be kept: the one it is still waiting
    // for while it loads.
    std::optional<TextPlace> current_place(Document *document) const;
    SessionView current_view() const;
    void remember(Document *document);

    QMainWindow *window_;
    DocumentManager *documents_;
    QPointer<QTabWidget> tabs_;
    QPointer<QSplitter> splitter_;
    QPointer<QWidget> sidebar_;
    QTimer timer_;
    SessionView saved_;
    std::optional<SessionView> written_;
    QVector<FilePlace> places_;
    // Places waiting for a document's text.
    QHash<const Document *, TextPlace> pending_;
    // The journal each restored document had when its place was taken.
    QHash<const Document *, QPair<QString, qint64>> journal_at_place_;
    // Places shown in editors not yet on screen, whose first show moves
    // the view to the cursor.
    QHash<QPlainTextEdit *, TextPlace> unshown_;
    std::optional<int> sidebar_width_;
    std::function<void()> sync_sidebar_;
    bool restoring_ = false;
    bool closed_ = false;
};
