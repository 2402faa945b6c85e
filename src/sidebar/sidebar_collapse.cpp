// Project sidebar: the status-bar toggle and the tree's width animation.
#include "sidebar/project_sidebar.h"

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

QPushButton *ProjectSidebar::make_toggle_button()
{
    toggle_button_ = new QPushButton;
    toggle_button_->setObjectName(QStringLiteral("sidebar_btn"));
    toggle_button_->setFixedSize(40, 24);
    connect(toggle_button_, &QPushButton::clicked, this, [this] { toggle_animated(); });
    // The window-wide button rule sets a minimum height and padding that would
    // stretch this 40 x 24 button and the whole status bar with it.
    toggle_button_->setStyleSheet(QStringLiteral(
        "border: none; background: transparent; font-size: 16px; font-family: 'Segoe UI Emoji';"
        " min-height: 0px; padding: 0px;"));
    update_button_text();
    return toggle_button_;
}

void ProjectSidebar::set_splitter(QSplitter *splitter) { splitter_ = splitter; }

void ProjectSidebar::update_button_text()
{
    if (!toggle_button_ || !tree_)
        return;
    toggle_button_->setText(tree_collapsed(tree_, splitter_) ? QStringLiteral("\u25B6\uFE0F")
                                                             : QStringLiteral("\u25C0\uFE0F"));
}

void ProjectSidebar::sync_state()
{
    if (!tree_)
        return;
    if (const std::optional<int> first = first_splitter_size(splitter_)) {
        if (*first < COLLAPSED_BELOW) {
            tree_->hide();
            tree_->setMaximumWidth(0);
        } else {
            tree_->show();
            tree_->setMaximumWidth(target_width_);
        }
    }
    update_button_text();
}

void ProjectSidebar::toggle_animated()
{
    if (!tree_)
        return;
    if (tree_shown(tree_, splitter_))
        animate_close();
    else
        animate_open();
}

namespace {

// The sidebar holds one width animation: a new one stops the old where it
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

void ProjectSidebar::animate_open(int duration)
{
    if (!tree_)
        return;
    tree_->setVisible(true);
    tree_->setMaximumWidth(0);
    give_tree_a_share(splitter_, target_width_);
    if (duration <= 0) {
        hold_animation(last_anim_, nullptr);
        tree_->setMaximumWidth(target_width_);
        update_button_text();
        return;
    }
    auto *animation = new QPropertyAnimation(tree_, QByteArrayLiteral("maximumWidth"), this);
    animation->setStartValue(0);
    animation->setEndValue(target_width_);
    animation->setDuration(duration);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation, &QAbstractAnimation::finished, this, [this] {
        tree_->setMaximumWidth(target_width_);
        update_button_text();
    });
    hold_animation(last_anim_, animation);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ProjectSidebar::animate_close(int duration)
{
    if (!tree_)
        return;
    const std::optional<int> first = first_splitter_size(splitter_);
    const int start = first && *first > 0 ? *first : target_width_;
    if (duration <= 0) {
        hold_animation(last_anim_, nullptr);
        tree_->setMaximumWidth(0);
        tree_->hide();
        update_button_text();
        return;
    }
    auto *animation = new QPropertyAnimation(tree_, QByteArrayLiteral("maximumWidth"), this);
    animation->setStartValue(start);
    animation->setEndValue(0);
    animation->setDuration(duration);
    animation->setEasingCurve(QEasingCurve::InCubic);
    connect(animation, &QAbstractAnimation::finished, this, [this] {
        tree_->hide();
        update_button_text();
    });
    hold_animation(last_anim_, animation);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
