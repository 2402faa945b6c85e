// The find-in-project panel under the editors: a query with the find bar's
// switches, and every match below the project folder, grouped by file.
#pragma once

#include <QColor>
#include <QFrame>
#include <QHash>
#include <QString>

#include <functional>

#include "sidebar/project_search.h"

class FindSwitches;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class ProjectSearchPanel : public QFrame {
    Q_OBJECT
public:
    // Item data of the result rows (file rows hold only PathRole).
    enum Role {
        MatchRole = Qt::UserRole + 1,  // the ProjectMatch
        PathRole,                      // the file's absolute path
        MarkStartRole,                 // where the match starts in the row's text
        MarkLengthRole,                // and its length
    };

    explicit ProjectSearchPanel(QWidget *parent = nullptr);

    // The project folder, asked at the start of each search.
    std::function<QString()> root_getter;
    // The open tabs' current texts by absolute path, asked at each start.
    std::function<QHash<QString, QString>()> open_texts_getter;

    // The query row, left to right, then the status line and the results.
    QLineEdit *query_input = nullptr;
    FindSwitches *switches = nullptr;  // owns the three check boxes below
    QCheckBox *match_case_chk = nullptr;
    QCheckBox *whole_word_chk = nullptr;
    QCheckBox *regex_chk = nullptr;
    QPushButton *search_btn = nullptr;
    QPushButton *stop_btn = nullptr;
    QPushButton *close_btn = nullptr;
    QLabel *status_label = nullptr;  // progress, then the summary and what was skipped
    QTreeWidget *results = nullptr;  // one row per file, its matches below it

    // The engine, for its backend and cap.
    ProjectSearch *engine() const { return engine_; }
    // Shows the panel with the focus in the query field, its text selected;
    // a non-empty `seed` replaces the text first.
    void show_focused(const QString &seed = QString());
    // Searches for the query afresh (a search still running is cancelled);
    // an empty query clears the results, a bad pattern marks the field.
    void start_search();
    // Cancels the running search; its summary still follows.
    void stop_search();
    bool is_searching() const;
    FindQuery query() const;
    // Matches listed so far.
    int match_count() const { return listed_; }
    // The last search's summary (empty before the first one ends).
    const ProjectSearchSummary &last_summary() const { return summary_; }
    // The field's error text for a bad pattern, else empty.
    QString field_error() const { return field_error_; }
    // Background of the matched text in the rows: `accent` at low opacity.
    void set_mark_colour(const QColor &accent);
    // Hiding the panel cancels a search still running.
    void setVisible(bool visible) override;

signals:
    // A result was chosen: clicked (`take_focus` false) or activated with a
    // double click or Return (true).
    void match_activated(const ProjectMatch &match, bool take_focus);

private:
    void add_matches(const QVector<ProjectMatch> &batch);
    void on_finished(const ProjectSearchSummary &summary);
    QTreeWidgetItem *file_row(const ProjectMatch &match);
    void set_field_error(const QString &error);
    void chosen(QTreeWidgetItem *item, bool take_focus);

    ProjectSearch *engine_ = nullptr;
    QHash<QString, QTreeWidgetItem *> file_rows_;
    int listed_ = 0;
    ProjectSearchSummary summary_;
    QString field_error_;
    QColor mark_colour_;
};
