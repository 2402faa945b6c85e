// WrappedTextLayout: edits inside one block of wrapping text.
#include "editor/wrapped_text_layout.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtMath>

WrappedTextLayout::WrappedTextLayout(QTextDocument *document) : QPlainTextDocumentLayout(document) {}

void WrappedTextLayout::documentChanged(int from, int removed, int added)
{
    if (lay_out_within_block(from, removed + added))
        return;
    QPlainTextDocumentLayout::documentChanged(from, removed, added);
    blocks_seen_ = document()->blockCount();
}

bool WrappedTextLayout::lay_out_within_block(int from, int changed)
{
    QTextDocument *doc = document();
    if (doc->defaultTextOption().wrapMode() == QTextOption::NoWrap || doc->blockCount() != blocks_seen_)
        return false;
    QTextBlock block = doc->findBlock(from);
    if (!block.isValid() || !block.isVisible() || block != doc->findBlock(qMax(0, from + changed - 1)))
        return false;
    QTextLayout *layout = block.layout();
    // A block never laid out, or cleared by a new text width, is laid out
    // by the toolkit when it is next needed.
    if (layout->lineCount() == 0)
        return false;
    // The lines an edit leaves behind keep the width they were laid out to,
    // which is the current one: a new text width clears every block.
    const qreal width = layout->lineAt(0).width();
    const qreal height_before = blockBoundingRect(block).height();

    const qreal margin = doc->documentMargin();
    layout->setTextOption(doc->defaultTextOption());
    qreal y = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        line.setPosition(QPointF(margin, y));
        y += line.height();
        if (line.leading() < 0)
            y += qCeil(line.leading());
    }
    layout->endLayout();
    block.setLineCount(layout->lineCount());

    if (blockBoundingRect(block).height() == height_before) {
        emit updateBlock(block);
    } else {
        // Lines below moved: the scroll range and the whole view follow.
        emit documentSizeChanged(documentSize());
        emit update(QRectF(0., -margin, 1000000000., 1000000000.));
    }
    return true;
}
