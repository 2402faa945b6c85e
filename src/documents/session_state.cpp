// The per-document state file and the registry of running copies.
#include "documents/session_state.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QUuid>

#include "settings/json.h"
#include "settings/json_format.h"
#include "settings/state_paths.h"
#include "settings/text_io.h"

namespace {

// Keeps the per-document state file as JSON and tracks running copies through lock files.
// read_session_state parses a whole file, passing each entry through state_from, which drops
// entries without a path or snapshot and keeps each fact only where it parses. write_session_state
// builds the file with state_json and writes it atomically. find_state picks a document's entry,
// preferring its snapshot over its path. CopyRegistry gives each copy a random id, holds a lock
// file named after it, and is_alive probes other copies' lock files to decide whether their
// entries may be taken over.
constexpr int STATE_VERSION = 1;
// Larger state files are not ours to read.
constexpr qint64 MAX_STATE_BYTES = 16 * 1024 * 1024;
// How long a lock taken on another machine counts as a running copy.
constexpr qint64 REMOTE_LOCK_LIFE_MS = 24LL * 60 * 60 * 1000;

// A missing key or a non-string value gives a null QString, which callers treat as absent through
// isEmpty.
QString text_member(const json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? qstr(it->get<std::string>()) : QString();
}

// Anything but a JSON true reads as false, so a missing or mistyped flag is off.
bool bool_member(const json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

// Only integer JSON numbers count: a value such as 12.5, a string or a missing key gives nullopt.
template <typename T> std::optional<T> number_member(const json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<T>();
}

// Size, time and ids are written only for an existing file, so a missing file is stored as just
// {"exists": false}.
json identity_json(const FileIdentity &identity)
{
    json out = json::object();
    out["exists"] = identity.exists;
    if (identity.exists) {
        out["size"] = identity.size;
        out["modified_ns"] = identity.modified_ns;
        out["file_id"] = identity.file_id;
        out["device_id"] = identity.device_id;
    }
    return out;
}

// A file that does not exist needs nothing more. An existing one needs both size and modified_ns,
// else the whole identity is dropped; file_id and device_id fall back to 0.
std::optional<FileIdentity> identity_from(const json &object)
{
    if (!object.is_object())
        return std::nullopt;
    FileIdentity identity;
    identity.exists = bool_member(object, "exists");
    if (!identity.exists)
        return identity;
    const auto size = number_member<qint64>(object, "size");
    const auto modified = number_member<qint64>(object, "modified_ns");
    if (!size || !modified)
        return std::nullopt;
    identity.size = *size;
    identity.modified_ns = *modified;
    identity.file_id = number_member<quint64>(object, "file_id").value_or(0);
    identity.device_id = number_member<quint64>(object, "device_id").value_or(0);
    return identity;
}

// The owner is always written, even when empty. Path and snapshot are written only when set, and
// bom and encoding_chosen only together with an encoding.
json state_json(const DocumentState &state)
{
    json out = json::object();
    out["owner"] = sstr(state.owner);
    if (!state.path.isEmpty())
        out["path"] = sstr(state.path);
    if (!state.snapshot.isEmpty())
        out["snapshot"] = sstr(state.snapshot);
    const DocumentFacts &facts = state.facts;
    if (facts.encoding) {
        out["encoding"] = facts.encoding->codec_name().toStdString();
        out["bom"] = facts.encoding->has_bom();
        out["encoding_chosen"] = facts.encoding_chosen;
    }
    if (facts.line_ending)
        out["line_ending"] = sstr(line_ending_name(*facts.line_ending));
    if (facts.disk_identity)
        out["disk"] = identity_json(*facts.disk_identity);
    out["binary_accepted"] = facts.binary_accepted;
    return out;
}

std::optional<DocumentState> state_from(const json &object)
{
    if (!object.is_object())
        return std::nullopt;
    DocumentState state;
    state.owner = text_member(object, "owner");
    state.path = text_member(object, "path");
    state.snapshot = text_member(object, "snapshot");
    // An entry naming neither a file nor a snapshot cannot belong to any document, so it is
    // skipped.
    if (state.path.isEmpty() && state.snapshot.isEmpty())
        return std::nullopt;
    DocumentFacts &facts = state.facts;
    const QString codec = text_member(object, "encoding");
    if (!codec.isEmpty()) {
        const TextEncoding encoding =
            TextEncoding::named(codec.toLatin1(), bool_member(object, "bom"));
        // An unknown codec name leaves the encoding unset and also drops encoding_chosen.
        if (encoding.is_valid()) {
            facts.encoding = encoding;
            facts.encoding_chosen = bool_member(object, "encoding_chosen");
        }
    }
    facts.line_ending = line_ending_named(text_member(object, "line_ending"));
    const auto disk = object.find("disk");
    // A disk member that is present but malformed leaves disk_identity empty, as when it is
    // missing.
    if (disk != object.end())
        facts.disk_identity = identity_from(*disk);
    facts.binary_accepted = bool_member(object, "binary_accepted");
    return state;
}

}  // namespace

bool DocumentState::operator==(const DocumentState &other) const
{
    const DocumentFacts &a = facts;
    const DocumentFacts &b = other.facts;
    return owner == other.owner && path == other.path && snapshot == other.snapshot
           && a.encoding == b.encoding && a.encoding_chosen == b.encoding_chosen
           && a.line_ending == b.line_ending && a.disk_identity == b.disk_identity
           && a.binary_accepted == b.binary_accepted;
}

QString session_state_path() { return APP_DATA_DIR + QStringLiteral("/session_state.json"); }

// A missing file gives an empty list without an error, as at the first start. A file over
// MAX_STATE_BYTES, unparsable JSON or a non-object root gives an empty list and sets `error`.
QVector<DocumentState> read_session_state(const QString &path, QString *error)
{
    QVector<DocumentState> states;
    QFile file(path);
    if (!file.exists())
        return states;
    const auto fail = [&](const QString &why) {
        if (error)
            *error = path + QStringLiteral(": ") + why;
        return QVector<DocumentState>();
    };
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    if (file.size() > MAX_STATE_BYTES)
        return fail(QCoreApplication::translate("SessionState", "too large"));
    // Parsing without exceptions turns bad JSON into a discarded value, which the object test
    // below rejects.
    const json root = json::parse(file.readAll().toStdString(), nullptr, false);
    if (!root.is_object())
        return fail(QCoreApplication::translate("SessionState", "not a state file"));
    const auto documents = root.find("documents");
    // A well-formed file without a "documents" array reads as empty, with no error.
    if (documents == root.end() || !documents->is_array())
        return states;
    for (const json &entry : *documents) {
        if (auto state = state_from(entry))
            states.append(*state);
    }
    return states;
}

bool write_session_state(const QString &path, const QVector<DocumentState> &states)
{
    json root = json::object();
    root["version"] = STATE_VERSION;
    json documents = json::array();
    for (const DocumentState &state : states)
        documents.push_back(state_json(state));
    root["documents"] = documents;
    // Returns false without writing anything when the folder cannot be made.
    if (!make_private_dir(QFileInfo(path).absolutePath()))
        return false;
    return write_file_atomic(path, format_json(root), nullptr,
                             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Example: the entries hold {path "/a", snapshot "X"}, and a document has path "/a" and snapshot
// "Y". No entry names "Y", and the path match is refused because both sides have a snapshot, so
// the result is null. The pointer points into `states` and is valid while that vector is
// unchanged.
const DocumentState *find_state(const QVector<DocumentState> &states, const QString &snapshot,
                                const QString &path)
{
    if (!snapshot.isEmpty()) {
        for (const DocumentState &state : states) {
            if (state.snapshot == snapshot)
                return &state;
        }
    }
    if (!path.isEmpty()) {
        for (const DocumentState &state : states) {
            if (state.path == path && (snapshot.isEmpty() || state.snapshot.isEmpty()))
                return &state;
        }
    }
    return nullptr;
}

// Every construction draws a new id of 32 lower-case hex digits, so each run counts as a new copy.
CopyRegistry::CopyRegistry(const QString &folder)
    : folder_(folder), id_(QString::fromLatin1(QUuid::createUuid().toByteArray(QUuid::Id128)))
{}

// Unlocking deletes this copy's lock file, which tells other copies it is gone.
CopyRegistry::~CopyRegistry()
{
    if (lock_)
        lock_->unlock();
}

bool CopyRegistry::claim()
{
    // A second call after success returns true without doing anything; a folder that cannot be
    // made gives false.
    if (lock_ || !make_private_dir(folder_))
        return bool(lock_);
    auto lock =
        std::make_unique<QLockFile>(folder_ + QLatin1Char('/') + id_ + QStringLiteral(".lock"));
    // A stale time of 0 turns off age-based staleness, so only a dead holder frees the lock.
    // tryLock(0) does not wait.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    lock_ = std::move(lock);
    return true;
}

bool CopyRegistry::is_alive(const QString &id) const
{
    if (id.isEmpty())
        return false;
    if (id == id_)
        return true;
    const QString path = folder_ + QLatin1Char('/') + id + QStringLiteral(".lock");
    if (!QFileInfo::exists(path))
        return false;
    QLockFile lock(path);
    // Only a holder that no longer runs makes the lock stale.
    lock.setStaleLockTime(0);
    // Taking the lock succeeds only when its holder no longer runs.
    if (lock.tryLock(0)) {
        lock.unlock();  // removes the file: that copy is gone
        return false;
    }
    // Any other failure, such as a permission error, counts the copy as gone.
    if (lock.error() != QLockFile::LockFailedError)
        return false;
    qint64 pid = 0;
    QString host;
    QString application;
    // A lock that is held but whose details cannot be read counts as alive.
    if (!lock.getLockInfo(&pid, &host, &application))
        return true;
    // On this machine a dead holder would already have let tryLock succeed, so a held lock means a
    // live copy.
    if (host.isEmpty() || host == QSysInfo::machineHostName())
        return true;
    const QDateTime taken = QFileInfo(path).lastModified();
    // For a remote host, age decides: a lock file last touched 30 hours ago is past the 24-hour
    // life and counts as gone.
    return taken.msecsTo(QDateTime::currentDateTime()) < REMOTE_LOCK_LIFE_MS;
}
