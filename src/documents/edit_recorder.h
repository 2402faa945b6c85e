// EditRecorder turns the changes of a text into journal edits, with the
// undo steps they belong to; replay_edits plays such edits back, rebuilding
// the same undo steps. Widget-free.
#pragma once

#include <QObject>
#include <QString>
#include <QVector>

#include "documents/edit_journal.h"

class QTextDocument;

class EditRecorder : public QObject {
    Q_OBJECT
public:
    // Watches `document` from now on; its segments, if any, must be attached
    // before (their mending is no edit of the text).
    explicit EditRecorder(QTextDocument *document, QObject *parent = nullptr);

    // While paused, changes are not recorded (text the program puts in that
    // is not an edit: the first text, a replay). Resuming takes the text as
    // it then stands as the point edits count from.
    void set_paused(bool paused);
    bool is_paused() const { return paused_; }

signals:
    void recorded(const JournalEdit &edit);

private:
    void on_change(int from, int removed, int added);
    void on_changed();
    void take_counts();

    QTextDocument *document_;
    bool paused_ = false;
    bool command_added_ = false;
    int undo_items_ = 0;
    int length_ = 0;
    int revision_ = -1;
    bool pending_ = false;
    JournalEdit edit_;
};

struct ReplayResult {
    int applied = 0;  // edits applied, from the first one given
    QString error;    // why replay stopped early, or empty
};

// Applies `edits` to `document` in order, an undo step for each run of
// edits that began one, undos and redos through the document's own undo
// history where it has them (as plain edits where it does not). Stops at
// the first edit that does not fit the text (a position past its end, an
// undo that changes something else).
// At most `count` edits when it is not negative.
ReplayResult replay_edits(QTextDocument *document, const QVector<JournalEdit> &edits,
                          int from = 0, int count = -1);
