// A text file's line endings: which one it uses, found from its bytes, and
// how each is named and written. Widget-free.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class TextEncoding;

enum class LineEnding { LF, CRLF, CR };

// What a new document is written with: CR LF on Windows, LF elsewhere.
LineEnding native_line_ending_kind();

// The characters written at the end of a line: "\n", "\r\n" or "\r".
QString line_ending_text(LineEnding ending);

// "LF", "CRLF" or "CR", for the status bar and the state files.
QString line_ending_name(LineEnding ending);
// The ending a name stands for; nothing for any other text.
std::optional<LineEnding> line_ending_named(const QString &name);

// The first line ending in a file's bytes, read in `encoding` (one-byte units
// for ASCII-compatible encodings, two or four bytes in the stated order for
// UTF-16 and UTF-32); nothing when the bytes hold no line break. A file with
// mixed endings is written with the first.
std::optional<LineEnding> first_line_ending(const QByteArray &bytes, const TextEncoding &encoding);

// The first line ending of the file at `path`, read in `encoding` a piece at
// a time until one turns up; nothing when there is none or it cannot be read.
std::optional<LineEnding> file_line_ending(const QString &path, const TextEncoding &encoding);
