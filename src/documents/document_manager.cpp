// DocumentManager: opening, restoring, reloading, following, saving and
// closing documents, and the file watcher.
#include "documents/document_manager.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>
#include <QtConcurrent>

#include <memory>

#include "documents/document_loader.h"
#include "documents/edit_journal.h"
#include "documents/edit_recorder.h"
#include "documents/file_identity.h"
#include "documents/line_break_notice.h"
#include "documents/session_record.h"
#include "documents/user_file_reader.h"
#include "settings/state_paths.h"
#include "settings/text_io.h"

namespace {

// Translated in the Document context, so this title matches the one documents themselves use.
QString untitled_title() { return Document::tr("Untitled"); }

QString size_text(qint64 bytes)
{
    // One decimal, in the traditional format with powers of 1024, so 1536 bytes reads as "1.5 KB".
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

// `path` itself, or a path inside the folder `folder`.
bool is_within(const QString &path, const QString &folder)
{
    const QString key = canonical_key(path);
    const QString root = canonical_key(folder);
    // The added '/' stops a mere name prefix from matching: "/a/bc" is not within "/a/b", but
    // "/a/b/c" is.
    return key == root || key.startsWith(root + QLatin1Char('/'));
}

// "€" or, for characters that do not show, their code point.
QString character_text(char32_t c)
{
    // The hex digits are upper case and padded to at least four, so a tab character gives "U+0009"
    // and the euro sign gives "U+20AC".
    const QString hex =
        QStringLiteral("U+%1").arg(QString::number(uint(c), 16).toUpper(), 4, QLatin1Char('0'));
    const QString shown = QString::fromUcs4(&c, 1);
    return shown.at(0).isPrint() ? QStringLiteral("\"%1\" (%2)").arg(shown, hex) : hex;
}

}  // namespace

// A file's bytes decoded as an open decodes them: detected, or in the
// encoding the user chose while that reads them exactly.
struct DocumentManager::FileRead {
    // Stays false until the bytes were read and decoded; `error` is filled only when the read
    // failed.
    bool ok = false;
    QString error;
    DecodedText decoded;
    bool looks_binary = false;
    // Empty when the bytes hold no line ending at all.
    std::optional<LineEnding> line_ending;
};

namespace {

using FileRead = DocumentManager::FileRead;

// Reads `path` within the size limit. With `force`, the bytes are decoded as `preferred` whatever
// they contain. Otherwise the encoding is detected, and `preferred` replaces the result only when
// it decodes the bytes exactly.
FileRead read_for_document(const QString &path, const std::optional<TextEncoding> &preferred,
                           bool force)
{
    FileRead read;
    const FileBytes bytes = read_user_file(path, file_size_limit());
    if (!bytes.ok) {
        read.error = bytes.error;
        return read;
    }
    if (preferred && force) {
        read.decoded = decode_as(bytes.bytes, *preferred);
    } else {
        read.decoded = decode_detected(bytes.bytes);
        // For example, bytes detected as UTF-8 with a preferred single-byte encoding keep the
        // preferred one only if decode_as reports an exact decode; otherwise the detected text
        // stands.
        if (preferred && *preferred != read.decoded.encoding) {
            DecodedText as_chosen = decode_as(bytes.bytes, *preferred);
            if (as_chosen.exact)
                read.decoded = std::move(as_chosen);
        }
    }
    // The binary sniff and the first line ending are both judged in the encoding finally used, not
    // in the detected one.
    read.looks_binary = looks_binary(bytes.bytes, read.decoded.encoding);
    read.line_ending = first_line_ending(bytes.bytes, read.decoded.encoding);
    read.ok = true;
    return read;
}

}  // namespace

// One background read: what to read, how, and what the document is then.
struct DocumentManager::Load {
    QString path;                        // the file read: the user's, or a snapshot
    std::optional<TextEncoding> chosen;  // decode with this instead of detecting
    QString encoding_source;             // a restored snapshot takes this file's encoding
    bool modified = false;               // a restored snapshot is modified
    // When true, the encoding and line ending come from this read and the disk identity is taken
    // before it; a restored snapshot leaves both to the restore.
    bool own_file = false;               // the file read is the document's own
    bool restored = false;               // failing, the snapshot stays
    // Used in progress notes, in the binary question and in the journal's messages.
    QString name;                        // what questions call it
    // A journal to replay onto the text once it is in (the file it starts
    // from was read).
    std::shared_ptr<LoadJournal> journal;
};

struct DocumentManager::LoadJournal {
    QString path;
    ParsedJournal parsed;
    // The snapshot file's path, read instead when the loaded file's checksum is not the journal's
    // base, and kept when the load is refused.
    QString snapshot;  // what stands when the file is not the journal's
};

// Files of this size or more are read on a worker, the same threshold DocumentLoader uses.
qint64 DocumentManager::background_threshold() { return DocumentLoader::THRESHOLD_BYTES; }

DocumentManager::DocumentManager(QObject *parent) : QObject(parent), watcher_(new FileWatcher(this))
{
    // Each path the watcher reports is checked against every document bound to it (check_path).
    connect(watcher_, &FileWatcher::check_requested, this,
            [this](const QString &path) { check_path(path); });
}

DocumentManager::~DocumentManager()
{
    // Views are gone by now; nothing may reach back into them.
    disconnect(this, nullptr, nullptr, nullptr);
}

Document *DocumentManager::at(int index) const
{
    // An index outside the list gives null rather than failing.
    return index >= 0 && index < documents_.size() ? documents_.at(index) : nullptr;
}

int DocumentManager::index_of(const Document *document) const
{
    // The cast serves only indexOf's signature; the result is -1 for a document this manager does
    // not hold.
    return documents_.indexOf(const_cast<Document *>(document));
}

// An empty path never matches, so untitled documents are never found by path.
Document *DocumentManager::find_by_path(const QString &path) const
{
    if (path.isEmpty())
        return nullptr;
    // Every spelling of one file (links, "./", "..", letter case where the
    // file system ignores it) finds the same document.
    const QString key = canonical_key(path);
    // The canonical key of each document is computed again on every call; the first match in tab
    // order wins.
    for (Document *document : documents_) {
        if (!document->path().isEmpty() && canonical_key(document->path()) == key)
            return document;
    }
    return nullptr;
}

// Returns the first document in tab order that is flagged as a preview, or null.
Document *DocumentManager::preview() const
{
    for (Document *document : documents_) {
        if (document->is_preview())
            return document;
    }
    return nullptr;
}

void DocumentManager::clear_preview()
{
    if (Document *document = preview()) {
        clearing_preview_ = true;
        document->set_preview(false);
        clearing_preview_ = false;
    }
    preview_used_ = false;
}

void DocumentManager::move(int from, int to)
{
    // Out-of-range or equal indexes change nothing and emit nothing.
    if (from < 0 || to < 0 || from >= documents_.size() || to >= documents_.size() || from == to)
        return;
    documents_.move(from, to);
    emit record_changed();
}

DocumentFacts DocumentManager::facts_of(const Document *document) const
{
    DocumentFacts facts;
    if (!document)
        return facts;
    facts.encoding = document->encoding();
    facts.encoding_chosen = document->encoding_chosen();
    facts.line_ending = document->line_ending();
    // An untitled document has no file to identify, so its facts carry no disk identity.
    if (!document->path().isEmpty())
        facts.disk_identity = document->disk_identity();
    facts.binary_accepted = document->binary_accepted();
    return facts;
}

// Creates a managed document and wires it to the record and the watcher, but does not announce it:
// callers start it first and then call emit_added.
Document *DocumentManager::append(bool preview)
{
    auto *document = new Document(this);
    document->set_preview(preview);
    if (preview)
        preview_used_ = false;
    documents_.append(document);
    connect(document, &Document::snapshot_changed, this, &DocumentManager::record_changed);
    // The record names a snapshot from the first edit on, before its first
    // write (the document, connected first, has named it by now).
    connect(document->text_document(), &QTextDocument::modificationChanged, this,
            &DocumentManager::record_changed);
    // The old path is unwatched only when no other document still uses it; then the new path is
    // watched.
    connect(document, &Document::path_changed, this, [this, document](const QString &old) {
        if (!old.isEmpty() && !find_by_path(old))
            watcher_->unwatch(old);
        watch(document);
    });
    connect(document, &Document::preview_changed, this, [this, document] {
        // A preview that stops being one by any means other than clear_preview counts as used.
        if (!document->is_preview() && !clearing_preview_)
            preview_used_ = true;
    });
    return document;
}

void DocumentManager::emit_added(Document *document)
{
    emit added(document, index_of(document));
    emit record_changed();
}

void DocumentManager::watch(Document *document)
{
    // Untitled documents are never watched.
    if (!document->path().isEmpty())
        watcher_->watch(document->path());
}

Document *DocumentManager::new_untitled()
{
    Document *document = append(false);
    document->start_untitled();
    emit_added(document);
    return document;
}

// The document is bound to a path that need not exist yet; the path is watched so that the file's
// creation is noticed.
Document *DocumentManager::new_file_at(const QString &path)
{
    Document *document = append(false);
    document->start_new_file(path);
    emit_added(document);
    watch(document);
    return document;
}

// An open document for this path wins, then an existing file is opened; only otherwise is a new
// file bound to the path, without being written to disk here.
Document *DocumentManager::open_or_new(const QString &path, QString *notice)
{
    if (Document *existing = find_by_path(path))
        return existing;
    if (QFileInfo::exists(path))
        return open(path, false, DocumentFacts(), notice);
    return new_file_at(path);
}

Document *DocumentManager::open(const QString &path, bool preview, const DocumentFacts &facts,
                                QString *notice)
{
    if (Document *existing = find_by_path(path))
        return existing;
    // The stored encoding is forced on the read only when the user had chosen it; otherwise it is
    // detected.
    const std::optional<TextEncoding> chosen =
        facts.encoding_chosen ? facts.encoding : std::optional<TextEncoding>();
    const QFileInfo info(path);
    if (info.isFile() && info.size() >= background_threshold()) {
        Document *document = append(preview);
        document->start_file(path);
        // Only the flag is set here; the encoding itself is taken from the loaded file in the
        // read_finished handler.
        document->set_encoding_chosen(chosen.has_value());
        document->set_binary_accepted(facts.binary_accepted);
        emit_added(document);
        watch(document);
        Load load;
        load.path = path;
        load.chosen = chosen;
        load.own_file = true;
        load.name = path_base_name(path);
        load_in_background(document, load);
        return document;
    }
    // Taken before reading: a change made while reading shows up later.
    const FileIdentity before = read_file_identity(path);
    const FileRead file = read_for_document(path, chosen, false);
    if (!file.ok) {
        tell(tr("Open Failed"), tr("Could not open file:\n") + file.error);
        return nullptr;
    }
    // The question comes before any document is appended, so declining leaves nothing behind.
    if (file.looks_binary && !facts.binary_accepted && !confirm_binary(path_base_name(path)))
        return nullptr;
    Document *document = append(preview);
    document->start_file(path);
    document->set_encoding(file.decoded.encoding);
    document->set_encoding_chosen(chosen && file.decoded.encoding == *chosen);
    // The file's own first ending wins, then the stored one, then the platform's. A file with no
    // line break therefore keeps its stored ending, or else the native one.
    document->set_line_ending(
        file.line_ending.value_or(facts.line_ending.value_or(native_line_ending_kind())));
    // Set from the sniff, so a file that no longer looks binary drops an earlier acceptance.
    document->set_binary_accepted(file.looks_binary);
    emit_added(document);
    // The added signal goes out before the text is set; the document's views exist by the time its
    // text arrives.
    document->set_initial_text(file.decoded.text);
    document->remember_disk_state(before);
    if (read_file_identity(path) != before)
        recheck_later(document);
    watch(document);
    if (notice)
        *notice = line_break_notice(path_base_name(path), file.decoded.text);
    return document;
}

// Brings back a kept tab from its snapshot. Its journal is tried first, then a large snapshot is
// read in the background, and otherwise it is read at once. Null means no tab: the snapshot was
// unreadable, blank or declined.
Document *DocumentManager::restore(const RestoreRequest &request)
{
    // A temporary snapshot, or one with no real file, is restored as an untitled tab.
    const bool untitled = request.kind == SnapshotKind::Temp || request.real.isEmpty();
    const QString name = untitled ? untitled_title() : path_base_name(request.real);
    const DocumentFacts &facts = request.facts;
    // Shared by all three restore paths, including restore_journal: it applies the stored facts
    // and, for a document with a path, what it knows of the file on disk.
    const auto start = [&](Document *document) {
        document->start_restored(request.real, request.snapshot, request.kind);
        document->set_binary_accepted(facts.binary_accepted);
        document->set_encoding_chosen(facts.encoding_chosen);
        if (facts.encoding)
            document->set_encoding(*facts.encoding);
        if (facts.line_ending)
            document->set_line_ending(*facts.line_ending);
        if (document->path().isEmpty())
            return;
        if (facts.disk_identity) {
            // What the file was when the text was last read or saved: a
            // change made since, even before the last close, makes Save ask.
            document->remember_disk_state(*facts.disk_identity);
        } else {
            document->remember_disk_state();
            // The file was written after the unsaved text was kept: Save asks.
            const QFileInfo file(document->path());
            // A file modified later than its snapshot was written marks the document Changed, so a
            // save asks before overwriting.
            if (file.isFile() && file.lastModified() > QFileInfo(request.snapshot).lastModified())
                document->set_disk_state(DiskState::Changed);
        }
        // With no stored ending, the ending is read from the file as it is now, in the document's
        // encoding.
        if (!facts.line_ending && QFileInfo(document->path()).isFile()) {
            if (const auto ending = file_line_ending(document->path(), document->encoding()))
                document->set_line_ending(*ending);
        }
    };

    // Unsaved text with its journal: every edit and its undo steps.
    const QString journal = journal_path_for(request.snapshot);
    if (QFileInfo(journal).isFile()) {
        bool declined = false;
        if (Document *document = restore_journal(request, journal, start, &declined))
            return document;
        if (declined)
            return nullptr;
        // The journal could not be used: the snapshot alone, as without one.
    }

    if (QFileInfo(request.snapshot).size() >= background_threshold()) {
        Document *document = append(false);
        start(document);
        emit_added(document);
        watch(document);
        Load load;
        load.path = request.snapshot;
        // Snapshots are always read as UTF-8. The tab's encoding comes from the real file through
        // `encoding_source`, but only when no encoding was stored and the tab is not untitled.
        load.chosen = TextEncoding();  // snapshots are UTF-8
        if (!facts.encoding && !untitled)
            load.encoding_source = request.real;
        load.modified = true;
        load.restored = true;
        load.name = name;
        load_in_background(document, load);
        return document;
    }

    const TextReadResult read = read_text_file(request.snapshot);
    if (!read.ok) {
        // An unreadable snapshot is kept on disk and listed in kept_, not deleted.
        kept_.append(request.snapshot);
        return nullptr;
    }
    if (is_blank(read.text)) {
        // A blank snapshot holds nothing worth restoring; it is removed and no tab opens.
        QFile::remove(request.snapshot);
        return nullptr;
    }
    // The same sniff as for a file: a NUL near the start.
    const bool binary = read.text.leftRef(8192).contains(QChar(0));
    if (binary && !facts.binary_accepted && !confirm_binary(name)) {
        kept_.append(request.snapshot);
        return nullptr;
    }
    Document *document = append(false);
    start(document);
    if (binary)
        document->set_binary_accepted(true);
    // The tab keeps writing its file's encoding.
    if (!facts.encoding && !untitled && QFileInfo(request.real).isFile()) {
        // The whole real file is read here only to learn its encoding and first line ending; its
        // text is not used.
        const LoadedFile file = load_user_file(request.real, file_size_limit());
        if (file.ok) {
            document->set_encoding(file.decoded.encoding);
            if (!facts.line_ending && file.line_ending)
                document->set_line_ending(*file.line_ending);
        }
    }
    emit_added(document);
    document->set_initial_text(read.text);
    watch(document);
    return document;
}

// Restores a tab from its snapshot's journal of edits. It returns null when the journal cannot be
// used and sets `declined` only when the user refuses a binary file. Notes gathered on every
// return path go to pending_notes_ (see `finish`).
Document *DocumentManager::restore_journal(const RestoreRequest &request, const QString &journal,
                                           const std::function<void(Document *)> &start,
                                           bool *declined)
{
    const DocumentFacts &facts = request.facts;
    const QString name = request.kind == SnapshotKind::Temp || request.real.isEmpty()
                             ? untitled_title()
                             : path_base_name(request.real);
    const ParsedJournal parsed = read_journal(journal);
    QStringList notes;
    // A journal damaged after a usable base still restores everything up to the damage, and says
    // so.
    if (!parsed.damage.isEmpty() && parsed.has_base)
        notes << tr("The journal of %1 was damaged (%2); what came before it is back.")
                     .arg(name, parsed.damage);
    const auto set_aside = [&](const QString &why) {
        const QString moved = set_journal_aside(journal);
        // If the move fails, the note names the journal where it still lies.
        notes << tr("The journal of %1 %2; it was set aside in %3.")
                     .arg(name, why, QDir::toNativeSeparators(moved.isEmpty() ? journal : moved));
    };
    const auto finish = [&](Document *document) {
        pending_notes_.append(notes);
        return document;
    };
    if (!parsed.has_base) {
        set_aside(tr("could not be read (%1)").arg(parsed.damage));
        return finish(nullptr);
    }

    // A large file is read in the background, as an open reads it; its
    // checksum is checked and the edits replayed once it is in.
    if (parsed.base.kind == JournalBase::File) {
        // The real path is tried first, then the path the journal recorded. The first existing
        // file decides: a small one breaks out to the synchronous read below, while a large one is
        // loaded in the background and checked by checksum when it is in (replay_loaded).
        for (const QString &path : {request.real, parsed.base.path}) {
            if (path.isEmpty() || !QFileInfo(path).isFile())
                continue;
            if (QFileInfo(path).size() < background_threshold())
                break;
            Document *document = append(false);
            start(document);
            emit_added(document);
            watch(document);
            Load load;
            load.path = path;
            load.chosen = facts.encoding;
            load.restored = true;
            load.name = name;
            load.journal = std::make_shared<LoadJournal>();
            load.journal->path = journal;
            load.journal->parsed = parsed;
            load.journal->snapshot = request.snapshot;
            load_in_background(document, load);
            return finish(document);
        }
    }

    // What the edits start from: nothing, the text the journal holds, or
    // the file as it was read or saved (checked by its checksum).
    std::optional<QString> base_text;
    std::optional<FileRead> file;
    switch (parsed.base.kind) {
    case JournalBase::Empty:
        base_text = QString();
        break;
    case JournalBase::Text:
        base_text = parsed.base.text;
        break;
    case JournalBase::File:
        // A candidate file is the base only when its decoded text has the checksum the journal
        // recorded; a file edited elsewhere since then is skipped.
        for (const QString &path : {request.real, parsed.base.path}) {
            if (path.isEmpty() || !QFileInfo(path).isFile())
                continue;
            FileRead read = read_for_document(path, facts.encoding, facts.encoding_chosen);
            if (read.ok && text_checksum(read.decoded.text) == parsed.base.checksum) {
                base_text = read.decoded.text;
                file = std::move(read);
                break;
            }
        }
        break;
    }

    // The snapshot, and the edit of the journal it was written after.
    std::optional<QString> snapshot_text;
    int checkpoint = -1;
    {
        QFile snapshot(request.snapshot);
        if (snapshot.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = snapshot.readAll();
            const quint32 crc = crc32_of(bytes);
            // Searched from the newest checkpoint back, for one whose recorded size and CRC match
            // the snapshot's bytes and whose edit count the journal really holds.
            for (int i = parsed.checkpoints.size() - 1; i >= 0; --i) {
                const JournalCheckpoint &point = parsed.checkpoints.at(i);
                if (point.snapshot_bytes == bytes.size() && point.snapshot_crc == crc
                    && point.edits <= parsed.edits.size()) {
                    checkpoint = i;
                    break;
                }
            }
            // The snapshot's text is used only when its bytes are valid UTF-8; otherwise it stays
            // empty and cannot stand in later.
            if (first_invalid_utf8(bytes.constData(), bytes.size()) < 0)
                snapshot_text = decode_valid_utf8(bytes.constData(), bytes.size());
        }
    }

    QString text;
    bool clean = false;
    int first = 0;
    // With its base found, every edit is replayed from the first. The result counts as clean only
    // for an Empty or File base; a base carried inside the journal is never the file's.
    if (base_text) {
        text = *base_text;
        clean = parsed.base.kind != JournalBase::Text;
    } else if (checkpoint >= 0 && snapshot_text) {
        // The file changed since: the edits after the last snapshot, on it.
        const JournalCheckpoint &point = parsed.checkpoints.at(checkpoint);
        // The checkpoint's leading and trailing text are put back around the snapshot, and replay
        // resumes at its edit. For example, with edits at 40, edits 40 onwards are applied to that
        // text.
        text = point.leading + *snapshot_text + point.trailing;
        first = int(point.edits);
        notes << tr("%1 changed on disk since its journal began; undo reaches back "
                    "to the last snapshot.")
                     .arg(name);
    } else {
        set_aside(tr("does not belong to its text"));
        return finish(nullptr);
    }
    // The binary question arises only when the base came from a file, and declining keeps the
    // snapshot.
    if (file && file->looks_binary && !facts.binary_accepted && !confirm_binary(name)) {
        *declined = true;
        kept_.append(request.snapshot);
        return finish(nullptr);
    }

    Document *document = append(false);
    start(document);
    // An encoding stored with the tab wins over the one the base file was read in.
    if (file && !facts.encoding)
        document->set_encoding(file->decoded.encoding);
    if (file && file->looks_binary)
        document->set_binary_accepted(true);
    emit_added(document);
    const ReplayResult replay = document->resume_journal(journal, parsed, text, clean, first);
    // The snapshot's text instead of the journal's: the journal is kept
    // aside, the document modified.
    const auto snapshot_instead = [&](const QString &why) {
        document->let_go_of_journal();
        document->set_initial_text(*snapshot_text);
        document->text_document()->setModified(true);
        set_aside(why);
    };
    if (!replay.error.isEmpty()) {
        if (snapshot_text) {
            // The snapshot at least.
            snapshot_instead(tr("stopped: %1; the snapshot is back").arg(replay.error));
        } else {
            document->let_go_of_journal();
            set_aside(tr("stopped: %1; the text is back up to there").arg(replay.error));
        }
    } else if (snapshot_text && checkpoint < 0 && *snapshot_text != document->text()) {
        // A snapshot none of the journal's edits led to: its text is what
        // the user last saw kept, the journal's is not.
        snapshot_instead(tr("does not lead to its snapshot; the snapshot is back"));
    }
    // Nothing unsaved and nothing to redo: the journal has served.
    if (!document->is_modified() && document->journal_path().isEmpty() && QFileInfo(journal).isFile())
        QFile::remove(journal);
    watch(document);
    return finish(document);
}

QStringList DocumentManager::take_restore_notes()
{
    QStringList notes;
    // Swapping hands over the notes and leaves none pending, so each note is taken once.
    notes.swap(pending_notes_);
    return notes;
}

// Loads a file or snapshot on a worker through a DocumentLoader and wires its three signals. On
// read_finished it asks the binary question and sets the encoding, then starts feeding. On
// progress it updates the note. On fed it finishes the document, or hands over to replay_loaded
// when a journal waits.
void DocumentManager::load_in_background(Document *document, const Load &load)
{
    // The loader is a child of the document, so it is deleted along with the document.
    auto *loader = new DocumentLoader(document->text_document(), load.path, load.chosen, document);
    if (!load.encoding_source.isEmpty())
        loader->detect_encoding_of(load.encoding_source);
    document->begin_loading(loader, load.modified);
    emit loading_started(document);
    emit note(document,
              tr("Opening %1 (%2)...").arg(load.name, size_text(QFileInfo(load.path).size())));
    // The handlers run later, from the event loop, and test these guards before they touch either
    // object.
    const QPointer<Document> guard(document);
    const QPointer<DocumentLoader> reader(loader);
    // Shared by the read_finished and fed handlers, which both capture it by value; the notice
    // found when reading is shown only once feeding is done.
    const auto notice = std::make_shared<QString>();
    // A file's identity before the read; a restored snapshot's file keeps
    // what the restore found.
    const FileIdentity before = load.own_file ? read_file_identity(load.path) : FileIdentity();

    connect(loader, &DocumentLoader::read_finished, this, [=] {
        if (!guard || !reader)
            return;
        // The question below runs an event loop in which the tab, and so the
        // document and its loader, may close.
        const bool ok = reader->file().ok;
        const QString error = reader->file().error;
        // A failed read is never accepted. A successful one is accepted when it does not look
        // binary or the document already accepted binary content.
        bool accepted = ok && (!reader->file().looks_binary || guard->binary_accepted());
        if (ok && !accepted) {
            accepted = confirm_binary(load.name);
            if (!guard || !reader || guard->is_closed())
                return;
            guard->set_binary_accepted(accepted);
        }
        // A failed or refused load takes its tab away. A restored one keeps its snapshot on disk
        // and in kept_, which is the journal's snapshot when a journal was being restored.
        if (!accepted) {
            emit note(guard, QString());
            if (!ok)
                tell(tr("Open Failed"), tr("Could not open file:\n") + error);
            if (load.restored)
                kept_.append(load.journal ? load.journal->snapshot : load.path);
            if (guard)
                remove(guard, load.restored);
            return;
        }
        const LoadedFile &file = reader->file();
        // The document's own file takes the encoding and ending it was read with. A restored
        // snapshot takes them from the source file, when one was asked for and could be read.
        if (load.encoding_source.isEmpty() && load.own_file) {
            guard->set_encoding(file.decoded.encoding);
            guard->set_line_ending(file.line_ending.value_or(native_line_ending_kind()));
        } else if (reader->detected_encoding()) {
            guard->set_encoding(*reader->detected_encoding());
            if (const auto ending = file_line_ending(load.encoding_source, guard->encoding()))
                guard->set_line_ending(*ending);
        }
        *notice = reader->notice();
        // Views learn the final line count before the first piece goes in.
        emit text_arriving(guard, reader->line_count());
        reader->feed();
    });
    connect(loader, &DocumentLoader::progress, this, [=](int percent) {
        if (guard)
            emit note(guard, tr("Loading %1... %2 %").arg(load.name).arg(percent));
    });
    connect(loader, &DocumentLoader::fed, this, [=] {
        if (!guard)
            return;
        // With a journal, finishing waits until its edits are replayed onto the text just fed.
        if (load.journal) {
            replay_loaded(guard, load.journal,
                          reader ? reader->checksum() : text_checksum(guard->text()));
            return;
        }
        emit loading_finished(guard);
        // The checksum comes from the loader while it still exists; otherwise none is passed.
        guard->finish_loading(load.modified, reader ? std::optional<TextChecksum>(reader->checksum())
                                                    : std::nullopt);
        // The document's own file keeps the identity taken before the read, and is checked again
        // if that changed while it was read. A restored file is checked at once.
        if (load.own_file) {
            guard->remember_disk_state(before);
            // Written while it was read: what is shown is checked again.
            if (read_file_identity(load.path) != before)
                recheck_later(guard);
        } else if (!guard->path().isEmpty()) {
            // A restored document: its file may have changed since.
            check(guard);
        }
        emit note(guard, QString());
        if (!notice->isEmpty())
            tell(tr("Special Characters"), *notice);
    });
    // Started only after every connection is made, so no signal is missed.
    loader->start();
}

// Replays a journal's edits onto a large text once it has been fed in, provided the text's
// checksum is the journal's base. Otherwise the snapshot stands and the journal is set aside.
void DocumentManager::replay_loaded(Document *document, std::shared_ptr<LoadJournal> journal,
                                    const TextChecksum &checksum)
{
    const ParsedJournal &parsed = journal->parsed;
    const QString name = document->display_name();
    // The common ending: the document keeps the journal, finishes loading with its current
    // modified state, and is checked against the disk.
    const auto done = [this, document, journal](const QStringList &notes) {
        emit document->replay_finished();
        document->continue_journal(journal->path, journal->parsed);
        emit loading_finished(document);
        document->finish_loading(document->text_document()->isModified(), std::nullopt, true);
        check(document);
        emit note(document, QString());
        if (!notes.isEmpty())
            emit note(document, notes.join(QLatin1Char(' ')));
    };
    if (checksum != parsed.base.checksum) {
        // Not the text the journal starts from: the snapshot, if there is
        // one, else the file as it is now; the journal is kept aside.
        const QString moved = set_journal_aside(journal->path);
        const TextReadResult snapshot = read_text_file(journal->snapshot);
        if (snapshot.ok)
            document->set_initial_text(snapshot.text);
        // Modified only when the snapshot could be read and replaced the text; otherwise the
        // file's text stands unmodified.
        document->text_document()->setModified(snapshot.ok);
        journal->path.clear();
        emit loading_finished(document);
        document->finish_loading(snapshot.ok);
        check(document);
        emit note(document, tr("The journal of %1 does not belong to its file; it was set "
                               "aside in %2.")
                                .arg(name, QDir::toNativeSeparators(moved)));
        return;
    }
    // The file's own text: undoing every edit comes back to it unmodified.
    document->text_document()->setModified(false);
    // In slices, so that the window never waits long; keys are not taken
    // until the last one.
    emit document->replay_started();
    const QPointer<Document> guard(document);
    auto next = std::make_shared<int>(0);
    auto step = std::make_shared<std::function<void()>>();
    // The next slice holds the function; the function only knows of itself.
    const std::weak_ptr<std::function<void()>> self = step;
    *step = [this, guard, journal, next, self, done] {
        if (!guard || guard->is_closed())
            return;
        QElapsedTimer clock;
        clock.start();
        const QVector<JournalEdit> &edits = journal->parsed.edits;
        // Edits are applied 64 at a time until 15 ms have passed, and the remaining edits wait for
        // the next turn of the event loop.
        while (*next < edits.size() && clock.elapsed() < 15) {
            const ReplayResult result =
                replay_edits(guard->text_document(), edits, *next, 64);
            *next += result.applied;
            // A failing edit ends the replay there: the text keeps what was applied up to it, and
            // the journal is set aside and released.
            if (!result.error.isEmpty()) {
                set_journal_aside(journal->path);
                done({tr("The journal of %1 stopped: %2; the text is back up to "
                         "there.")
                          .arg(guard->display_name(), result.error)});
                guard->let_go_of_journal();
                return;
            }
        }
        if (*next < edits.size()) {
            // Progress counts edits applied: 320 of 1280 reads as 25 %.
            emit note(guard, tr("Bringing back the edits of %1... %2 %")
                                 .arg(guard->display_name())
                                 .arg(*next * 100 / std::max(1, edits.size())));
            QTimer::singleShot(0, this, [again = self.lock()] { (*again)(); });
            return;
        }
        done({});
    };
    (*step)();
}

// Compares a document with its file on disk and acts on the difference. A vanished file marks it
// Gone and modified; a changed file marks it Changed if it has unsaved edits, and otherwise
// reloads it.
void DocumentManager::check(Document *document)
{
    if (!document || document->is_closed() || document->is_loading() || document->path().isEmpty())
        return;
    // A file bound to a path that did not exist yet has nothing to lose.
    if (!document->disk_identity().exists && !QFileInfo::exists(document->path()))
        return;
    switch (document->check_disk()) {
    case FileChange::Unchanged:
        return;
    case FileChange::Gone:
        // Already marked as gone: nothing more to do.
        if (document->gone_from_disk())
            return;
        document->set_disk_state(DiskState::Gone);
        // Modified, so that hot exit keeps the text and closing asks; an
        // untouched preview holds nothing of the user's.
        if (!document->is_preview())
            document->text_document()->setModified(true);
        return;
    case FileChange::Changed:
        break;
    }
    if (document->is_modified()) {
        document->set_disk_state(DiskState::Changed);
        return;
    }
    reload(document);
}

void DocumentManager::check_all()
{
    // The list is copied, because check can ask questions and reload, during which documents_ may
    // change.
    const QVector<Document *> open = documents_;
    for (Document *document : open)
        check(document);
}

void DocumentManager::check_path(const QString &path)
{
    const QString key = canonical_key(path);
    const QVector<Document *> open = documents_;
    for (Document *document : open) {
        if (!document->path().isEmpty() && canonical_key(document->path()) == key)
            check(document);
    }
}

// Reads the file again into the document. `asked` marks a user's request: only then is a missing
// file reported, and a recheck after an overlapping write reloads rather than merely checks. A
// background read returns false and reports later.
bool DocumentManager::reload(Document *document, bool asked)
{
    if (!document || document->is_loading() || document->path().isEmpty())
        return false;
    if (asked && !QFileInfo(document->path()).isFile()) {
        tell(tr("Reload Failed"), tr("%1: No such file").arg(document->path()));
        return false;
    }
    const QString path = document->path();
    // A chosen encoding is preferred again, but only where it decodes exactly (force is false).
    const std::optional<TextEncoding> preferred =
        document->encoding_chosen() ? document->encoding() : std::optional<TextEncoding>();
    const FileIdentity before = read_file_identity(path);
    if (before.size >= background_threshold()) {
        // A large file is read and decoded on a worker; what it read is
        // taken in when it is done, if it still may be.
        Reading &reading = readings_[document];
        // A second request while a read is under way only raises `asked`; the read already running
        // serves it.
        reading.asked = reading.asked || asked;
        if (reading.watcher)
            return false;
        reading.watcher = new QFutureWatcher<FileRead>(document);
        emit note(document,
                  tr("Reading %1 again (%2)...").arg(path_base_name(path), size_text(before.size)));
        connect(reading.watcher, &QFutureWatcher<FileRead>::finished, this,
                [this, document, before] {
                    // remove() takes the entry when the document closes, so a finished read is
                    // ignored then.
                    if (!readings_.contains(document))
                        return;  // closed meanwhile
                    Reading done = readings_.take(document);
                    const FileRead file = done.watcher->result();
                    done.watcher->deleteLater();
                    emit note(document, QString());
                    // Typed into meanwhile: the user's text stays, and the file is
                    // another program's now.
                    if (!done.asked && document->is_modified()) {
                        document->set_disk_state(DiskState::Changed);
                        return;
                    }
                    take_in(document, file, before, done.asked);
                });
        reading.watcher->setFuture(QtConcurrent::run(
            [path, preferred] { return read_for_document(path, preferred, false); }));
        return false;
    }
    return take_in(document, read_for_document(path, preferred, false), before, asked);
}

// Puts a completed read into the document, provided the file stayed as it was when the read began.
// It returns true only when the text was replaced.
bool DocumentManager::take_in(Document *document, const FileRead &file, const FileIdentity &before,
                              bool asked)
{
    const QPointer<Document> guard(document);
    const QString path = document->path();
    if (!file.ok) {
        emit note(document, file.error);
        return false;
    }
    // Another program is still writing: what was read may be half of it.
    if (read_file_identity(path) != before) {
        recheck_later(document, asked);
        return false;
    }
    // The question runs an event loop, so the guard is checked before the document is touched
    // again.
    if (file.looks_binary && !document->binary_accepted()) {
        const bool accepted = confirm_binary(path_base_name(path));
        if (!guard || guard->is_closed())
            return false;
        if (!accepted) {
            // The tab keeps what it showed, which is no longer the file's.
            document->text_document()->setModified(true);
            document->set_disk_state(DiskState::Changed);
            return false;
        }
        document->set_binary_accepted(true);
    }
    document->replace_text(file.decoded.text);
    document->set_encoding(file.decoded.encoding);
    if (file.line_ending)
        document->set_line_ending(*file.line_ending);
    // The text now matches the file, so the document is unmodified, and `before` is remembered as
    // its disk state.
    document->text_document()->setModified(false);
    document->remember_disk_state(before);
    emit note(document, QString());
    return true;
}

// Replaces the document's text with the file decoded as `encoding` by force, so even bytes that
// are not valid in it are shown, with U+FFFD for them. It asks no binary question.
bool DocumentManager::reopen_with_encoding(Document *document, const TextEncoding &encoding)
{
    if (!document || document->is_loading() || document->path().isEmpty())
        return false;
    const QString path = document->path();
    const FileIdentity before = read_file_identity(path);
    const FileRead file = read_for_document(path, encoding, true);
    if (!file.ok) {
        tell(tr("Open Failed"), tr("Could not open file:\n") + file.error);
        return false;
    }
    document->replace_text(file.decoded.text);
    document->set_encoding(file.decoded.encoding);
    document->set_encoding_chosen(true);
    if (file.line_ending)
        document->set_line_ending(*file.line_ending);
    document->text_document()->setModified(false);
    document->remember_disk_state(before);
    if (read_file_identity(path) != before)
        recheck_later(document);
    // An inexact decode is reported after the text is in, because saving would write U+FFFD in
    // place of those bytes.
    if (!file.decoded.exact)
        tell(tr("Reopen with Encoding"),
             tr("Some bytes of %1 are not valid %2; they are shown as \uFFFD. Saving "
                "writes that character in their place.")
                 .arg(path_base_name(path), file.decoded.encoding.display_name()));
    return true;
}

void DocumentManager::recheck_later(Document *document, bool reload_then)
{
    // One single-shot timer per document, parented to it; a request to reload sticks until the
    // timer fires.
    Recheck &recheck = rechecks_[document];
    recheck.reload = recheck.reload || reload_then;
    if (!recheck.timer) {
        recheck.timer = new QTimer(document);
        recheck.timer->setSingleShot(true);
        connect(recheck.timer, &QTimer::timeout, this, [this, document] {
            // The flag is read and cleared before acting, so a later request starts fresh.
            const bool asked = rechecks_.value(document).reload;
            rechecks_[document].reload = false;
            if (asked)
                reload(document, true);
            else
                check(document);
        });
    }
    // Restarted by every new overlap: the file must stay still for a while.
    recheck.timer->start(settle_ms_);
}

void DocumentManager::set_settle_ms(int ms)
{
    // Negative values become 0 here, while the watcher receives the value as given.
    settle_ms_ = qMax(0, ms);
    watcher_->set_settle_ms(ms);
}

// Re-points documents at or under `from` to the matching path under `to`. For example, with `from`
// "/a" a document at "/a/b/c.txt" moves to `to` + "/b/c.txt", its tail taken from the canonical
// key.
void DocumentManager::follow_move(const QString &from, const QString &to)
{
    const QString from_key = canonical_key(from);
    const QVector<Document *> open = documents_;
    for (Document *document : open) {
        const QString path = document->path();
        if (path.isEmpty())
            continue;
        // The old path no longer exists, so compare by key as it was spelt.
        const QString key = canonical_key(path);
        QString moved;
        if (key == from_key)
            moved = to;
        else if (key.startsWith(from_key + QLatin1Char('/')))
            moved = to + key.mid(from_key.size());
        else
            continue;
        document->set_path(moved);
        // The disk state is taken afresh at the new path, so the move is not reported as a change.
        document->remember_disk_state();
    }
}

void DocumentManager::mark_deleted(const QString &path)
{
    const QVector<Document *> open = documents_;
    for (Document *document : open) {
        // Only documents at or under the deleted path whose file is really gone are checked.
        if (!document->path().isEmpty() && is_within(document->path(), path)
            && !QFileInfo::exists(document->path()))
            check(document);
    }
}

// Saving to a path other than the document's own, or from an untitled document, never asks.
// Otherwise the user is asked before a file changed on disk is overwritten.
bool DocumentManager::may_overwrite(Document *document, const QString &path)
{
    if (path != document->path() || document->path().isEmpty())
        return true;
    // A change already noted counts, as does one found now in a file that existed when last seen.
    const bool changed =
        document->changed_on_disk()
        || (document->disk_identity().exists && document->check_disk() == FileChange::Changed);
    if (!changed)
        return true;
    const QString name = path_base_name(path);
    return ask(
        tr("File Changed"),
        tr("%1 changed on disk since it was opened.\nOverwrite it with this text?").arg(name),
        name);
}

bool DocumentManager::save(Document *document, const QString &path, const QString &failure_title)
{
    const QPointer<Document> guard(document);
    if (!may_overwrite(document, path) || !guard || guard->is_closed())
        return false;
    EncodedText bytes = document->encoded();
    if (!bytes.ok()) {
        const QString text = document->text();
        const int line = 1 + int(text.leftRef(bytes.bad_position).count(QLatin1Char('\n')));
        const QString name = document->display_name();
        const bool utf8 =
            ask(tr("Save"),
                tr("%1 cannot hold the character %2 on line %3.\nSave %4 as UTF-8 instead?")
                    .arg(document->encoding().display_name(), character_text(bytes.bad_character))
                    .arg(line)
                    .arg(name),
                name);
        if (!utf8 || !guard || guard->is_closed())
            return false;
        // The fallback is UTF-8, no longer marked as chosen. If even that cannot encode the text,
        // the save ends without a message.
        document->set_encoding(TextEncoding());
        document->set_encoding_chosen(false);
        bytes = document->encoded();
        if (!bytes.ok())
            return false;
    }
    QString error;
    if (document->save_to(path, bytes, &error)) {
        emit saved(document);
        return true;
    }
    tell(failure_title, tr("Could not save file:\n") + error);
    return false;
}

void DocumentManager::close(Document *document) { remove(document, false); }

void DocumentManager::close_keeping_snapshot(Document *document) { remove(document, true); }

// Takes a document out of the manager. It announces the removal, drops its recheck timer and any
// pending read, unwatches its path if no other document shares it, closes it, and deletes it
// later.
void DocumentManager::remove(Document *document, bool keep_snapshot)
{
    if (!document || !documents_.contains(document))
        return;
    emit removing(document);
    documents_.removeOne(document);
    // take() gives an empty entry when none exists, and deleting its null timer does nothing.
    delete rechecks_.take(document).timer;
    // A read under way finishes unheard; its watcher goes with the document.
    if (const Reading reading = readings_.take(document); reading.watcher)
        reading.watcher->disconnect(this);
    if (!document->path().isEmpty() && !find_by_path(document->path()))
        watcher_->unwatch(document->path());
    if (keep_snapshot)
        document->close_keeping_snapshot();
    else
        document->close();
    // Views may still have events queued for its text.
    document->deleteLater();
    emit record_changed();
}

void DocumentManager::close_all()
{
    // Removes every document from a copy of the list, since remove() changes documents_.
    const QVector<Document *> closing = documents_;
    for (Document *document : closing)
        remove(document, false);
    preview_used_ = false;
}

void DocumentManager::flush_snapshots()
{
    const QVector<Document *> open = documents_;
    for (Document *document : open)
        document->flush_snapshot();
}

bool DocumentManager::ask(const QString &title, const QString &text, const QString &about)
{
    // Without a questions object, every question counts as answered "no".
    return questions_ && questions_->confirm(title, text, about);
}

void DocumentManager::tell(const QString &title, const QString &text)
{
    // Without a questions object, the message is dropped.
    if (questions_)
        questions_->tell(title, text);
}

bool DocumentManager::confirm_binary(const QString &name)
{
    return ask(tr("Open File"), tr("%1 looks like a binary file; open anyway?").arg(name), name);
}
