// A list pin's text, "No,Yes" (values by position) or "label=value" pairs, which may be mixed, split
// into its entries once for every reader; each reader brings its own reading of the value.
#pragma once

#include <optional>
#include <string>
#include <vector>

template <class Value>
struct ListEntry {
    std::string label;
    Value value;
};

// The entries of `listText` in order. `parseValue(text)` reads the text after an entry's last '=' and
// answers a std::optional<Value>; an entry without '=', or whose value does not read, is all label and
// takes its position as its value.
template <class Value, class ParseValue>
std::vector<ListEntry<Value>> listEntries(const std::string& listText, ParseValue parseValue) {
    std::vector<ListEntry<Value>> entries;
    if (listText.empty()) return entries;
    size_t start = 0;
    for (Value position = 0;; ++position) {
        const size_t comma = listText.find(',', start);
        const std::string item =
            listText.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const size_t equals = item.rfind('=');
        const std::optional<Value> value =
            equals == std::string::npos ? std::nullopt : parseValue(item.substr(equals + 1));
        if (value)
            entries.push_back({item.substr(0, equals), *value});
        else
            entries.push_back({item, position});
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return entries;
}
