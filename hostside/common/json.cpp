// JSON string escaping and the object writer.
#include "json.h"

namespace {

// Length of the well-formed UTF-8 sequence at text[at], or 0 when the bytes there are not one.
size_t utf8SequenceLength(std::string_view text, size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t length = 0;
    uint32_t minimum = 0;
    uint32_t code = 0;
    // Leads 0xC0 and 0xC1 could only start overlong forms and those above 0xF4 only values past
    // U+10FFFF, so they are refused here along with stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, minimum = 0x80, code = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, minimum = 0x800, code = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, minimum = 0x10000, code = lead & 0x07;
    else
        return 0;
    // A sequence cut off by the end of the text is refused before the loop reads its bytes.
    if (at + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: C3 A9 starts with code 3 and becomes 0xC0 | 0x29 =
        // 0xE9, which is above the minimum of 0x80, so the length is 2.
        code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if (code < minimum || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
    return length;
}

void appendUnicodeEscape(std::string& out, unsigned code) {
    static const char hex[] = "0123456789abcdef";
    out += "\\u00";
    out += hex[(code >> 4) & 0xF];
    out += hex[code & 0xF];
}

}  // namespace

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x80) {
            const size_t length = utf8SequenceLength(text, at);
            if (length == 0) {
                appendUnicodeEscape(out, byte);
                // Only the one bad byte is consumed, so a valid sequence right after it is still
                // recognised.
                ++at;
            } else {
                out.append(text.substr(at, length));
                at += length;
            }
            continue;
        }
        switch (byte) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                // JSON demands escapes below 0x20; DEL is escaped as well. Bytes from 0x80 up were
                // handled before the switch.
                if (byte < 0x20 || byte == 0x7F)
                    appendUnicodeEscape(out, byte);
                else
                    out += static_cast<char>(byte);
        }
        ++at;
    }
    out += '"';
    return out;
}

std::string jsonTextOrNull(const char* text) {
    return text == nullptr || *text == '\0' ? std::string("null") : jsonString(text);
}

std::string jsonTextOrNull(const std::string& text) {
    return text.empty() ? std::string("null") : jsonString(text);
}

// needsComma_ is true only after a finished value. Clearing it here means that once a key is
// written, the value that follows gets no comma of its own.
void JsonWriter::separate() {
    if (needsComma_) out_ += ',';
    needsComma_ = false;
}

// After key("a"), beginObject calls separate again but adds nothing, giving "a":{ as wanted. With
// an empty name only the comma is written, which is what an array entry needs.
void JsonWriter::key(std::string_view name) {
    separate();
    if (!name.empty()) {
        out_ += jsonString(name);
        out_ += ':';
    }
}

void JsonWriter::beginObject() {
    separate();
    out_ += '{';
}

// The closed object is itself a finished value, so whatever follows it at the outer level needs a
// comma.
void JsonWriter::endObject() {
    out_ += '}';
    needsComma_ = true;
}

void JsonWriter::beginArray(std::string_view name) {
    key(name);
    out_ += '[';
}

void JsonWriter::endArray() {
    out_ += ']';
    needsComma_ = true;
}

// The value is appended unquoted and unchecked, so it must already be valid JSON; text has to go
// through jsonString first.
void JsonWriter::raw(std::string_view name, std::string_view jsonValue) {
    key(name);
    out_ += jsonValue;
    needsComma_ = true;
}
