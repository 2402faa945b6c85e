// FindSwitches: the three find switches and the options they stand for.
#include "editor/find_switches.h"

#include <QCheckBox>

// The boxes are children of the panel so its layout can place them, while this object is the
// panel's child; each box's toggle is passed on as changed.
FindSwitches::FindSwitches(QWidget *panel, const QString &name_prefix, Use use) : QObject(panel)
{
    auto make = [&](const QString &text, const QString &name) {
        auto *box = new QCheckBox(text, panel);
        box->setObjectName(name_prefix + name);
        box->setChecked(false);
        connect(box, &QCheckBox::toggled, this, &FindSwitches::changed);
        return box;
    };
    match_case_chk = make(tr("Match Case"), QStringLiteral("match_case_chk"));
    whole_word_chk = make(tr("Whole word"), QStringLiteral("whole_word_chk"));
    regex_chk = make(tr("Regex"), QStringLiteral("regex_chk"));
    // Only a panel that replaces gets this tooltip, since only there is a replacement that can
    // refer to groups.
    if (use == Use::FindAndReplace) {
        regex_chk->setToolTip(
            tr("Perl-style pattern; in the replacement \\1..\\9 or $1..$9 are groups, \\n and \\t "
               "a line break and a tab"));
    }
}

FindOptions FindSwitches::options() const
{
    // The ticks are read afresh on every call; nothing about them is kept here.
    FindOptions options;
    options.case_sensitive = match_case_chk->isChecked();
    options.whole_word = whole_word_chk->isChecked();
    options.regex = regex_chk->isChecked();
    return options;
}
