// The per-tab editor: line-number gutter, row pattern and snapshot writer.
#include "editor/code_editor.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>

#include "app/paths.h"
#include "app/simple_editor.h"
#include "documents/status_figures.h"
#include "settings/text_io.h"

namespace {

const char *const DEFAULT_GUTTER_BG = "#CCF2EF";
const char *const DEFAULT_GUTTER_TEXT = "#777777";

QColor colour_or(const json &colours, const char *key, const char *fallback)
{
    if (colours.is_object()) {
        const auto it = colours.find(key);
        if (it != colours.end() && it->is_string()) {
            const QColor c(qstr(*it));
            if (c.isValid())
                return c;
        }
    }
    return QColor(QLatin1String(fallback));
}

json gutter_colours(const SimpleEditor *window)
{
    if (!window)
        return json::object();
    return window->theme_colors(window->_theme_preview_mode);
}

bool is_blank(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
}

}  // namespace

LineNumberArea::LineNumberArea(CodeEditor *e) : QWidget(e), editor(e)
{
    setFixedWidth(CodeEditor::GUTTER_WIDTH);
}

QSize LineNumberArea::sizeHint() const { return QSize(width(), 0); }

void LineNumberArea::paintEvent(QPaintEvent *event) { editor->paintLineNumbers(event); }

CodeEditor::CodeEditor(SimpleEditor *window, const QString &text, const QString &temp_path,
                       const QString &shadow_path)
    : QPlainTextEdit(text, window),
      parent_window(window),
      _temp_path(temp_path),
      _shadow_path(shadow_path),
      line_number_area(new LineNumberArea(this)),
      _autosave_timer(new QTimer(this)),
      _autosave_max_timer(new QTimer(this))
{
    // Counting code points once here keeps every later status update local.
    CodePointIndex::of(document());

    const bool numbers = window && window->show_line_numbers;
    line_number_area->setVisible(numbers);

    connect(this, &QPlainTextEdit::blockCountChanged, this,
            [this](int count) { _update_line_area_width(count); });
    connect(this, &QPlainTextEdit::updateRequest, this,
            [this](const QRect &rect, int dy) { _update_line_area(rect, dy); });
    if (window) {
        connect(this, &QPlainTextEdit::cursorPositionChanged, window,
                [window] { window->update_status_bar(); });
        connect(this, &QPlainTextEdit::textChanged, window,
                [window] { window->on_editor_text_changed(); });
    }
    _update_line_area_width();
    show_line_pattern = window && window->show_line_pattern;

    _autosave_timer->setSingleShot(true);
    _autosave_timer->setInterval(AUTOSAVE_DELAY_MS);
    connect(_autosave_timer, &QTimer::timeout, this, [this] { _do_autosave(); });
    _autosave_max_timer->setSingleShot(true);
    _autosave_max_timer->setInterval(AUTOSAVE_MAX_WAIT_MS);
    connect(_autosave_max_timer, &QTimer::timeout, this, [this] { _do_autosave(); });

    connect(this, &QPlainTextEdit::textChanged, this, [this] { _schedule_autosave(); });
}

QString CodeEditor::document_text() const
{
    QString text = document()->toRawText();
    // Blocks are separated by U+2029 in the raw text.
    std::replace(text.begin(), text.end(), QChar(QChar::ParagraphSeparator), QChar(u'\n'));
    return text;
}

void CodeEditor::_update_line_area_width(int)
{
    const bool numbers = parent_window && parent_window->show_line_numbers;
    setViewportMargins(numbers ? GUTTER_WIDTH : 0, 0, 0, 0);
    line_number_area->setVisible(numbers);
}

void CodeEditor::_update_line_area(const QRect &rect, int dy)
{
    if (dy)
        line_number_area->scroll(0, dy);
    else
        line_number_area->update(0, rect.y(), line_number_area->width(), rect.height());
    if (rect.contains(viewport()->rect()))
        _update_line_area_width();
}

void CodeEditor::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect cr = contentsRect();
    line_number_area->setGeometry(QRect(cr.left(), cr.top(), GUTTER_WIDTH, cr.height()));
}

void CodeEditor::paste_plain()
{
    insertPlainText(QGuiApplication::clipboard()->text());
}

void CodeEditor::focusInEvent(QFocusEvent *event)
{
    if (focus_in_hook)
        focus_in_hook();
    QPlainTextEdit::focusInEvent(event);
}

void CodeEditor::paintLineNumbers(QPaintEvent *event)
{
    const json colours = gutter_colours(parent_window);
    const QColor background = colour_or(colours, "line_number_bg", DEFAULT_GUTTER_BG);
    // An opaque strip covers everything behind it, so the tab pane and the
    // editor frame need not be painted first; a translucent one needs them.
    const bool opaque = background.alpha() == 255;
    if (line_number_area->testAttribute(Qt::WA_OpaquePaintEvent) != opaque) {
        line_number_area->setAttribute(Qt::WA_OpaquePaintEvent, opaque);
        if (!opaque)
            line_number_area->update();  // this paint goes over what is stale
    }
    QPainter painter(line_number_area);
    painter.fillRect(event->rect(), background);
    painter.setPen(colour_or(colours, "line_number_text", DEFAULT_GUTTER_TEXT));
    painter.setFont(font());
    const int line_height = QFontMetrics(font()).height();
    const int box_width = line_number_area->width() - 6;
    const QRect dirty = event->rect();

    QTextBlock block = firstVisibleBlock();
    int number = block.blockNumber();
    int top = int(blockBoundingGeometry(block).translated(contentOffset()).top());
    int bottom = top + int(blockBoundingRect(block).height());
    const int limit = std::min(viewport()->height(), dirty.bottom());
    // A keystroke repaints one line's height of the strip: numbers whose box
    // lies outside it would only be clipped away.
    while (block.isValid() && top <= limit) {
        if (block.isVisible() && bottom >= 0) {
            const QRect box(0, top, box_width, line_height);
            if (box.intersects(dirty))
                painter.drawText(box, Qt::AlignRight, QString::number(number + 1));
        }
        block = block.next();
        top = bottom;
        bottom = top + int(blockBoundingRect(block).height());
        ++number;
    }
}

void CodeEditor::paintEvent(QPaintEvent *event)
{
    QPlainTextEdit::paintEvent(event);
    if (!show_line_pattern || !parent_window || !parent_window->show_line_pattern)
        return;
    const std::optional<bool> preview = parent_window->_theme_preview_mode;
    const bool light = preview ? *preview : !parent_window->dark_mode;
    const QColor tint = light ? QColor(0, 0, 0, 10) : QColor(255, 255, 255, 10);

    QPainter painter(viewport());
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    QTextBlock block = firstVisibleBlock();
    int top = int(blockBoundingGeometry(block).translated(contentOffset()).top());
    const int limit = viewport()->height();
    const int width = viewport()->width();
    while (block.isValid() && top <= limit) {
        const int h = int(blockBoundingRect(block).height());
        if (block.isVisible() && h > 2)
            painter.drawRect(QRect(0, top + h - 1, width, 1));
        top += h;
        block = block.next();
    }
    painter.end();
}

void CodeEditor::_schedule_autosave()
{
    if (_temp_path.isEmpty() && _shadow_path.isEmpty())
        return;
    _autosave_timer->start();  // restarts a pending wait
    // Non-stop typing never pauses long enough for the debounce; bound the
    // time its edits can stay out of a snapshot.
    if (!_autosave_max_timer->isActive())
        _autosave_max_timer->start();
}

void CodeEditor::_do_autosave()
{
    _autosave_timer->stop();
    _autosave_max_timer->stop();
    const QString target = !_temp_path.isEmpty() ? _temp_path : _shadow_path;
    if (target.isEmpty())
        return;
    const QString text = document_text();
    // A blank snapshot is never written; an earlier one keeps its content.
    if (is_blank(text))
        return;
    make_private_dir(QFileInfo(target).absolutePath());
    const bool written = write_text_file(target, text, nullptr,
                                         QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (written && parent_window)
        parent_window->_refresh_session_record();
}

void CodeEditor::flush_autosave()
{
    if (autosave_pending())
        _do_autosave();
}

bool CodeEditor::autosave_pending() const
{
    return _autosave_timer->isActive() || _autosave_max_timer->isActive();
}
