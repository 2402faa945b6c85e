// Main window construction: fields, widget tree, button bar, status bar, fonts.
#include "app/simple_editor.h"

#include <QAction>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QSysInfo>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/paths.h"
#include "app/language_keeper.h"
#include "app/status_line.h"
#include "app/status_text.h"
#include "app/view_keeper.h"
#ifdef SCRIBOLT_BENCH_PROBE
#include "app/bench_probe.h"
#endif
#include "dialogs/fonts.h"
#include "documents/document.h"
#include "documents/document_manager.h"
#include "documents/session_recorder.h"
#include "editor/code_editor.h"
#include "editor/find_replace_panel.h"
#include "settings/settings_store.h"
#include "sidebar/project_sidebar.h"
#include "themes/theme_controller.h"

// Forwards to the shared base_font() helper, so the constructor, restore_window_fonts and
// _normalize_fonts all get the same font from one place.
QFont SimpleEditor::_base_font() { return base_font(); }

// The status bar's counterpart; restore_window_fonts sets both again so a restyle ends with the
// same pair the constructor chose.
QFont SimpleEditor::_status_font() { return status_font(); }

// The theme controller holds nothing until load().
SimpleEditor::SimpleEditor() : theme_(new ThemeController(this))
{
#ifdef SCRIBOLT_BENCH_PROBE
    // The probe's switches are read before the DocumentManager or any Document is made, so
    // journaling is already off when the first one exists.
    install_bench_probe();
    if (bench_journal_off())
        Document::set_journaling(false);
#endif
    setWindowTitle(QStringLiteral("Scribolt++"));
    setFont(_base_font());
    // A window shows the application's icon unless given one: reading the
    // icon file again (every size in it decoded) would only repeat that.
    if (QGuiApplication::windowIcon().isNull() && QFileInfo::exists(ICON_PATH))
        setWindowIcon(QIcon(ICON_PATH));
    // Only a starting place and size; views_->load() further down runs after it.
    setGeometry(100, 100, 1000, 640);

    // Settings are read once into the fields here, before the sidebar lambda and the editors read
    // default_folder and zoom_level.
    const Settings settings = Settings::load();
    default_folder = settings.last_folder();
    zoom_level = settings.default_zoom();
    show_line_numbers = settings.show_line_numbers();
    show_line_pattern = settings.show_line_pattern();
    start_with_new_file = settings.start_with_new_file();
    documents_ = new DocumentManager(this);
    session_ = new SessionRecorder(documents_, this);
    // Before the window's own connections to the documents: it reads a
    // closing tab's place while the tab still shows it.
    views_ = new ViewKeeper(this, documents_);
    languages_ = new LanguageKeeper(documents_, this);
#ifdef SCRIBOLT_BENCH_PROBE
    if (bench_highlight_off())
        languages_->set_enabled(false);
#endif
    // The recorder must exist before it is told whether to keep the session for the next launch.
    session_->set_keeping(settings.resume_on_launch());
    // The theme is only loaded here; it reaches the widgets at the end, through apply_theme, once
    // they all exist.
    theme_->load(settings.theme(), settings.dark_mode());
    connect_theme();

    // The sidebar asks for the folder through this lambda each time, so a later change to
    // default_folder reaches it without another call.
    sidebar_ = new ProjectSidebar(this, [this] { return default_folder; });
    connect_sidebar();

    tabs = new QTabWidget;
    tabs->setTabsClosable(true);
    tabs->setMovable(true);
    connect(tabs, &QTabWidget::tabCloseRequested, this, [this](int i) { close_tab(i); });
    connect(tabs, &QTabWidget::currentChanged, this, [this](int i) { on_tab_changed(i); });
    // Keeps the manager's documents in tab order after a drag, which index-based calls such as
    // editor_at and the manager's own positions depend on.
    connect(tabs->tabBar(), &QTabBar::tabMoved, this,
            [this](int from, int to) { documents_->move(from, to); });

    save_button = new QPushButton(QStringLiteral("\U0001F4BE ") + tr("Save"));
    folder_button = new QPushButton(QStringLiteral("\U0001F4C1 ") + tr("Set Project Folder"));
    dark_button = new QPushButton(QStringLiteral("\U0001F319 ") + tr("Toggle Dark Mode"));
    zoom_out = new QPushButton(QStringLiteral("\u2796"));
    zoom_in = new QPushButton(QStringLiteral("\u2795"));
    new_tab_button = new QPushButton(QStringLiteral("\U0001F4C4 +"));
    connect(save_button, &QPushButton::clicked, this, [this] { save_current_file(); });
    connect(folder_button, &QPushButton::clicked, this, [this] { set_project_folder(); });
    connect(dark_button, &QPushButton::clicked, this, [this] { toggle_dark_mode_animated(); });
    // Steps of ten zoom points: one click of zoom out takes 100 to 90.
    connect(zoom_out, &QPushButton::clicked, this, [this] { adjust_zoom(-10); });
    connect(zoom_in, &QPushButton::clicked, this, [this] { adjust_zoom(+10); });
    connect(new_tab_button, &QPushButton::clicked, this, [this] { new_file(); });

    button_bar = new QWidget;
    button_bar->setObjectName(QStringLiteral("button_bar"));
    button_bar->setFixedHeight(52);
    auto *bar_layout = new QHBoxLayout(button_bar);
    bar_layout->setContentsMargins(6, 4, 6, 6);
    bar_layout->setSpacing(8);
    bar_layout->addWidget(save_button);
    bar_layout->addWidget(folder_button);
    bar_layout->addWidget(dark_button);
    bar_layout->addStretch();
    bar_layout->addWidget(zoom_out);
    bar_layout->addWidget(zoom_in);
    bar_layout->addWidget(new_tab_button);

    _splitter = new QSplitter(Qt::Horizontal);
    _splitter->addWidget(sidebar_->tree());
    _splitter->addWidget(tabs);
    // The sidebar starts at its target width and the tabs at 740 px; the splitter is handed back
    // so the sidebar's collapse can resize it.
    _splitter->setSizes({sidebar_->target_width(), 740});
    sidebar_->set_splitter(_splitter);

    central_layout_ = new QVBoxLayout;

    menu_bar = menuBar();
    // A native menu bar only on a darwin kernel; elsewhere the bar is drawn inside the window.
    menu_bar->setNativeMenuBar(QSysInfo::kernelType() == QLatin1String("darwin"));
    // The first build of the menus reads the editor preferences and calls connect_recent, which
    // must happen before connect_documents below.
    create_menu();

    central_layout_->addWidget(button_bar);
    central_layout_->addWidget(_splitter);
    auto *central = new QWidget;
    central->setObjectName(QStringLiteral("centralWidget"));
    central->setLayout(central_layout_);
    setCentralWidget(central);

    status_bar = new QStatusBar;
    setStatusBar(status_bar);
    status_bar->setFont(_status_font());
    // Added before StatusLine is made, so it comes first among the status bar's widgets.
    status_bar->addWidget(sidebar_->make_toggle_button());
    status_line_ = new StatusLine(status_bar, documents_, this);
    connect(status_line_, &StatusLine::encoding_clicked, this, [this] { show_encoding_menu(); });
    connect(status_line_, &StatusLine::line_ending_clicked, this,
            [this] { show_line_ending_menu(); });
    connect(status_line_, &StatusLine::indentation_clicked, this,
            [this] { show_indentation_menu(); });
    connect(session_, &SessionRecorder::note, status_line_, &StatusLine::set_window_note);
    connect_languages();
    connect_documents();
    update_status_bar();
    // Attached only once the tabs, splitter and tree all exist; the callback brings the sidebar's
    // state in line after a restore.
    views_->attach(tabs, _splitter, sidebar_->tree(), [this] { _sync_sidebar_state(); });
    connect(views_, &ViewKeeper::note, status_line_, &StatusLine::set_window_note);
    views_->load();

    find_panel = new FindReplacePanel(this);
    central_layout_->addWidget(find_panel);
    create_search_widgets();

    create_window_shortcuts();

    setAcceptDrops(true);

    // Runs once control reaches the event loop, after the window is fully built, to sync the
    // sidebar again.
    QTimer::singleShot(0, this, [this] { _sync_sidebar_state(); });

    theme_->set_styled_widgets(button_bar, status_bar, sidebar_->tree());
    // The last argument is false, so applying the loaded theme at start-up writes nothing back to
    // the config.
    apply_theme(json(sstr(theme_->current_theme_key())), theme_->dark_mode(), false);

    // Installed last, after every widget that a DPI change resizes exists.
    _install_dpi_watchers();
}

SimpleEditor::~SimpleEditor()
{
    // The fields are gone before the child objects are: nothing may reach
    // back into the window while tabs and documents are torn down.
    if (tabs) {
        // Only the connections to this window are cut; the tab bar has its own, for tabMoved.
        tabs->disconnect(this);
        tabs->tabBar()->disconnect(this);
    }
    if (documents_) {
        documents_->disconnect(this);
        // Each document's connections to the window go as well, not just the manager's.
        for (Document *document : documents_->documents())
            document->disconnect(this);
    }
    // Editors show the documents' texts: they go first.
    const QList<CodeEditor *> editors = editors_.values();
    // Emptied before deleting, so no lookup from a document to its editor finds a freed pointer
    // during the deletes.
    editors_.clear();
    qDeleteAll(editors);
    // The recorder was built on documents_, so it goes first; the null pointers keep any later
    // check from touching freed objects.
    delete session_;
    session_ = nullptr;
    delete documents_;
    documents_ = nullptr;
}

void SimpleEditor::restore_window_fonts()
{
    // Guards let this run before the status bar or status line is made.
    setFont(_base_font());
    if (status_bar)
        status_bar->setFont(_status_font());
    if (status_line_)
        status_line_->restore_fonts();
}

void SimpleEditor::_normalize_fonts()
{
    // Restyling resets fonts that the style sheet touches; put ours back.
    restore_window_fonts();
    // The menu bar is outside restore_window_fonts, but a restyle resets its font too.
    if (menu_bar)
        menu_bar->setFont(_base_font());
}

CodeEditor *SimpleEditor::editor_at(int position) const
{
    // Out-of-range positions give null, e.g. currentChanged(-1) after the last tab closes.
    if (!tabs || position < 0 || position >= tabs->count())
        return nullptr;
    // Null for a tab whose widget is not a CodeEditor, so callers must check.
    return qobject_cast<CodeEditor *>(tabs->widget(position));
}

void SimpleEditor::for_each_editor(const std::function<void(CodeEditor *)> &visit) const
{
    if (!tabs)
        return;
    for (int i = 0; i < tabs->count(); ++i) {
        // Tabs that hold no CodeEditor are skipped rather than passed as null.
        if (CodeEditor *editor = editor_at(i))
            visit(editor);
    }
}
