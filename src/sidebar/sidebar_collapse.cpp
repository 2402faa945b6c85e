// Sidebar collapse: the status-bar toggle and the tree's width animation.
#include "app/simple_editor.h"

#include <QEasingCurve>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSplitter>
#include <QTreeView>

#include <optional>

namespace {

// Narrower than this, the tree counts as collapsed.
constexpr int COLLAPSED_BELOW = 40;

std::optional<int> first_splitter_size(const QSplitter *splitter)
{
    if (!splitter)
        return std::nullopt;
    const QList<int> sizes = splitter->sizes();
    if (sizes.isEmpty())
        return std::nullopt;
    return sizes.first();
}

bool tree_collapsed(const QTreeView *tree, const QSplitter *splitter)
{
    const std::optional<int> first = first_splitter_size(splitter);
    if (!first)
        return !(tree->isVisible() && tree->maximumWidth() > 0);
    return *first < COLLAPSED_BELOW || !tree->isVisible();
}

bool tree_shown(const QTreeView *tree, const QSplitter *splitter)
{
    const std::optional<int> first = first_splitter_size(splitter);
    return tree->isVisible() && tree->maximumWidth() > 0 && first && *first >= COLLAPSED_BELOW;
}

// A tree that the splitter itself collapsed has no share left to grow into:
// raising its maximum width alone would keep it at 0 px, so give one back.
void give_tree_a_share(QSplitter *splitter, int width)
{
    if (!splitter || splitter->count() < 2)
        return;
    QList<int> sizes = splitter->sizes();
    if (sizes.first() >= COLLAPSED_BELOW)
        return;
    sizes[1] = qMax(0, sizes[1] - (width - sizes[0]));
    sizes[0] = width;
    splitter->setSizes(sizes);
}

}  // namespace

void SimpleEditor::_update_sidebar_btn_text()
{
    if (!sidebar_btn || !tree)
        return;
    sidebar_btn->setText(tree_collapsed(tree, _splitter) ? QStringLiteral("\u25B6\uFE0F")
                                                         : QStringLiteral("\u25C0\uFE0F"));
}

void SimpleEditor::_sync_sidebar_state()
{
    if (!tree)
        return;
    if (const std::optional<int> first = first_splitter_size(_splitter)) {
        if (*first < COLLAPSED_BELOW) {
            tree->hide();
            tree->setMaximumWidth(0);
        } else {
            tree->show();
            tree->setMaximumWidth(_sidebar_target_width);
        }
    }
    _update_sidebar_btn_text();
}

void SimpleEditor::toggle_sidebar_animated()
{
    if (!tree)
        return;
    if (tree_shown(tree, _splitter))
        animate_sidebar_close();
    else
        animate_sidebar_open();
}

namespace {

// The window holds one width animation: a new one stops the old where it
// stands, and the old one's finishing step must then never run.
void hold_animation(QPointer<QPropertyAnimation> &held, QPropertyAnimation *next)
{
    if (QPropertyAnimation *old = held.data()) {
        QObject::disconnect(old, &QAbstractAnimation::finished, nullptr, nullptr);
        old->stop();
        old->deleteLater();
    }
    held = next;
}

}  // namespace

void SimpleEditor::animate_sidebar_open(int duration)
{
    if (!tree)
        return;
    tree->setVisible(true);
    tree->setMaximumWidth(0);
    give_tree_a_share(_splitter, _sidebar_target_width);
    if (duration <= 0) {
        hold_animation(_last_anim, nullptr);
        tree->setMaximumWidth(_sidebar_target_width);
        _update_sidebar_btn_text();
        return;
    }
    auto *animation = new QPropertyAnimation(tree, QByteArrayLiteral("maximumWidth"), this);
    animation->setStartValue(0);
    animation->setEndValue(_sidebar_target_width);
    animation->setDuration(duration);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation, &QAbstractAnimation::finished, this, [this] {
        tree->setMaximumWidth(_sidebar_target_width);
        _update_sidebar_btn_text();
    });
    hold_animation(_last_anim, animation);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void SimpleEditor::animate_sidebar_close(int duration)
{
    if (!tree)
        return;
    const std::optional<int> first = first_splitter_size(_splitter);
    const int start = first && *first > 0 ? *first : _sidebar_target_width;
    if (duration <= 0) {
        hold_animation(_last_anim, nullptr);
        tree->setMaximumWidth(0);
        tree->hide();
        _update_sidebar_btn_text();
        return;
    }
    auto *animation = new QPropertyAnimation(tree, QByteArrayLiteral("maximumWidth"), this);
    animation->setStartValue(start);
    animation->setEndValue(0);
    animation->setDuration(duration);
    animation->setEasingCurve(QEasingCurve::InCubic);
    connect(animation, &QAbstractAnimation::finished, this, [this] {
        tree->hide();
        _update_sidebar_btn_text();
    });
    hold_animation(_last_anim, animation);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
