// Recording and replaying the edits of a text.
#include "documents/edit_recorder.h"

#include <QCoreApplication>
#include <QTextCursor>
#include <QTextDocument>

#include "documents/line_segments.h"

namespace {

bool mending(const QTextDocument *document)
{
    const LineSegments *segments = LineSegments::of(document);
    return segments && segments->is_repairing();
}

}  // namespace

EditRecorder::EditRecorder(QTextDocument *document, QObject *parent)
    : QObject(parent), document_(document)
{
    // The toolkit announces a new undo step before the change that opens
    // it, and nothing when a change joins the step before.
    connect(document_, &QTextDocument::undoCommandAdded, this, [this] {
        if (!paused_ && !mending(document_))
            command_added_ = true;
    });
    connect(document_, &QTextDocument::contentsChange, this, &EditRecorder::on_change);
    connect(document_, &QTextDocument::contentsChanged, this, &EditRecorder::on_changed);
    take_counts();
}

void EditRecorder::set_paused(bool paused)
{
    paused_ = paused;
    pending_ = false;
    command_added_ = false;
    if (!paused)
        take_counts();
}

void EditRecorder::take_counts()
{
    undo_items_ = document_->availableUndoSteps();
    length_ = text_length(document_);
    revision_ = document_->revision();
}

void EditRecorder::on_change(int from, int removed, int added)
{
    Q_UNUSED(removed)
    if (paused_ || mending(document_))
        return;
    // An editor taking the document announces its whole text as changed;
    // no edit leaves the revision as it was.
    if (document_->revision() == revision_)
        return;
    // An edit never takes undo steps away, and adds one only with the
    // announcement; a change joining the step before adds none. (The redo
    // count is no guide: the toolkit reports it late.)
    const int undo_items = document_->availableUndoSteps();
    JournalEdit edit;
    if (command_added_)
        edit.new_step = true;
    else if (undo_items < undo_items_)
        edit.kind = JournalEdit::Undo;
    else if (undo_items > undo_items_)
        edit.kind = JournalEdit::Redo;
    command_added_ = false;
    edit.position = text_offset(document_, from);
    edit.inserted = text_between(document_, from, from + added);
    edit_ = edit;
    pending_ = true;
}

void EditRecorder::on_changed()
{
    if (paused_ || !pending_) {
        if (!paused_ && !mending(document_))
            take_counts();
        return;
    }
    if (mending(document_))
        return;
    pending_ = false;
    // What went is what came minus the growth, counted once the blocks are
    // mended: a long line's block breaks are no characters.
    const int length = text_length(document_);
    edit_.removed = std::max<qint64>(0, edit_.inserted.size() - qint64(length - length_));
    take_counts();
    if (edit_.removed == 0 && edit_.inserted.isEmpty())
        return;
    emit recorded(edit_);
}

namespace {

bool apply(QTextDocument *document, QTextCursor &cursor, const JournalEdit &edit)
{
    cursor.setPosition(document_position(document, int(edit.position)));
    cursor.setPosition(document_position(document, int(edit.position + edit.removed)),
                       QTextCursor::KeepAnchor);
    if (edit.inserted.isEmpty())
        cursor.removeSelectedText();
    else
        cursor.insertText(edit.inserted);
    return true;
}

}  // namespace

ReplayResult replay_edits(QTextDocument *document, const QVector<JournalEdit> &edits, int from,
                          int count)
{
    const int end = count < 0 ? edits.size() : std::min<int>(edits.size(), from + count);
    ReplayResult result;
    QTextCursor cursor(document);
    bool open = false;
    const auto close = [&] {
        if (open)
            cursor.endEditBlock();
        open = false;
    };
    for (int i = from; i < end; ++i) {
        const JournalEdit &edit = edits.at(i);
        // The step before ends first: a long line's blocks are mended, and
        // the length counted, only once it has.
        if (edit.new_step || edit.kind != JournalEdit::Edit)
            close();
        const qint64 length = text_length(document);
        if (edit.position + edit.removed > length) {
            result.error = QCoreApplication::translate("EditRecorder",
                                                       "edit %1 reaches past the end of the text")
                               .arg(i + 1);
            break;
        }
        if (edit.kind != JournalEdit::Edit) {
            close();
            const bool undo = edit.kind == JournalEdit::Undo;
            if (undo ? document->isUndoAvailable() : document->isRedoAvailable()) {
                undo ? document->undo() : document->redo();
                const bool fits =
                    text_length(document) - length == edit.inserted.size() - edit.removed
                    && text_between(document, document_position(document, int(edit.position)),
                                    document_position(document, int(edit.position
                                                                    + edit.inserted.size())))
                           == edit.inserted;
                if (!fits) {
                    // Not the step it took back before: put it back.
                    undo ? document->redo() : document->undo();
                    result.error = QCoreApplication::translate(
                                       "EditRecorder", "edit %1 does not match the undo history")
                                       .arg(i + 1);
                    break;
                }
            } else {
                cursor.setPosition(document_position(document, int(edit.position)));
                cursor.beginEditBlock();
                apply(document, cursor, edit);
                cursor.endEditBlock();
            }
            ++result.applied;
            continue;
        }
        // A step begins where its edit is, as typing does: Undo puts the
        // cursor back where the step began.
        if (!open || edit.new_step)
            cursor.setPosition(document_position(document, int(edit.position)));
        if (!open) {
            // A change that joined the step before joins it again.
            if (!edit.new_step && document->isUndoAvailable())
                cursor.joinPreviousEditBlock();
            else
                cursor.beginEditBlock();
            open = true;
        } else if (edit.new_step) {
            close();
            cursor.beginEditBlock();
            open = true;
        }
        apply(document, cursor, edit);
        ++result.applied;
    }
    close();
    return result;
}
