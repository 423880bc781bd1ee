// Whole-text number parsing and shortest round-trip formatting, independent of the locale.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Each parser accepts the whole text or nothing: an optional leading '+' or '-', no blanks.
std::optional<int64_t> parseInteger(std::string_view text);
std::optional<double> parseDouble(std::string_view text);
// Nearest float; nullopt when out of float range. Non-finite spellings ("inf", "nan") are refused.
std::optional<float> parseFloat(std::string_view text);

// `text` with A to Z as a to z, whatever the locale (file name endings, option words).
std::string lowered(std::string text);

// Shortest text that reads back to the same value ("44100", "0.001", "1e-07").
std::string formatFloat(float value);
std::string formatDouble(double value);
