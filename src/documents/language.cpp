// Language detection, the language list and the picks' state file.
#include "documents/language.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QtConcurrent>

#include <KSyntaxHighlighting/Repository>

#include <algorithm>
#include <memory>
#include <mutex>

#include "settings/json.h"
#include "settings/state_file.h"
#include "settings/state_paths.h"

using KSyntaxHighlighting::Definition;

namespace {

constexpr int STATE_VERSION = 1;
constexpr qint64 MAX_STATE_BYTES = 512 * 1024;

// The library's "None" is plain text, which is ours to name.
Definition usable(const Definition &definition)
{
    // An invalid Definition stands for plain text, so a definition that is hidden or has no
    // translated section counts the same as no match at all.
    return definition.isValid() && !definition.isHidden()
                   && !definition.translatedSection().isEmpty()
               ? definition
               : Definition();
}

}  // namespace

namespace {

// Guards `repository`, which both the worker started below and syntax_repository() may fill.
std::mutex repository_mutex;
std::unique_ptr<KSyntaxHighlighting::Repository> repository;
QFuture<void> repository_loading;
// A future nobody set says it started and finished: this says whether ours did.
bool repository_loading_started = false;

}  // namespace

// Only the first call starts the worker; every later call returns at once, whether or not the load
// has finished.
void prepare_syntax_repository()
{
    if (repository_loading_started)
        return;
    repository_loading_started = true;
    // The slow construction happens outside the lock; the result is installed only if no
    // repository is there yet, so whichever was installed first stays.
    repository_loading = QtConcurrent::run([] {
        auto loaded = std::make_unique<KSyntaxHighlighting::Repository>();
        const std::lock_guard<std::mutex> lock(repository_mutex);
        if (!repository)
            repository = std::move(loaded);
    });
}

KSyntaxHighlighting::Repository &syntax_repository()
{
    // Returns at once when loading was never started, since that future counts as finished.
    repository_loading.waitForFinished();
    const std::lock_guard<std::mutex> lock(repository_mutex);
    // Nothing was loaded in the background: the repository is built here, on the calling thread.
    if (!repository)
        repository = std::make_unique<KSyntaxHighlighting::Repository>();
    return *repository;
}

bool syntax_repository_ready()
{
    // True when loading was never started or the worker has finished.
    return !repository_loading_started || repository_loading.isFinished();
}

void when_syntax_repository_ready(QObject *context, const std::function<void()> &then)
{
    if (syntax_repository_ready()) {
        then();
        return;
    }
    // The watcher is a child of `context`, so when `context` is destroyed first the watcher and
    // its connection go with it, and `then` never runs.
    auto *watcher = new QFutureWatcher<void>(context);
    QObject::connect(watcher, &QFutureWatcher<void>::finished, context, [watcher, then] {
        watcher->deleteLater();
        then();
    });
    // The connection is made before setFuture so that a finish reported during setFuture is not
    // missed.
    watcher->setFuture(repository_loading);
}

Definition language_for_file(const QString &path, const QByteArray &head)
{
    if (path.isEmpty())
        return Definition();
    const QString name = QFileInfo(path).fileName();
    // Only the last path component is matched, so folder names never pick a language.
    Definition found = usable(syntax_repository().definitionForFileName(name));
    if (found.isValid())
        return found;
    // Content types only where the name says nothing: "notes.txt" that
    // happens to start with "#!" stays plain text.
    static const QMimeDatabase mime_types;
    const QMimeType type = mime_types.mimeTypeForFileNameAndData(name, head);
    // The default type (unknown binary data) and plain text both mean no language rather than a
    // lookup.
    if (!type.isValid() || type.isDefault() || type.name() == QLatin1String("text/plain"))
        return Definition();
    found = usable(syntax_repository().definitionForMimeType(type.name()));
    if (found.isValid())
        return found;
    // Aliases are tried in the order the type lists them, and the first usable match wins.
    for (const QString &alias : type.aliases()) {
        found = usable(syntax_repository().definitionForMimeType(alias));
        if (found.isValid())
            return found;
    }
    return Definition();
}

Definition language_named(const QString &name)
{
    return name.isEmpty() ? Definition() : usable(syntax_repository().definitionForName(name));
}

CommentMarkers comment_markers_of(const Definition &definition)
{
    CommentMarkers markers;
    if (!definition.isValid())
        return markers;
    markers.line = definition.singleLineCommentMarker();
    const QPair<QString, QString> block = definition.multiLineCommentMarker();
    // A block marker needs both halves: a definition giving only one of them gets no block
    // comments, while its line marker is copied as it is, possibly empty.
    if (!block.first.isEmpty() && !block.second.isEmpty()) {
        markers.block_start = block.first;
        markers.block_end = block.second;
    }
    return markers;
}

QVector<Definition> pickable_languages()
{
    QVector<Definition> list;
    const auto all = syntax_repository().definitions();
    for (const Definition &definition : all) {
        if (usable(definition).isValid())
            list.append(definition);
    }
    // The sort is stable, so two entries with the same section and name keep the repository's
    // order.
    std::stable_sort(list.begin(), list.end(), [](const Definition &a, const Definition &b) {
        const int section = QString::localeAwareCompare(a.translatedSection(), b.translatedSection());
        if (section != 0)
            return section < 0;
        return QString::localeAwareCompare(a.translatedName(), b.translatedName()) < 0;
    });
    return list;
}

QString LanguageChoices::choice_for(const QString &path) const
{
    // A linear scan, bounded by MAX_FILES entries.
    for (const Entry &entry : entries_) {
        if (entry.path == path)
            return entry.name;
    }
    return QString();
}

bool LanguageChoices::set_choice(const QString &path, const QString &name)
{
    if (path.isEmpty())
        return false;
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [&](const Entry &entry) { return entry.path == path; });
    // A pick that is already first with the same name changes nothing. Anywhere else it is taken
    // out and put back at the front, so re-picking the same name for the third entry still returns
    // true.
    if (it != entries_.end()) {
        if (it == entries_.begin() && it->name == name)
            return false;
        entries_.erase(it);
    } else if (name.isEmpty()) {
        return false;
    }
    if (!name.isEmpty())
        entries_.prepend({path, name});
    // Over the limit, the oldest picks at the back are dropped.
    while (entries_.size() > MAX_FILES)
        entries_.removeLast();
    return true;
}

bool LanguageChoices::rename(const QString &from, const QString &to)
{
    const QString name = choice_for(from);
    // Nothing happens when `from` has no pick or the names are equal. Otherwise the pick moves to
    // the front under `to`, replacing any pick `to` had.
    if (name.isEmpty() || from == to)
        return false;
    set_choice(from, QString());
    return set_choice(to, name);
}

QString LanguageChoices::state_path()
{
    return APP_DATA_DIR + QStringLiteral("/language_choices.json");
}

LanguageChoices LanguageChoices::read(const QString &path, QString *error)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = path + QStringLiteral(": ") + why;
        return LanguageChoices();
    };
    // A missing or unreadable file ends here with no picks, and any message comes from
    // read_state_json.
    const std::optional<json> read = read_state_json(path, MAX_STATE_BYTES, error);
    if (!read)
        return LanguageChoices();
    const json &root = *read;
    if (!root.is_object())
        return fail(
            QCoreApplication::translate("LanguageChoices", "not a list of language choices"));
    const auto version = root.find("version");
    if (version == root.end() || !version->is_number_integer()
        || version->get<std::int64_t>() != STATE_VERSION)
        return fail(QCoreApplication::translate("LanguageChoices", "an unknown version"));
    const auto files = root.find("files");
    if (files == root.end() || !files->is_array())
        return fail(QCoreApplication::translate("LanguageChoices", "a bad list of files"));
    LanguageChoices choices;
    // Entries past MAX_FILES are ignored. A malformed entry rejects the whole file, while an empty
    // name, a relative path or a path seen earlier only skips that entry, so the first and most
    // recent pick wins.
    for (const json &entry : *files) {
        if (choices.entries_.size() >= MAX_FILES)
            break;
        const auto p = entry.is_object() ? entry.find("path") : entry.end();
        const auto n = entry.is_object() ? entry.find("language") : entry.end();
        if (!entry.is_object() || p == entry.end() || n == entry.end() || !p->is_string()
            || !n->is_string())
            return fail(QCoreApplication::translate("LanguageChoices", "a bad entry"));
        const QString file_path = qstr(p->get<std::string>());
        const QString name = qstr(n->get<std::string>());
        if (file_path.isEmpty() || name.isEmpty() || !QDir::isAbsolutePath(file_path)
            || !choices.choice_for(file_path).isEmpty())
            continue;
        choices.entries_.append({file_path, name});
    }
    return choices;
}

bool LanguageChoices::write(const QString &path, QString *error) const
{
    json root = json::object();
    root["version"] = STATE_VERSION;
    json files = json::array();
    // Entries are written most recent first, and read() appends them in file order, so a round
    // trip keeps the order.
    for (const Entry &entry : entries_) {
        json item = json::object();
        item["path"] = sstr(entry.path);
        item["language"] = sstr(entry.name);
        files.push_back(item);
    }
    root["files"] = files;
    return write_state_json(path, root, error);
}
