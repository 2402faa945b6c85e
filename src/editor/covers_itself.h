// Whether a widget paints over all of what it is asked to paint.
#pragma once

#include <QWidget>

// A widget that covers itself lets the toolkit skip painting what lies
// behind it, which a keystroke would otherwise repaint too. One that stops
// covering itself is repainted whole once: the paint under way goes over
// what is stale.
inline void set_covers_itself(QWidget *widget, bool covers)
{
    if (widget->testAttribute(Qt::WA_OpaquePaintEvent) == covers)
        return;
    widget->setAttribute(Qt::WA_OpaquePaintEvent, covers);
    if (!covers)
        widget->update();
}
