// The find switches: Match Case, Whole word and Regex, for the find bar and
// the find-in-project panel alike.
#pragma once

#include <QObject>
#include <QString>

#include "editor/find_match.h"

class QCheckBox;
class QWidget;

// Builds the three switches as children of a panel, which places them in its
// own layout (the find bar keeps Match Case apart from the other two), and
// reads them as FindOptions.
class FindSwitches : public QObject {
    Q_OBJECT
public:
    // What the panel does; a panel that replaces also explains, on Regex,
    // how a replacement refers to the match.
    enum class Use { Find, FindAndReplace };

    // Object names are `name_prefix` followed by "match_case_chk",
    // "whole_word_chk" and "regex_chk"; all start unticked.
    FindSwitches(QWidget *panel, const QString &name_prefix, Use use);

    QCheckBox *match_case_chk = nullptr;  // "Match Case"
    QCheckBox *whole_word_chk = nullptr;  // "Whole word"
    QCheckBox *regex_chk = nullptr;       // "Regex"

    // The search the ticks describe.
    FindOptions options() const;

signals:
    // One of the switches was ticked or unticked.
    void changed();
};
