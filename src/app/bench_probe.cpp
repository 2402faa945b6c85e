// Benchmark probe: frames, stalls and text arrival, logged for the scripts.
#include "app/bench_probe.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QList>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRect>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>

namespace {

// Parented to the application object, so it lives as long as that object does. It watches every
// event in the application to time frames, and it keeps per-process flags that make the
// first-frame lines appear only once.
class Probe : public QObject {
public:
    Probe(const QString &path, int heartbeat_ms) : QObject(qApp)
    {
        log_.setFileName(path);
        // Unbuffered, so each line reaches the file at once. If the open fails, the probe keeps
        // running, but write_line then writes nothing.
        if (!log_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            qWarning("bench probe: cannot write %s", qPrintable(path));
        // An unset or non-numeric heartbeat reads as 0, which turns off the loop, gap and chars
        // lines.
        if (heartbeat_ms > 0) {
            auto *timer = new QTimer(this);
            // A precise timer keeps the timer's own coarseness from showing up as gaps.
            timer->setTimerType(Qt::PreciseTimer);
            timer->setInterval(heartbeat_ms);
            connect(timer, &QTimer::timeout, this, [this] { beat(); });
            timer->start();
        }
        qApp->installEventFilter(this);
    }

    // Paint events are only noted and passed on. An UpdateRequest to a top-level widget, or an
    // Expose to a window, counts as a frame: the filter delivers it itself and reports true, so Qt
    // does not deliver it a second time.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Paint:
            note_paint(watched);
            return false;
        case QEvent::UpdateRequest:
            if (!watched->isWidgetType() || !static_cast<QWidget *>(watched)->isWindow())
                return false;
            break;
        case QEvent::Expose:
            if (!watched->isWindowType())
                return false;
            break;
        default:
            return false;
        }
        // Delivering the event below can send further events through this filter; those must pass
        // through normally rather than start a nested frame.
        if (in_frame_)
            return false;
        // Delivered here, so that the time taken is the frame's end: the
        // window's paint events and the flush to the screen are done.
        in_frame_ = true;
        painted_any_ = false;
        painted_ = nullptr;
        watched->event(event);
        in_frame_ = false;
        after_frame();
        return true;
    }

private:
    void write_line(const QByteArray &text)
    {
        if (log_.isOpen())
            log_.write(text + '\n');
    }

    // An editor's viewport is a child of the QPlainTextEdit, so a paint on any other widget is
    // ignored. Each editor seen painting joins editors_ for the heartbeat; during a frame,
    // painted_ keeps the last one.
    void note_paint(QObject *watched)
    {
        if (in_frame_)
            painted_any_ = true;
        auto *editor = qobject_cast<QPlainTextEdit *>(watched->parent());
        if (!editor || editor->viewport() != watched)
            return;
        if (!editors_.contains(editor))
            editors_.append(editor);
        if (in_frame_)
            painted_ = editor;
    }

    void after_frame()
    {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (!framed_ && painted_any_) {
            framed_ = true;
            write_line("frame " + QByteArray::number(now) + ' '
                       + QByteArray::number(painted_ ? painted_->document()->characterCount() : 0));
        }
        // Greater than 1 because an empty QTextDocument still counts one character, its final
        // paragraph separator.
        if (!text_framed_ && painted_ && painted_->document()->characterCount() > 1) {
            text_framed_ = true;
            write_line("text_frame " + QByteArray::number(now) + ' '
                       + QByteArray::number(painted_->document()->characterCount()) + ' '
                       + QByteArray::number(coloured_lines(painted_)));
        }
        note_geometry();
    }

    // Looks only at the focused widget, and only if it is a QPlainTextEdit. Each line is written
    // only when its text differs from the last one written, so a still window writes nothing.
    void note_geometry()
    {
        auto *editor = qobject_cast<QPlainTextEdit *>(QApplication::focusWidget());
        if (!editor)
            return;
        const QWidget *viewport = editor->viewport();
        const QRect view(viewport->mapToGlobal(QPoint(0, 0)), viewport->size());
        const QScrollBar *bar = editor->verticalScrollBar();
        const QRect scroll = bar->isVisible() ? QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size())
                                              : QRect(0, 0, 0, 0);
        QByteArray text = "editor";
        for (const int value : {view.x(), view.y(), view.width(), view.height(), scroll.x(),
                                scroll.y(), scroll.width(), scroll.height()})
            text += ' ' + QByteArray::number(value);
        if (text != last_geometry_) {
            last_geometry_ = text;
            write_line(text);
        }
        QByteArray handle = "handle";
        if (bar->isVisible()) {
            const QRect slider = handle_rect(bar);
            for (const int value : {slider.x(), slider.y(), slider.width(), slider.height(),
                                    bar->value(), bar->maximum()})
                handle += ' ' + QByteArray::number(value);
        }
        if (handle != last_handle_) {
            last_handle_ = handle;
            write_line(handle);
        }
        const int position = editor->textCursor().position();
        if (position != cursor_) {
            cursor_ = position;
            write_line("cursor " + QByteArray::number(position) + ' '
                       + QByteArray::number(editor->document()->characterCount()));
        }
    }

    // Lines on the editor's screen that carry formats of their own (a
    // highlighter's colours): whether a frame was painted in colour.
    static int coloured_lines(const QPlainTextEdit *editor)
    {
        const QWidget *viewport = editor->viewport();
        // The block under the viewport's bottom-left pixel is the last one on screen; the loop
        // stops there, or at the document's end if it never meets that block.
        const QTextBlock last = editor->cursorForPosition(QPoint(0, viewport->height() - 1)).block();
        int count = 0;
        for (QTextBlock block = editor->cursorForPosition(QPoint(0, 0)).block(); block.isValid();
             block = block.next()) {
            if (block.layout() && !block.layout()->formats().isEmpty())
                ++count;
            if (block == last)
                break;
        }
        return count;
    }

    // The scroll bar's handle in screen pixels, for a benchmark to drag it.
    static QRect handle_rect(const QScrollBar *bar)
    {
        // Fills the option as the bar fills it for painting, so the style returns the same
        // rectangle it draws.
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.subControls = QStyle::SC_All;
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        option.upsideDown = bar->invertedAppearance();
        if (bar->orientation() == Qt::Horizontal)
            option.state |= QStyle::State_Horizontal;
        const QRect slider =
            bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
        // subControlRect answers in the bar's coordinates; mapping the top-left corner gives
        // screen pixels.
        return QRect(bar->mapToGlobal(slider.topLeft()), slider.size());
    }

    void beat()
    {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (!beat_clock_.isValid()) {
            // Stalls count from the first turn of the event loop: what comes
            // before it is start-up.
            beat_clock_.start();
            write_line("loop " + QByteArray::number(now));
            return;
        }
        // restart() returns the milliseconds since the previous beat. With a 5 ms heartbeat, a
        // loop blocked for about 40 ms logs "gap T 40"; an on-time beat of about 5 ms logs
        // nothing.
        const qint64 gap = beat_clock_.restart();
        if (gap > 10)
            write_line("gap " + QByteArray::number(now) + ' ' + QByteArray::number(gap));
        qint64 chars = 0;
        // An entry whose editor was deleted becomes null and is skipped, not removed. The count is
        // the largest live editor's count, or 0 when none is live.
        for (const QPointer<QPlainTextEdit> &editor : qAsConst(editors_)) {
            if (editor)
                chars = std::max<qint64>(chars, editor->document()->characterCount());
        }
        if (chars != chars_) {
            chars_ = chars;
            write_line("chars " + QByteArray::number(now) + ' ' + QByteArray::number(chars));
        }
    }

    QFile log_;
    bool in_frame_ = false;
    bool painted_any_ = false;  // in the frame being delivered
    bool framed_ = false;
    bool text_framed_ = false;
    QPointer<QPlainTextEdit> painted_;
    QList<QPointer<QPlainTextEdit>> editors_;
    QByteArray last_geometry_;
    QByteArray last_handle_;
    QElapsedTimer beat_clock_;
    // Starting at -1 means the first count, even 0, is written.
    qint64 chars_ = -1;
    int cursor_ = -1;
};

}  // namespace

void install_bench_probe()
{
    // The static flag makes every later call a no-op, even when the first call found no path or no
    // application object.
    static bool checked = false;
    if (checked)
        return;
    checked = true;
    const QString path = qEnvironmentVariable("SCRIBOLT_BENCH_PROBE");
    // Without an application object there is nothing to filter events on or to own the probe.
    if (path.isEmpty() || !qApp)
        return;
    new Probe(path, qEnvironmentVariableIntValue("SCRIBOLT_BENCH_HEARTBEAT"));
}

bool bench_journal_off()
{
    // Only the exact value "off" counts; unset or any other value gives false.
    return qEnvironmentVariable("SCRIBOLT_BENCH_JOURNAL") == QLatin1String("off");
}

bool bench_highlight_off()
{
    return qEnvironmentVariable("SCRIBOLT_BENCH_HIGHLIGHT") == QLatin1String("off");
}
