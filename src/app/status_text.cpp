// StatusText: status-bar text laid out once per change, repainted by the character.
#include "app/status_text.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOption>
#include <QtMath>

#include "editor/covers_itself.h"

namespace {

#ifndef QT_NO_ACCESSIBILITY
// Read out as a label is: static text named by what it shows.
class AccessibleStatusText : public QAccessibleWidget {
public:
    explicit AccessibleStatusText(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::StaticText)
    {}
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<const StatusText *>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface *accessible_status_text(const QString &class_name, QObject *object)
{
    if (class_name == QLatin1String("StatusText") && object && object->isWidgetType())
        return new AccessibleStatusText(static_cast<QWidget *>(object));
    return nullptr;
}
#endif

}  // namespace

StatusText::StatusText(QWidget *parent) : QWidget(parent)
{
#ifndef QT_NO_ACCESSIBILITY
    static const bool factory_installed = [] {
        QAccessible::installFactory(accessible_status_text);
        return true;
    }();
    Q_UNUSED(factory_installed)
#endif
    lay_out();
}

void StatusText::set_text(const QString &text)
{
    // A keystroke reports both a text change and a cursor move: the second
    // report brings the same text.
    if (text == text_)
        return;
    const QTextLayout &before = *shown_;
    const QString before_text = text_;
    const QSize hint_before = sizeHint();
    text_ = text;
    shown_ = shown_ == &layouts_[0] ? &layouts_[1] : &layouts_[0];
    lay_out();
#ifndef QT_NO_ACCESSIBILITY
    if (QAccessible::isActive() && accessibleName().isEmpty()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
#endif
    if (sizeHint() != hint_before) {
        updateGeometry();
        update();
        return;
    }
    update(changed_area(before, before_text));
}

QRegion StatusText::changed_area(const QTextLayout &before, const QString &before_text) const
{
    if (before.lineCount() != 1 || shown_->lineCount() != 1)
        return rect();
    const QTextLine old_line = before.lineAt(0);
    const QTextLine new_line = shown_->lineAt(0);
    const int old_length = before_text.size();
    const int new_length = text_.size();
    int prefix = 0;
    while (prefix < old_length && prefix < new_length && before_text[prefix] == text_[prefix])
        ++prefix;
    int suffix = 0;
    while (suffix < old_length - prefix && suffix < new_length - prefix
           && before_text[old_length - 1 - suffix] == text_[new_length - 1 - suffix])
        ++suffix;

    const qreal origin = text_origin().x();
    const auto span = [&](qreal left, qreal right) {
        return QRectF(origin + left, 0, right - left, height())
            .toAlignedRect()
            .adjusted(-1, 0, 1, 0);
    };
    // Spans are taken one character wider on each side: a glyph's shape and
    // its ink can reach into its neighbour's.
    const auto left_of = [&](int position) {
        position = qMax(0, position - 1);
        return qMin(old_line.cursorToX(position), new_line.cursorToX(position));
    };
    const auto to_the_end = [&](int position) {
        const int left = qFloor(origin + left_of(position)) - 1;
        return QRect(left, 0, width() - left, height());
    };
    if (old_length != new_length)  // what follows the change has moved
        return to_the_end(prefix);

    // Runs of changed characters, such as the figures of a status line,
    // each repainted on its own while the text between them stays in place.
    // Runs fewer than three characters apart are one: their widened spans
    // would meet.
    QRegion area;
    const int end = old_length - suffix;
    for (int from = prefix; from < end;) {
        int to = from + 1;
        for (int gap = 0; to + gap < end && gap < 3;) {
            if (before_text[to + gap] != text_[to + gap]) {
                to += gap + 1;
                gap = 0;
            } else {
                ++gap;
            }
        }
        if (old_line.cursorToX(to) != new_line.cursorToX(to))
            return area + to_the_end(from);
        const int after = qMin(old_length, to + 1);
        area += span(left_of(from), qMax(old_line.cursorToX(after), new_line.cursorToX(after)));
        from = to;
        while (from < end && before_text[from] == text_[from])
            ++from;
    }
    return area;
}

QSize StatusText::sizeHint() const
{
    const QMargins margins = contentsMargins();
    return QSize(qCeil(text_size_.width()) + margins.left() + margins.right(),
                 qCeil(text_size_.height()) + margins.top() + margins.bottom());
}

void StatusText::lay_out()
{
    // As QPainter::drawText lays out one unwrapped label line.
    QTextLayout &layout = *shown_;
    const QFont font(this->font(), this);
    QString shown = text_;
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    layout.setText(shown);
    layout.setFont(font);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);

    const QFontMetricsF metrics(font);
    if (text_.isEmpty()) {
        layout.clearLayout();
        text_size_ = QSizeF(0, metrics.height());
        return;
    }
    const qreal leading = metrics.leading();
    qreal height = -leading;
    qreal width = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(0x01000000);
        height = qCeil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.height();
        width = qMax(width, line.naturalTextWidth());
    }
    layout.endLayout();
    text_size_ = QSizeF(width, height);
}

QPointF StatusText::text_origin() const
{
    const QRect area = contentsRect();
    return QPointF(area.x(), area.y() + (area.height() - text_size_.height()) / 2);
}

void StatusText::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // The status bar's background is painted here, so that a change of the
    // text repaints this widget and nothing behind it.
    const QBrush brush = palette().brush(backgroundRole());
    const bool opaque = brush.style() != Qt::NoBrush && brush.isOpaque();
    set_covers_itself(this, opaque);
    if (opaque)
        painter.fillRect(event->rect(), brush);
    if (text_.isEmpty())
        return;
    QStyleOption option;
    option.initFrom(this);
    painter.setPen(QPen(option.palette.brush(foregroundRole()), painter.pen().widthF()));
    shown_->draw(&painter, text_origin());
}

void StatusText::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        lay_out();
        updateGeometry();
    }
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange
        || event->type() == QEvent::StyleChange || event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}
