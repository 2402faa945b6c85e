// The JSON writer for the settings and custom theme files.
#include "settings/json_format.h"

#include <cstdint>
#include <string>

namespace {

const char HEX[] = "0123456789abcdef";

void append_u_escape(std::string &out, std::uint32_t unit)
{
    out += "\\u";
    out += HEX[(unit >> 12) & 0xF];
    out += HEX[(unit >> 8) & 0xF];
    out += HEX[(unit >> 4) & 0xF];
    out += HEX[unit & 0xF];
}

// Decodes one UTF-8 sequence at `i`, advancing `i`. Malformed input (which
// the parser never produces, but a caller might) becomes U+FFFD so that the
// file written is always valid JSON.
std::uint32_t next_code_point(const std::string &s, std::size_t &i)
{
    const auto byte = [&s](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    int extra = 0;
    std::uint32_t cp = 0;
    std::uint32_t min = 0;
    // Each branch sets three values: the number of continuation bytes, the payload bits of the
    // lead byte, and the smallest code point that this length may encode. The `min` check below
    // uses the last of these to refuse overlong forms.
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, min = 0x10000;
    } else {
        ++i;
        return 0xFFFD;
    }
    // The sequence needs bytes i through i+extra, so i+extra must lie inside the string.
    if (i + extra >= s.size()) {  // truncated
        ++i;
        return 0xFFFD;
    }
    // Worked example: E2 82 AC starts with cp = 0x2, becomes 0x82 and then 0x20AC (the euro sign).
    for (int k = 1; k <= extra; ++k) {
        const unsigned char c = byte(i + k);
        if ((c & 0xC0) != 0x80) {
            // On any error exactly one byte is consumed, so the bytes after it are examined again
            // as possible lead bytes.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    // Refuses overlong encodings, values beyond U+10FFFF and surrogates, which have no UTF-8 form.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += extra + 1;
    return cp;
}

void append_string(std::string &out, const std::string &s)
{
    out += '"';
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // Printable ASCII is copied as it is; only the quote and the backslash need a backslash in
        // front.
        if (c >= 0x20 && c <= 0x7E) {
            if (c == '"' || c == '\\')
                out += '\\';
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        switch (c) {
        case '\n':
            out += "\\n";
            ++i;
            continue;
        case '\r':
            out += "\\r";
            ++i;
            continue;
        case '\t':
            out += "\\t";
            ++i;
            continue;
        case '\b':
            out += "\\b";
            ++i;
            continue;
        case '\f':
            out += "\\f";
            ++i;
            continue;
        default:
            break;
        }
        const std::uint32_t cp = next_code_point(s, i);
        if (cp > 0xFFFF) {
            const std::uint32_t v = cp - 0x10000;
            append_u_escape(out, 0xD800 + (v >> 10));
            append_u_escape(out, 0xDC00 + (v & 0x3FF));
        } else {
            append_u_escape(out, cp);
        }
    }
    out += '"';
}

// Builds the whole text in out_, recursing once per nesting level; take() moves the finished text
// out.
class Writer {
public:
    explicit Writer(const char *line_ending) : eol_(line_ending) {}

    void value(const json &v, int depth)
    {
        switch (v.type()) {
        case json::value_t::object:
            // Objects and arrays share one layout; only an object writes a key and ": " before
            // each value.
            container(v, depth, '{', '}', true);
            break;
        case json::value_t::array:
            container(v, depth, '[', ']', false);
            break;
        case json::value_t::string:
            append_string(out_, v.get_ref<const std::string &>());
            break;
        case json::value_t::boolean:
            out_ += v.get<bool>() ? "true" : "false";
            break;
        case json::value_t::number_integer:
            out_ += std::to_string(v.get<std::int64_t>());
            break;
        case json::value_t::number_unsigned:
            out_ += std::to_string(v.get<std::uint64_t>());
            break;
        case json::value_t::number_float:
            // Shortest text that reads back as the same double; non-finite
            // values have no JSON form and become null.
            out_ += v.dump();
            break;
        case json::value_t::null:
        case json::value_t::binary:
        case json::value_t::discarded:
        default:
            out_ += "null";
            break;
        }
    }

    std::string take() { return std::move(out_); }

private:
    // Example: {"a":1,"b":[]} becomes "{", then the line "  \"a\": 1," and the line "  \"b\": []",
    // then "}" at the caller's indentation.
    void container(const json &v, int depth, char open, char close, bool is_object)
    {
        out_ += open;
        if (v.empty()) {
            out_ += close;
            return;
        }
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!first)
                out_ += ',';
            first = false;
            // The comma goes before the line break of the next member, so no comma trails the last
            // member, and the closing bracket is never followed by a line ending.
            out_ += eol_;
            indent(depth + 1);
            if (is_object) {
                append_string(out_, it.key());
                out_ += ": ";
            }
            value(it.value(), depth + 1);
        }
        out_ += eol_;
        indent(depth);
        out_ += close;
    }

    // Two spaces per nesting level.
    void indent(int depth) { out_.append(static_cast<std::size_t>(depth) * 2, ' '); }

    const char *eol_;
    std::string out_;
};

}  // namespace

QByteArray format_json(const json &value, const char *line_ending)
{
    Writer writer(line_ending);
    writer.value(value, 0);
    const std::string text = writer.take();
    // QByteArray takes an int size here, so the text length is narrowed to int.
    return QByteArray(text.data(), static_cast<int>(text.size()));
}

QByteArray format_json(const json &value)
{
#ifdef Q_OS_WIN
    return format_json(value, "\r\n");
#else
    return format_json(value, "\n");
#endif
}
