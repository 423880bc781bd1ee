// JSON text for machine-readable output and traces: string quoting and a small object writer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A JSON string literal. Valid UTF-8 passes through; any other byte is taken as Latin-1 (the texts of
// modules written for Windows code pages) and written as \u00XX, so the result is always valid JSON.
std::string jsonString(std::string_view text);
// jsonString of the text, or null for a null or empty text.
std::string jsonTextOrNull(const char* text);
std::string jsonTextOrNull(const std::string& text);

// Writes one JSON value with members and array entries separated as they are added.
class JsonWriter {
public:
    void beginObject();
    void endObject();
    void beginArray(std::string_view key = {});
    void endArray();
    // Starts an object member or array entry; pass an empty key inside arrays.
    void key(std::string_view name);
    void raw(std::string_view key, std::string_view jsonValue);
    void string(std::string_view key, std::string_view text) { raw(key, jsonString(text)); }
    void integer(std::string_view key, int64_t value) { raw(key, std::to_string(value)); }

    const std::string& text() const { return out_; }

private:
    void separate();

    std::string out_;
    bool needsComma_ = false;
};
