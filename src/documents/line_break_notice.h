// Characters that the text widget turns into line breaks.
#pragma once

#include <QString>

// The editor's text widget splits paragraphs on U+2029 and takes U+FDD0 and
// U+FDD1 for frame markers, so a file that holds them is saved with line
// breaks in their place. For a file named `name` holding `text`: a notice
// naming each such character with its count, or an empty string when there
// is none.
QString line_break_notice(const QString &name, const QString &text);
