// Find engine rules: whole word, patterns, replacements, empty matches,
// selection-only Replace All, counting, runaway patterns and Go to line.
#include <QElapsedTimer>
#include <QtTest>

#include "editor/find_match.h"
#include "support/test_home.h"

namespace {

// "start+length" of every match in the whole text.
QStringList all_matches(const FindQuery &query, const QString &text)
{
    QStringList found;
    // The range runs from 0 to the text's size, and the callback returns true for every hit, so
    // the list holds each hit in the order the engine reports it.
    query.for_each(text, 0, text.size(), text.size(), [&](const FindHit &hit) {
        found << QStringLiteral("%1+%2").arg(hit.start).arg(hit.length);
        return true;
    });
    return found;
}

// Plans a Replace All and applies its edits in one step; with the default to of -1, the whole text
// is replaced, which every replace_all row relies on.
QString replaced(const QString &text, const FindQuery &query, const QString &replacement,
                 int from = 0, int to = -1)
{
    return apply_edits(text, plan_replace_all(text, query, replacement, from, to).edits);
}

// A line on which (a+)+$ backtracks exponentially at every start.
QString runaway_line() { return QString(50000, QLatin1Char('a')) + QLatin1Char('!'); }

}  // namespace

// Each *_data slot fills a table of rows, and QtTest runs the slot of the same name once for each
// row, fetching the columns by name.
class TestFindMatch : public QObject {
    Q_OBJECT

private slots:
    // Plain text and its escaped pattern must agree on every row.
    void whole_word_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<bool>("case_sensitive");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("nominal: a word alone") << "a cat sat"
                                               << "cat" << true << QStringList{"2+3"};
        QTest::newRow("nominal: the whole text") << "cat"
                                                 << "cat" << true << QStringList{"0+3"};
        // In "concat cat cats", concat holds cat at 3 and cats starts at 11; only the
        // free-standing cat at 7 has no word character on either side.
        QTest::newRow("nominal: inside longer words skipped")
            << "concat cat cats"
            << "cat" << true << QStringList{"7+3"};
        // The underscore in my_cat and the 2 in cat2 count as word characters, so only the last
        // cat, at 12, passes.
        QTest::newRow("nominal: underscore and digits join words")
            << "my_cat cat2 cat"
            << "cat" << true << QStringList{"12+3"};
        // Offsets: the parenthesis is at 0, so cat is at 1; the comma is at 5, so cat is at 6; the
        // line break is at 10, so cat is at 11.
        QTest::newRow("nominal: punctuation and line breaks separate")
            << "(cat),cat.\ncat"
            << "cat" << true << QStringList{"1+3", "6+3", "11+3"};
        QTest::newRow("nominal: case blind") << "Cat CAT cAtS"
                                             << "cat" << false << QStringList{"0+3", "4+3"};
        // A side is tested only where the needle's edge is a word character: the dashes impose
        // nothing, so the matches at 1 and 5 pass, while at 8 the b is followed by c and fails.
        QTest::newRow("nominal: needle edged with punctuation")
            << "a-b x-b -bc"
            << "-b" << true << QStringList{"1+2", "5+2"};
        // é is a letter, so écat (0) and caté (5) are single words; only the cat at 10 stands
        // alone.
        QTest::newRow("nominal: accented letters are letters")
            << QStringLiteral("écat caté cat") << "cat" << true << QStringList{"10+3"};
        QTest::newRow("nominal: Cyrillic word")
            << QStringLiteral("кот котик") << QStringLiteral("кот") << true << QStringList{"0+3"};
        // U+0301 at index 3 attaches to the first cat, so that cat is not whole; the second cat
        // starts at 5.
        QTest::newRow("nominal: a combining accent continues the word")
            << QStringLiteral("cat\u0301 cat") << "cat" << true << QStringList{"5+3"};
        // The math letter takes two UTF-16 units (0 and 1), so the attached cat is at 2 and the
        // free one at 6; the surrogate pair must be read as one letter.
        QTest::newRow("nominal: a letter outside the BMP joins the word")
            << QStringLiteral("\U0001D49Ccat cat") << "cat" << true << QStringList{"6+3"};
        // The candidate at 1 fails because the a before it is a word character, and the search
        // must still find the overlapping candidate at 3 rather than skip past 1+3.
        QTest::newRow("robustness: a later overlapping candidate still counts")
            << "ax.x.x"
            << "x.x" << true << QStringList{"3+3"};
        // A needle with no word characters has no sides to test, so both runs of dots count even
        // though a letter touches the first.
        QTest::newRow("robustness: only punctuation") << "a..b .."
                                                      << ".." << true << QStringList{"1+2", "5+2"};
    }
    // The same needle is searched twice, once as plain text and once as an escaped pattern with
    // regex on, and both must give the expected list.
    void whole_word()
    {
        QFETCH(QString, text);
        QFETCH(QString, needle);
        QFETCH(bool, case_sensitive);
        QFETCH(QStringList, expected);
        FindOptions plain;
        plain.whole_word = true;
        plain.case_sensitive = case_sensitive;
        FindOptions pattern = plain;
        pattern.regex = true;
        QCOMPARE(all_matches(FindQuery(needle, plain), text), expected);
        QCOMPARE(all_matches(FindQuery(QRegularExpression::escape(needle), pattern), text),
                 expected);
    }

    void replace_all_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QString>("flags");  // c: case, w: whole word, r: regex
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("expected");
        // \1 and \2 refer to capture groups, so the two words swap places.
        QTest::newRow("nominal: groups by backslash") << "john smith"
                                                      << R"((\w+) (\w+))"
                                                      << "r"
                                                      << R"(\2 \1)"
                                                      << "smith john";
        QTest::newRow("nominal: groups by dollar") << "john smith"
                                                   << R"((\w+) (\w+))"
                                                   << "r"
                                                   << "$2, $1"
                                                   << "smith, john";
        // \0 and $0 both stand for the whole match, so the b becomes [bb].
        QTest::newRow("nominal: whole match") << "ab"
                                              << "b"
                                              << "r"
                                              << R"([\0$0])"
                                              << "a[bb]";
        QTest::newRow("nominal: new line and tab") << "a,b"
                                                   << ","
                                                   << "r"
                                                   << R"(\n\t)"
                                                   << "a\n\tb";
        // A doubled backslash or dollar gives one literal character, so neither \1 nor $1 is read
        // as a group here.
        QTest::newRow("nominal: escaped backslash and dollar") << "x"
                                                               << "x"
                                                               << "r"
                                                               << R"(\\1 $$1)"
                                                               << R"(\1 $1)";
        // A group number takes a single digit: \10 is group one (a) followed by the literal 0, so
        // the a becomes a0.
        QTest::newRow("nominal: \\10 is group one then 0") << "ab"
                                                           << "(a)"
                                                           << "r"
                                                           << R"(\10)"
                                                           << "a0b";
        // With no c flag, the pattern ignores case, so Foo also matches.
        QTest::newRow("nominal: case blind pattern") << "Foo foo"
                                                     << "foo"
                                                     << "r"
                                                     << "X"
                                                     << "X X";
        QTest::newRow("nominal: case-sensitive pattern") << "Foo foo"
                                                         << "foo"
                                                         << "rc"
                                                         << "X"
                                                         << "Foo X";
        // \w matches é, so né and é are each one match and become w.
        QTest::newRow("nominal: \\w takes accented letters") << QStringLiteral("né é") << R"(\w+)"
                                                             << "r"
                                                             << "w"
                                                             << "w w";
        // ^|$ makes four empty matches on "a\nb": 0 and 2 are line starts and 1 and 3 are line
        // ends, each getting a bar.
        QTest::newRow("nominal: ^ and $ at every line") << "a\nb"
                                                        << "^|$"
                                                        << "r"
                                                        << "|"
                                                        << "|a|\n|b|";
        // The w flag applies to patterns too: cats? takes cat and cats as whole words.
        QTest::newRow("nominal: whole-word pattern") << "cat cats"
                                                     << "cats?"
                                                     << "rw"
                                                     << "X"
                                                     << "X X";
        // Without r, the needle matches only the literal a.c and the replacement is inserted
        // exactly as typed, escapes included.
        QTest::newRow("nominal: literal when regex is off") << "a.c abc"
                                                            << "a.c"
                                                            << ""
                                                            << R"(\1$1\n)"
                                                            << R"(\1$1\n abc)";
        // The pattern has one group, so \2 expands to nothing.
        QTest::newRow("robustness: a missing group is empty") << "ab"
                                                              << "(a)"
                                                              << "r"
                                                              << "[\\2]"
                                                              << "[]b";
        // Group one takes no part in matching b, so \1 expands to nothing.
        QTest::newRow("robustness: an unmatched group is empty") << "b"
                                                                 << "(a)?b"
                                                                 << "r"
                                                                 << "<\\1>"
                                                                 << "<>";
        // Unknown escapes such as \q, a $ not followed by a digit and a trailing backslash are all
        // copied unchanged.
        QTest::newRow("robustness: other escapes stay as typed") << "a"
                                                                 << "a"
                                                                 << "r"
                                                                 << R"(\q$x\)"
                                                                 << R"(\q$x\)";
        // a* matches empty at 0, aaa at 1, empty at 4 just after that match, and empty at 5,
        // giving four edits: -b--c-.
        QTest::newRow("robustness: a* advances past empty matches") << "baaac"
                                                                    << "a*"
                                                                    << "r"
                                                                    << "-"
                                                                    << "-b--c-";
        // As in Perl, ^ does not match after a line break that ends the text.
        QTest::newRow("robustness: ^ alone terminates") << "a\n\nb\n"
                                                        << "^"
                                                        << "r"
                                                        << ">"
                                                        << ">a\n>\n>b\n";
        // On empty text, x* still matches once, empty, at 0.
        QTest::newRow("robustness: empty text, empty match") << ""
                                                             << "x*"
                                                             << "r"
                                                             << "-"
                                                             << "-";
        // The emoji takes two UTF-16 units; empty matches land at 0 and 2 only, never between the
        // two halves.
        QTest::newRow("robustness: empty matches never split a surrogate pair")
            << QStringLiteral("\U0001F600") << "x*"
            << "r"
            << "-" << QStringLiteral("-\U0001F600-");
        // A lone high surrogate at 1 must pass through as it is, while the b after it is still
        // found and replaced.
        QTest::newRow("robustness: a half surrogate pair in the text")
            << QString(QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b")) << "b"
            << "r"
            << "X" << QString(QStringLiteral("a") + QChar(0xD800) + QStringLiteral("X"));
        QTest::newRow("robustness: nothing matches") << "abc"
                                                     << "z+"
                                                     << "r"
                                                     << "X"
                                                     << "abc";
    }
    // options_of turns the letter flags into search options; the query must be valid before the
    // replacement result is compared.
    void replace_all()
    {
        QFETCH(QString, text);
        QFETCH(QString, needle);
        QFETCH(QString, flags);
        QFETCH(QString, replacement);
        QFETCH(QString, expected);
        const FindQuery query(needle, options_of(flags));
        // If the pattern fails to compile, the error text becomes the failure message.
        QVERIFY2(query.is_valid(), qPrintable(query.error_text()));
        QCOMPARE(replaced(text, query, replacement), expected);
    }

    // With the switches off, the planner gives what the bar does today.
    void plain_plan_equals_replace_all_literal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("match_case");
        // Replacing with a string that contains the needle must not be searched again: banana
        // gives baanaanaa.
        QTest::newRow("doubles every a") << "banana"
                                         << "a"
                                         << "aa" << true;
        QTest::newRow("case blind") << "Alpha alpha ALPHA"
                                    << "alpha"
                                    << "b" << false;
        // After a match, the search continues from its end, so aaaaa gives XXa, not three
        // overlapping hits.
        QTest::newRow("never overlapping") << "aaaaa"
                                           << "aa"
                                           << "X" << true;
        // In plain mode, none of these backslash or dollar sequences may be expanded, and the
        // literal routine must agree.
        QTest::newRow("backslashes and dollars") << "x and X"
                                                 << "x"
                                                 << R"(\1$&$1\\n$$)" << false;
        // İ has a lower-case form longer than one character; the offsets after it must still agree
        // between the planner and the literal routine.
        QTest::newRow("dotted capital I before") << QStringLiteral("\u0130x alpha") << "ALPHA"
                                                 << "b" << false;
    }
    // replace_all_literal is the plain-text routine the planner must match exactly when the regex
    // and whole-word switches are off.
    void plain_plan_equals_replace_all_literal()
    {
        QFETCH(QString, text);
        QFETCH(QString, needle);
        QFETCH(QString, replacement);
        QFETCH(bool, match_case);
        FindOptions options;
        options.case_sensitive = match_case;
        QCOMPARE(replaced(text, FindQuery(needle, options), replacement),
                 replace_all_literal(text, needle, replacement, match_case));
    }

    void replace_in_selection_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("expected");
        // Three lines of 7 characters start at 0, 8 and 16, and the text ends at 23.
        const QString three = QStringLiteral("one two\none two\none two");
        // The range 8 to 15 covers the middle line only, so only its one becomes 1.
        QTest::newRow("nominal: the middle line only")
            << three << "one"
            << "" << 8 << 15 << "one two\n1 two\none two";
        // ^o matches at 0, 8 and 16, but only 8 and 16 lie in the range 8 to 23.
        QTest::newRow("nominal: pattern anchored at line starts")
            << three << "^o"
            << "r" << 8 << 23 << "one two\n1ne two\n1ne two";
        // The second bc spans 4 to 6 and crosses the end at 5, so only the bc at 1 is replaced.
        QTest::newRow("nominal: a match crossing the end is left") << "abcabc"
                                                                   << "bc"
                                                                   << "" << 0 << 5 << "a1abc";
        // The ab at 0 starts before the range start at 1, so only the ab at 3 is replaced.
        QTest::newRow("nominal: a match crossing the start is left") << "abcabc"
                                                                     << "ab"
                                                                     << "" << 1 << 6 << "abc1c";
        // In the full text, $ fails at 2, where a space follows; inside the range 0 to 2, the end
        // of the range acts as the end of the text, so b$ matches at 1.
        QTest::newRow("nominal: the selection's end counts as the text's end")
            << "ab ab"
            << "b$"
            << "r" << 0 << 2 << "a1 ab";
        // The s at 3 lies past the range end, so it no longer joins the word and cat counts as
        // whole.
        QTest::newRow("nominal: ... for whole words too") << "cats"
                                                          << "cat"
                                                          << "w" << 0 << 3 << "1s";
        QTest::newRow("nominal: ... and the same with a pattern") << "cats"
                                                                  << "cat"
                                                                  << "rw" << 0 << 3 << "1s";
        // The x at 0 is outside the range but still counts as the character before the match, so
        // cat at 1 is not whole and nothing changes.
        QTest::newRow("nominal: the selection's start still sees the word before")
            << "xcat"
            << "cat"
            << "w" << 1 << 4 << "xcat";
        // Only the line start at 3 lies within 3 to 5; the empty matches at 0 and 6 are outside
        // it.
        QTest::newRow("robustness: empty matches stay inside") << "ab\ncd\nef"
                                                               << "^"
                                                               << "r" << 3 << 5 << "ab\n1cd\nef";
        // The end of 99 is cut to the text size of 2, so only the a at 1 is replaced.
        QTest::newRow("robustness: a range past the end is clamped") << "aa"
                                                                     << "a"
                                                                     << "" << 1 << 99 << "a1";
    }
    void replace_in_selection()
    {
        QFETCH(QString, text);
        QFETCH(QString, needle);
        QFETCH(QString, flags);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, expected);
        const FindQuery query(needle, options_of(flags));
        // The replacement is always 1, so the expected strings show where each edit landed.
        const ReplacePlan plan = plan_replace_all(text, query, QStringLiteral("1"), from, to);
        // Every edit must lie inside the requested range, with the end cut to the text size, as in
        // the row with the end of 99.
        for (const ReplaceEdit &edit : plan.edits) {
            QVERIFY(edit.start >= from);
            QVERIFY(edit.start + edit.length <= std::min(to, int(text.size())));
        }
        QCOMPARE(apply_edits(text, plan.edits), expected);
    }

    // Presses of Find Next / Find Previous from a cursor, each starting from
    // the selection the last one made: "start+length", "w" before it when it
    // wrapped, "!" when nothing was found (the selection stays).
    void find_next_and_previous_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<bool>("backward");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QStringList>("presses");
        // A press with an empty selection at 0 finds the match starting at 0; the next press
        // starts after the 0..5 selection, and the third wraps back to 0.
        QTest::newRow("nominal: case blind wraps as today")
            << "Alpha alpha"
            << "alpha"
            << "" << false << true << 0 << QStringList{"0+5", "6+5", "w0+5"};
        // With no wrap, once the last match is passed, each press reports nothing and the
        // selection stays at 6..11.
        QTest::newRow("nominal: case sensitive stops at the end")
            << "Alpha alpha"
            << "alpha"
            << "c" << false << false << 0 << QStringList{"6+5", "!", "!"};
        // Searching backward from 8 finds the match ending there (6), then 3 and 0, then wraps to
        // the last match.
        QTest::newRow("nominal: previous")
            << "ab ab ab"
            << "ab"
            << "" << true << true << 8 << QStringList{"6+2", "3+2", "0+2", "w6+2"};
        // The cat inside concat, at 7, is never selected; the presses alternate between 11 and 0,
        // with a wrap between them.
        QTest::newRow("nominal: whole word skips the inner one")
            << "cat concat cat"
            << "cat"
            << "w" << false << true << 1 << QStringList{"11+3", "w0+3", "11+3"};
        // An empty match at the current empty selection is skipped, so the first press from 0
        // gives the line start at 3; 6 is after the final line break and is never a line start.
        QTest::newRow("robustness: ^ advances line by line")
            << "ab\ncd\n"
            << "^"
            << "r" << false << true << 0 << QStringList{"3+0", "w0+0", "3+0"};
        // Going backward from 0, nothing lies before the cursor, so the search wraps to the line
        // start at 3, then goes back to 0.
        QTest::newRow("robustness: ^ backwards")
            << "ab\ncd\n"
            << "^"
            << "r" << true << true << 0 << QStringList{"w3+0", "0+0", "w3+0"};
        // From the empty selection at 0, the empty match there is skipped, then aa at 1, then the
        // empty matches at 3 and 4, each different from the current selection, then a wrap to 0.
        QTest::newRow("robustness: a* forwards")
            << "xaax"
            << "a*"
            << "r" << false << true << 0 << QStringList{"1+2", "3+0", "4+0", "w0+0"};
        // Backward from 4 with no wrap: the empty match at 4 is the current selection and is
        // skipped, then 3+0, 1+2 and 0+0, then nothing.
        QTest::newRow("robustness: a* backwards")
            << "xaax"
            << "a*"
            << "r" << true << false << 4 << QStringList{"3+0", "1+2", "0+0", "!"};
        // With no match anywhere, wrapping cannot help and the one press reports nothing.
        QTest::newRow("robustness: nothing anywhere")
            << "abc"
            << "z"
            << "" << false << true << 1 << QStringList{"!"};
    }
    void find_next_and_previous()
    {
        QFETCH(QString, text);
        QFETCH(QString, needle);
        QFETCH(QString, flags);
        QFETCH(bool, backward);
        QFETCH(bool, wrap);
        QFETCH(int, cursor);
        QFETCH(QStringList, presses);
        const FindQuery query(needle, options_of(flags));
        int sel_start = cursor;
        int sel_end = cursor;
        QStringList seen;
        // A hit becomes the new selection for the next press; a miss leaves the old one in place.
        for (int i = 0; i < presses.size(); ++i) {
            const FindHit hit = backward ? query.find_backward(text, sel_start, sel_end, wrap)
                                         : query.find_forward(text, sel_start, sel_end, wrap);
            if (!hit.found()) {
                seen << QStringLiteral("!");
                continue;
            }
            // The w prefix marks a hit that was reached only by wrapping round the text's end or
            // start.
            seen << QStringLiteral("%1%2+%3")
                        .arg(hit.wrapped ? QStringLiteral("w") : QString())
                        .arg(hit.start)
                        .arg(hit.length);
            sel_start = hit.start;
            sel_end = hit.start + hit.length;
        }
        QCOMPARE(seen, presses);
    }

    void switches_off_find_equals_todays_wrapping_search()
    {
        // İ at the start changes length under case folding, so any offset drift after it would
        // show in every later position.
        const QString text = QStringLiteral("\u0130x Alpha\nalpha ALPHA");
        const FindQuery query(QStringLiteral("alpha"), FindOptions());
        // Positions run to two past the end to check cursors beyond the text as well.
        for (int from = 0; from <= text.size() + 2; ++from) {
            const FindHit hit = query.find_forward(text, from, from, true);
            QCOMPARE(hit.start, find_wrapping_case_blind(text, QStringLiteral("alpha"), from));
        }
    }

    void selection_is_a_match_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("expanded");  // of "<\1>", empty when no match
        QTest::newRow("nominal: pattern with a group") << "x=12;"
                                                       << R"((\d+))"
                                                       << "r" << 2 << 2 << "<12>";
        // In plain mode, expansion gives the replacement as typed, so <\1> comes back unchanged.
        QTest::newRow("nominal: plain text, case blind") << "A cat"
                                                         << "CAT"
                                                         << "" << 2 << 3 << R"(<\1>)";
        // The selection holds only the 1, but \d+ from 2 takes 12, so a part of a longer match is
        // not a match.
        QTest::newRow("robustness: part of a longer match") << "x=12;"
                                                            << R"(\d+)"
                                                            << "r" << 2 << 1 << "";
        QTest::newRow("robustness: not a whole word") << "cats"
                                                      << "cat"
                                                      << "w" << 0 << 3 << "";
        // 2 plus 5 runs past the three-character text, so no match is reported.
        QTest::newRow("robustness: out of the text") << "cat"
                                                     << "cat"
                                                     << "" << 2 << 5 << "";
    }
    void selection_is_a_match()
    {
        QFETCH(QString, text);
        QFETCH(QString, needle);
        QFETCH(QString, flags);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, expanded);
        const FindQuery query(needle, options_of(flags));
        // match_exactly asks whether the selection itself is a match, and expand fills in its
        // groups.
        const FindHit hit = query.match_exactly(text, start, length);
        QCOMPARE(hit.found(), !expanded.isEmpty());
        if (hit.found())
            QCOMPARE(query.expand(QStringLiteral(R"(<\1>)"), hit), expanded);
    }

    void invalid_pattern_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QString>("error");
        QTest::newRow("open parenthesis") << "ab("
                                          << "r"
                                          << "missing closing parenthesis at position 3";
        // Under the w flag, the reported position is still counted in the pattern as typed.
        QTest::newRow("same position under whole word")
            << "ab("
            << "rw"
            << "missing closing parenthesis at position 3";
        QTest::newRow("nothing to repeat") << "*a"
                                           << "r"
                                           << "quantifier does not follow a repeatable item at "
                                              "position 0";
    }
    void invalid_pattern()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, flags);
        QFETCH(QString, error);
        const FindQuery query(pattern, options_of(flags));
        QVERIFY(!query.is_valid());
        QCOMPARE(query.error_text(), error);
        const QString text = QStringLiteral("ab( *a");
        // Each entry point reports Invalid for a pattern that fails to compile, rather than not
        // found.
        QCOMPARE(query.find_forward(text, 0, 0, true).status, FindStatus::Invalid);
        QCOMPARE(query.find_backward(text, 3, 3, true).status, FindStatus::Invalid);
        QCOMPARE(plan_replace_all(text, query, QStringLiteral("x")).status, FindStatus::Invalid);
        MatchCounter counter(query, text);
        // step returns true once the counter is done, so an invalid query is done at its first
        // step and counts nothing.
        QVERIFY(counter.step(10));
        QCOMPARE(counter.status(), FindStatus::Invalid);
        QCOMPARE(counter.count(), 0);
        // The same text is fine as plain text.
        QVERIFY(FindQuery(pattern, options_of(QStringLiteral("c"))).is_valid());
    }

    // The engine's work limit turns a runaway pattern into "gave up", fast.
    void runaway_pattern_gives_up_quickly()
    {
        // The runaway line sits between two ordinary lines, so the work limit must stop the search
        // there, not just at the text's edges.
        const QString text =
            QStringLiteral("first line\n") + runaway_line() + QStringLiteral("\nlast line");
        const FindQuery query(QStringLiteral("(a+)+$"), options_of(QStringLiteral("r")));
        QVERIFY(query.is_valid());
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(query.find_forward(text, 0, 0, true).status, FindStatus::GaveUp);
        QCOMPARE(query.find_backward(text, text.size(), text.size(), true).status,
                 FindStatus::GaveUp);
        const ReplacePlan plan = plan_replace_all(text, query, QStringLiteral("x"));
        QCOMPARE(plan.status, FindStatus::GaveUp);
        // A plan that gives up holds no edits at all, so nothing is replaced in part.
        QVERIFY(plan.edits.isEmpty());
        // shown starts as NotFound, so GaveUp afterwards proves matches_in wrote the status.
        FindStatus shown = FindStatus::NotFound;
        query.matches_in(text, 0, text.size(), 100, &shown);
        QCOMPARE(shown, FindStatus::GaveUp);
        MatchCounter counter(query, text);
        counter.run();
        QVERIFY(counter.finished());
        QCOMPARE(counter.status(), FindStatus::GaveUp);
        // Unbounded, each of these would take longer than the universe has.
        QVERIFY2(timer.elapsed() < slow_ms(3000), qPrintable(QString::number(timer.elapsed())));

        // Below the limit the same pattern still works.
        const FindQuery fine(QStringLiteral("(a+)+$"), options_of(QStringLiteral("r")));
        // On the three-character line, the same pattern finds aaa at 3 without wrapping.
        QCOMPARE(fine.find_forward(QStringLiteral("xx\naaa"), 0, 0, false).start, 3);
    }

    void counter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QString>("flags");
        // marker is a text position; before is the number of matches that start before it.
        QTest::addColumn<int>("marker");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("before");
        // Matches are at 0, 4 and 8; the one at 4 starts at the marker, so only the one at 0
        // counts as before.
        QTest::newRow("nominal: plain") << "a b a b a"
                                        << "a"
                                        << "" << 4 << 3 << 1;
        // Only the cats at 0 and 9 are whole words, and both lie before the marker at the text
        // end.
        QTest::newRow("nominal: whole word") << "cat cats cat"
                                             << "cat"
                                             << "w" << 12 << 2 << 2;
        QTest::newRow("nominal: pattern") << "x1 y22 z333"
                                          << R"(\d+)"
                                          << "r" << 0 << 3 << 0;
        // ^ matches at 0 and 2 but not at 4, after the final line break; the marker at 2 leaves
        // one before it.
        QTest::newRow("robustness: empty matches at each line") << "a\nb\n"
                                                                << "^"
                                                                << "r" << 2 << 2 << 1;
        // The four stops are 0, 1, 4 and 5, as in the Replace All row for a*; a marker past the
        // end puts them all before it.
        QTest::newRow("robustness: a* counts each stop once") << "baaac"
                                                              << "a*"
                                                              << "r" << 99 << 4 << 4;
        // An empty needle counts zero matches.
        QTest::newRow("robustness: empty needle") << "abc"
                                                  << ""
                                                  << "" << 0 << 0 << 0;
    }
    void counter()
    {
        QFETCH(QString, text);
        QFETCH(QString, needle);
        QFETCH(QString, flags);
        QFETCH(int, marker);
        QFETCH(int, count);
        QFETCH(int, before);
        const FindQuery query(needle, options_of(flags));
        MatchCounter whole(query, text, marker);
        whole.run();
        QVERIFY(whole.finished());
        QCOMPARE(whole.count(), count);
        QCOMPARE(whole.before_marker(), before);
        // The counter must agree with for_each over the same query and text.
        QCOMPARE(whole.count(), all_matches(query, text).size());
    }

    // Counting in slices gives the same figure as counting at once, a step
    // at a time, across the stretches each step covers.
    void counter_in_slices_matches_one_run()
    {
        QString text;
        // Each of the 20000 lines has word once and words once.
        for (int i = 0; i < 20000; ++i)
            text += QStringLiteral("word %1 other words\n").arg(i);
        for (const QString &flags : {QString(), QStringLiteral("r"), QStringLiteral("w")}) {
            // Plain word and the pattern w\w+d both match inside words, giving 40000; whole word
            // skips words, giving 20000.
            const FindQuery query(flags == QStringLiteral("r") ? QStringLiteral("w\\w+d")
                                                               : QStringLiteral("word"),
                                  options_of(flags));
            MatchCounter sliced(query, text, text.size() / 2);
            int steps = 0;
            // step(0) returns false until done, so the loop counts the steps; more than ten proves
            // the work really was split.
            while (!sliced.step(0))
                ++steps;
            QVERIFY2(steps > 10, qPrintable(QString::number(steps)));
            MatchCounter once(query, text, text.size() / 2);
            once.run();
            QCOMPARE(sliced.count(), once.count());
            QCOMPARE(sliced.before_marker(), once.before_marker());
            QCOMPARE(once.count(), flags == QStringLiteral("w") ? 20000 : 40000);
        }
    }

    // 200000 copies of the word separated by spaces, which is long enough that a cancelled run
    // cannot finish.
    void counter_stops_when_cancelled()
    {
        const QString text = QString(QStringLiteral("word ")).repeated(200000);
        MatchCounter counter(FindQuery(QStringLiteral("word"), FindOptions()), text);
        std::atomic_bool cancel{true};
        // With the flag already set, the run must stop before the end with only part of the count.
        counter.run(&cancel);
        QVERIFY(!counter.finished());
        QVERIFY(counter.count() < 200000);
        cancel = false;
        // The second run must end with exactly 200000, so matches from the cancelled run are not
        // counted twice.
        counter.run(&cancel);
        QVERIFY(counter.finished());
        QCOMPARE(counter.count(), 200000);
    }

    void matches_in_a_visible_part()
    {
        // ab starts at 0, 3, 6, 9, 12 and 15.
        const QString text = QStringLiteral("ab ab\nab ab\nab ab");
        const FindQuery query(QStringLiteral("ab"), FindOptions());
        FindStatus status = FindStatus::NotFound;
        // The range 6 to 12 takes the matches at 6 and 9; the one at 12 starts at the range end
        // and is left out.
        const QVector<FindRange> ranges = query.matches_in(text, 6, 12, 100, &status);
        QCOMPARE(status, FindStatus::Found);
        QCOMPARE(ranges.size(), 2);
        QCOMPARE(ranges.at(0).start, 6);
        QCOMPARE(ranges.at(1).start, 9);
        // The fourth argument caps the result: 3 of the 6 matches come back.
        QCOMPARE(query.matches_in(text, 0, text.size(), 3).size(), 3);
        // The range 2 to 3 holds only a space, so the status is NotFound.
        query.matches_in(text, 2, 3, 10, &status);
        QCOMPARE(status, FindStatus::NotFound);
    }

    void go_to_line_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        // The document: 5 lines of lengths 3, 0, 10, 1, 4.
        QTest::newRow("nominal: a line") << "3" << true << 3 << 1;
        QTest::newRow("nominal: line and column") << "3:5" << true << 3 << 5;
        QTest::newRow("nominal: spaces around each part") << " 3 : 5 " << true << 3 << 5;
        QTest::newRow("nominal: the end of a line") << "3:11" << true << 3 << 11;
        QTest::newRow("robustness: column past the end") << "1:99" << true << 1 << 4;
        QTest::newRow("robustness: empty line") << "2:7" << true << 2 << 1;
        // The line is cut to 5, the last line.
        QTest::newRow("robustness: line past the end") << "99" << true << 5 << 1;
        // Zero for either part is raised to 1.
        QTest::newRow("robustness: line 0") << "0:0" << true << 1 << 1;
        QTest::newRow("robustness: huge numbers")
            << "123456789012345678901:99999999999999" << true << 5 << 5;
        QTest::newRow("robustness: empty") << "" << false << 0 << 1;
        QTest::newRow("robustness: blank") << "  " << false << 0 << 1;
        QTest::newRow("robustness: negative") << "-3" << false << 0 << 1;
        QTest::newRow("robustness: letters") << "3a" << false << 0 << 1;
        QTest::newRow("robustness: column missing") << "3:" << false << 0 << 1;
        QTest::newRow("robustness: three parts") << "1:2:3" << false << 0 << 1;
        // Only ASCII digits are accepted, so the Arabic-Indic three is rejected.
        QTest::newRow("robustness: Arabic-Indic digits")
            << QStringLiteral("\u0663") << false << 0 << 1;
    }
    void go_to_line()
    {
        QFETCH(QString, input);
        QFETCH(bool, ok);
        QFETCH(int, line);
        QFETCH(int, column);
        const QVector<int> lengths = {3, 0, 10, 1, 4};
        // The lambda takes a 1-based line number and returns that line's length.
        const LineTarget target =
            parse_go_to_line(input, lengths.size(), [&](int n) { return lengths.at(n - 1); });
        QCOMPARE(target.ok, ok);
        QCOMPARE(target.line, line);
        QCOMPARE(target.column, column);
        QVERIFY(!parse_go_to_line(QStringLiteral("1"), 0, [](int) { return 0; }).ok);
    }
};

// QTEST_MAIN supplies main; the moc include after it is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(TestFindMatch)
#include "tst_find_match.moc"
