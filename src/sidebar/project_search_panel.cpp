// ProjectSearchPanel: the query row, the progress line and the results tree.
#include "sidebar/project_search_panel.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "editor/find_switches.h"

namespace {

// Applied to the query field while its pattern is bad and removed again by setting an empty style
// sheet, so no other styling of the field is kept alongside it.
const QString FIELD_ERROR_STYLE = QStringLiteral("QLineEdit { border: 2px solid #D64545; }");
// Alpha out of 255 for the match background; set_mark_colour forces it onto any accent, so a new
// colour never changes the opacity.
constexpr int MARK_ALPHA = 110;
// At most this many unreadable entries go into the status line's tooltip; any beyond that become a
// single ellipsis line.
constexpr int MAX_LISTED_UNREADABLE = 40;

// A count and the word for what it counts, both already in the user's language.
QString counted(int n, const QString &one, const QString &many)
{
    // Only exactly 1 takes the singular, so 0 and 2 both take `many`; the number is formatted by
    // the system locale, so grouping such as 1,200 follows it.
    return QStringLiteral("%1 %2").arg(QLocale::system().toString(n), n == 1 ? one : many);
}

// Draws a result row's text with the match on a coloured background.
class MarkDelegate : public QStyledItemDelegate {
public:
    // Keeps a pointer to the panel's colour rather than a copy, so a colour changed through
    // set_mark_colour shows at the next repaint.
    explicit MarkDelegate(QObject *parent, const QColor *mark)
        : QStyledItemDelegate(parent), mark_(mark)
    {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        // File rows carry no MarkStartRole and are drawn the standard way.
        const QVariant start_data = index.data(ProjectSearchPanel::MarkStartRole);
        if (!start_data.isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The style draws the background, selection and focus with the text removed; the text is
        // then drawn by hand over the mark.
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QString text = item.text;
        item.text.clear();
        QStyle *style = item.widget ? item.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);

        // The text area is narrowed by the focus-frame margin plus one pixel on each side, and the
        // mark's x positions are measured from its left edge.
        const int margin =
            style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, item.widget) + 1;
        const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget)
                               .adjusted(margin, 0, -margin, 0);
        // Clamping keeps the mark inside the text: a start of 50 in a 40-character row becomes 40
        // with length 0, and nothing is filled.
        const int start = std::clamp(start_data.toInt(), 0, text.size());
        const int length = std::clamp(index.data(ProjectSearchPanel::MarkLengthRole).toInt(), 0,
                                      text.size() - start);
        const QFontMetrics metrics(item.font);
        const int x_mark = area.left() + metrics.horizontalAdvance(text.left(start));
        const int mark_width = metrics.horizontalAdvance(text.mid(start, length));

        painter->save();
        // Clipping keeps a long row's text and mark from painting past the text area.
        painter->setClipRect(area);
        painter->setFont(item.font);
        if (mark_width > 0)
            painter->fillRect(QRect(x_mark, area.top() + 1, mark_width, area.height() - 2), *mark_);
        // A selected row's text uses the highlighted-text colour so it stays readable on the
        // selection background.
        const bool selected = item.state & QStyle::State_Selected;
        painter->setPen(item.palette.color(QPalette::Normal,
                                           selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(area, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
        painter->restore();
    }

private:
    const QColor *mark_;
};

}  // namespace

// The default mark is a blue at MARK_ALPHA until set_mark_colour is given a valid accent.
ProjectSearchPanel::ProjectSearchPanel(QWidget *parent)
    : QFrame(parent), mark_colour_(0x5A, 0x8C, 0xFF, MARK_ALPHA)
{
    setObjectName(QStringLiteral("project_search_panel"));
    setFrameShape(QFrame::StyledPanel);
    // The panel starts hidden; this hide() runs before engine_ exists, which is why setVisible
    // checks engine_.
    hide();
    setMinimumHeight(140);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    // The engine is parented to the panel; its destructor cancels without waiting.
    engine_ = new ProjectSearch(this);

    query_input = new QLineEdit;
    query_input->setObjectName(QStringLiteral("project_query_input"));
    query_input->setPlaceholderText(tr("Find in project"));
    switches = new FindSwitches(this, QStringLiteral("project_"), FindSwitches::Use::Find);
    match_case_chk = switches->match_case_chk;
    whole_word_chk = switches->whole_word_chk;
    regex_chk = switches->regex_chk;
    search_btn = new QPushButton(tr("Search"));
    search_btn->setObjectName(QStringLiteral("project_search_btn"));
    stop_btn = new QPushButton(tr("Stop"));
    stop_btn->setObjectName(QStringLiteral("project_stop_btn"));
    stop_btn->setEnabled(false);
    close_btn = new QPushButton(tr("Close"));
    close_btn->setObjectName(QStringLiteral("project_close_btn"));
    status_label = new QLabel;
    status_label->setObjectName(QStringLiteral("project_status_label"));
    status_label->setTextFormat(Qt::PlainText);
    results = new QTreeWidget;
    results->setObjectName(QStringLiteral("project_results"));
    results->setHeaderHidden(true);
    results->setColumnCount(1);
    results->setUniformRowHeights(true);
    // The delegate is given the address of mark_colour_ and reads it at every paint.
    results->setItemDelegate(new MarkDelegate(results, &mark_colour_));
    results->header()->setStretchLastSection(true);

    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(new QLabel(QStringLiteral("\U0001F50E")));
    row->addWidget(query_input, 1);
    row->addWidget(match_case_chk);
    row->addWidget(whole_word_chk);
    row->addWidget(regex_chk);
    row->addWidget(search_btn);
    row->addWidget(stop_btn);
    row->addWidget(close_btn);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 6, 8, 6);
    column->setSpacing(4);
    column->addLayout(row);
    column->addWidget(status_label);
    column->addWidget(results, 1);
    // The check boxes were made before the other widgets joined the panel.
    const QList<QWidget *> keyboard_order = {query_input, match_case_chk, whole_word_chk, regex_chk,
                                             search_btn,  stop_btn,       close_btn,      results};
    // Links each widget to the next, so 8 widgets take 7 setTabOrder calls.
    for (int i = 1; i < keyboard_order.size(); ++i)
        setTabOrder(keyboard_order[i - 1], keyboard_order[i]);

    connect(query_input, &QLineEdit::returnPressed, this, [this] { start_search(); });
    // Any edit clears the red border and tooltip of a bad pattern.
    connect(query_input, &QLineEdit::textChanged, this, [this] { set_field_error(QString()); });
    connect(search_btn, &QPushButton::clicked, this, [this] { start_search(); });
    connect(stop_btn, &QPushButton::clicked, this, [this] { stop_search(); });
    connect(close_btn, &QPushButton::clicked, this, [this] { hide(); });
    connect(switches, &FindSwitches::changed, this, [this] {
        // A switch changes what the listed results mean: search again.
        if (!query_input->text().isEmpty() && (is_searching() || listed_ > 0))
            start_search();
    });
    connect(engine_, &ProjectSearch::matches_found, this,
            [this](const QVector<ProjectMatch> &batch) { add_matches(batch); });
    connect(engine_, &ProjectSearch::progress, this, [this](int files) {
        status_label->setText(tr("%1 searched").arg(counted(files, tr("file"), tr("files"))));
    });
    connect(engine_, &ProjectSearch::finished, this,
            [this](const ProjectSearchSummary &summary) { on_finished(summary); });
    connect(results, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { chosen(item, false); });
    connect(results, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem *item) { chosen(item, true); });
}

void ProjectSearchPanel::show_focused(const QString &seed)
{
    // An empty seed leaves the previous query in place.
    if (!seed.isEmpty())
        query_input->setText(seed);
    show();
    query_input->setFocus(Qt::ShortcutFocusReason);
    // With the text selected, typing replaces the old query.
    query_input->selectAll();
}

void ProjectSearchPanel::setVisible(bool visible)
{
    QFrame::setVisible(visible);
    // A closed panel has nothing to show the search's progress in.
    if (!visible && engine_ && is_searching())
        stop_search();
}

bool ProjectSearchPanel::is_searching() const { return engine_->is_running(); }

FindQuery ProjectSearchPanel::query() const
{
    return FindQuery(query_input->text(), switches->options());
}

void ProjectSearchPanel::set_mark_colour(const QColor &accent)
{
    // An invalid colour is ignored and the previous mark colour stays.
    if (!accent.isValid())
        return;
    mark_colour_ = accent;
    mark_colour_.setAlpha(MARK_ALPHA);
    // Only a repaint is needed, since the delegate reads the colour when it paints.
    results->viewport()->update();
}

void ProjectSearchPanel::set_field_error(const QString &error)
{
    // textChanged calls this on every keystroke; returning early skips setting the same style
    // sheet again.
    if (error == field_error_)
        return;
    field_error_ = error;
    query_input->setToolTip(error);
    query_input->setStyleSheet(error.isEmpty() ? QString() : FIELD_ERROR_STYLE);
}

void ProjectSearchPanel::start_search()
{
    // The engine delivers nothing more from the cancelled search, so the results can be cleared
    // right after.
    if (is_searching())
        engine_->cancel();
    results->clear();
    file_rows_.clear();
    listed_ = 0;
    // Reset so last_summary is empty until this search's finished signal arrives.
    summary_ = ProjectSearchSummary();
    status_label->setToolTip(QString());
    const FindQuery search = query();
    // An empty query starts no search and no finished follows; the results and status are just
    // cleared.
    if (search.is_empty()) {
        status_label->clear();
        return;
    }
    // A bad pattern starts no search, so stop_btn is not enabled and on_finished does not run.
    if (!search.is_valid()) {
        set_field_error(search.error_text());
        status_label->setText(tr("Bad pattern: %1").arg(search.error_text()));
        return;
    }
    set_field_error(QString());
    ProjectSearchRequest request;
    // Either getter may be unset: no root getter gives an empty root, no texts getter gives no
    // open tabs.
    request.root = root_getter ? root_getter() : QString();
    request.query = search;
    if (open_texts_getter)
        request.open_texts = open_texts_getter();
    // Checked after the pattern, so a bad pattern is reported even when no project folder is set.
    if (request.root.isEmpty()) {
        status_label->setText(tr("No project folder is set."));
        return;
    }
    status_label->setText(tr("Searching\u2026"));
    // Stays enabled until on_finished, which the engine always sends for a started search.
    stop_btn->setEnabled(true);
    engine_->start(request);
}

void ProjectSearchPanel::stop_search() { engine_->cancel(); }

QTreeWidgetItem *ProjectSearchPanel::file_row(const ProjectMatch &match)
{
    // A reference into the hash: a path seen for the first time inserts a null entry, which is
    // filled in below.
    QTreeWidgetItem *&row = file_rows_[match.path];
    if (!row) {
        row = new QTreeWidgetItem(results);
        row->setData(0, PathRole, match.path);
        row->setToolTip(0, match.path);
        row->setExpanded(true);
    }
    return row;
}

void ProjectSearchPanel::add_matches(const QVector<ProjectMatch> &batch)
{
    // Rows are gathered per file so each file gets one addChildren call; `order` keeps files in
    // the order they first appear in the batch.
    QHash<QTreeWidgetItem *, QList<QTreeWidgetItem *>> children;
    QList<QTreeWidgetItem *> order;
    for (const ProjectMatch &match : batch) {
        QTreeWidgetItem *parent = file_row(match);
        // Indentation tells nothing in a result row; the stretch of a very
        // long line says that it is one.
        QString line = match.line_text;
        // Each tab becomes a single space, so character offsets into the line stay valid.
        line.replace(QLatin1Char('\t'), QLatin1Char(' '));
        // The match's position within line_text: column 120 with text_offset 100 gives 20.
        int mark = match.column - match.text_offset;
        int lead = 0;
        // Leading spaces are dropped, but never past the mark, so the mark never moves before the
        // row's text.
        while (lead < line.size() && lead < mark && line.at(lead) == QLatin1Char(' '))
            ++lead;
        QString prefix = QStringLiteral("%1: ").arg(match.line);
        // The ellipsis is added before prefix.size() is taken, so the mark start counts it.
        if (match.text_offset > 0)
            prefix += QStringLiteral("\u2026");
        auto *row = new QTreeWidgetItem;
        row->setText(0, prefix + line.mid(lead));
        row->setData(0, MatchRole, QVariant::fromValue(match));
        row->setData(0, PathRole, match.path);
        row->setData(0, MarkStartRole, prefix.size() + mark - lead);
        row->setData(0, MarkLengthRole, match.length);
        if (!children.contains(parent))
            order << parent;
        children[parent] << row;
    }
    for (QTreeWidgetItem *parent : qAsConst(order)) {
        parent->addChildren(children.value(parent));
        // The file row stores only the absolute path, so the relative path is read from its first
        // match; the count covers every batch so far.
        const ProjectMatch first = parent->child(0)->data(0, MatchRole).value<ProjectMatch>();
        parent->setText(
            0, QStringLiteral("%1  (%2)").arg(first.relative_path).arg(parent->childCount()));
        parent->setExpanded(true);
    }
    listed_ += batch.size();
}

void ProjectSearchPanel::on_finished(const ProjectSearchSummary &summary)
{
    summary_ = summary;
    stop_btn->setEnabled(false);
    // A search that could not run shows only its error; the tooltip stays as start_search cleared
    // it.
    if (!summary.error.isEmpty()) {
        status_label->setText(summary.error);
        return;
    }
    // file_rows_ holds only files that had at least one match.
    QString text = listed_ == 0 ? tr("No results")
                                : tr("%1 in %2")
                                      .arg(counted(listed_, tr("match"), tr("matches")),
                                           counted(file_rows_.size(), tr("file"), tr("files")));
    text += tr(" (%1 searched)").arg(counted(summary.files_searched, tr("file"), tr("files")));
    // Capped is reported ahead of cancelled when both are set.
    if (summary.capped)
        text += tr(". Stopped at %1 matches").arg(QLocale::system().toString(listed_));
    else if (summary.cancelled)
        text += tr(". Cancelled");
    QStringList skipped;
    if (summary.binary_files > 0)
        skipped << counted(summary.binary_files, tr("binary file"), tr("binary files"));
    if (summary.too_large_files > 0)
        skipped
            << tr("%1 over 10 MB").arg(counted(summary.too_large_files, tr("file"), tr("files")));
    if (!summary.unreadable.isEmpty())
        skipped << tr("%1 unreadable").arg(QLocale::system().toString(summary.unreadable.size()));
    if (!skipped.isEmpty())
        text += tr(". Skipped: %1").arg(skipped.join(QStringLiteral(", ")));
    status_label->setText(text + QLatin1Char('.'));
    // mid copes with a list shorter than the limit.
    QStringList listed = summary.unreadable.mid(0, MAX_LISTED_UNREADABLE);
    if (summary.unreadable.size() > MAX_LISTED_UNREADABLE)
        listed << QStringLiteral("\u2026");
    status_label->setToolTip(listed.join(QLatin1Char('\n')));
}

void ProjectSearchPanel::chosen(QTreeWidgetItem *item, bool take_focus)
{
    if (!item)
        return;
    const QVariant match = item->data(0, MatchRole);
    // File rows have no MatchRole, so clicking one emits nothing.
    if (match.isValid())
        emit match_activated(match.value<ProjectMatch>(), take_focus);
}
