// What a widget shows and what it is asked to paint, for repaint tests.
#pragma once

#include <QBackingStore>
#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

// What the window shows of `widget` now: its part of the window's backing
// store (an image on the offscreen platform), not a fresh rendering.
inline QImage on_screen(QWidget *widget)
{
    QWidget *top = widget->window();
    const auto *image = dynamic_cast<const QImage *>(top->backingStore()->paintDevice());
    if (!image)
        return QImage();
    const qreal ratio = image->devicePixelRatio();
    const QRect area(widget->mapTo(top, QPoint(0, 0)) * ratio, widget->size() * ratio);
    return image->copy(area).convertToFormat(QImage::Format_RGB32);
}

// `widget` painted anew, whole, to compare with what the window shows.
inline QImage fresh(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// The union of the areas a widget is asked to paint.
class PaintedArea : public QObject {
public:
    explicit PaintedArea(QWidget *widget) { widget->installEventFilter(this); }
    QRegion area;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            area += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};
