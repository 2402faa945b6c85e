// One line of status-bar text, drawn as a plain left-aligned label would
// draw it, that repaints only the characters a new text changes.
#pragma once

#include <QTextLayout>
#include <QWidget>

// The figures in the status bar change with every keystroke. A label lays
// its whole text out again to paint it, again to measure it, and repaints
// all of it; here the text is laid out once per change, and a change that
// keeps the text's width repaints just the characters that differ. The look
// follows QLabel's: its size hints, its vertical centring, the palette's
// foreground for the text and the style sheet's background.
class StatusText : public QWidget {
    Q_OBJECT
public:
    explicit StatusText(QWidget *parent = nullptr);

    QString text() const { return text_; }
    void set_text(const QString &text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void lay_out();
    // Where the text's line starts within the widget, as a label places it.
    QPointF text_origin() const;

    // What repainting the text laid out in `before` with the one shown takes.
    QRegion changed_area(const QTextLayout &before, const QString &before_text) const;

    QString text_;
    // The text shown and the one before it, compared when the text changes.
    QTextLayout layouts_[2];
    QTextLayout *shown_ = &layouts_[0];
    QSizeF text_size_;  // as the label's font metrics measure the text
};
