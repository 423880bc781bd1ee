// Parsing of modhost validate's arguments.
#include "validate_options.h"

#include "command_line.h"
#include "errors.h"
#include "number_text.h"

namespace {

// Splits `text` at its commas and hands each piece to `parse`, which answers an optional. "64,333"
// gives "64" with the comma found at 2, then "333" from 3 to the end. The result holds at least
// one value or the call throws: an empty text, a doubled comma or a trailing one yields an empty
// item, which `parse` has to judge like any other.
template <class T, class Parse>
std::vector<T> parseList(const std::string& option, const std::string& text, Parse parse) {
    std::vector<T> values;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        const std::string item =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const auto value = parse(item);
        if (!value) throw UsageError(option + ": '" + item + "' is not a value in range");
        // For block sizes this narrows int64_t to int32_t; the range `parse` enforces is what
        // keeps the value intact.
        values.push_back(static_cast<T>(*value));
        if (comma == std::string::npos) break;
        // After a trailing comma `start` equals the text's size, which substr still accepts,
        // answering an empty string.
        start = comma + 1;
    }
    return values;
}

// Both ends are included. Text that is no integer and a number out of range give the same nullopt,
// so the callers' messages must cover both.
std::optional<int64_t> integerIn(const std::string& text, int64_t low, int64_t high) {
    const auto value = parseInteger(text);
    if (!value || *value < low || *value > high) return std::nullopt;
    return value;
}

}  // namespace

ValidateOptions parseValidateOptions(const std::vector<std::string>& arguments) {
    // The flag tells whether the option takes a value. A name added here also needs a branch in
    // the chain below, or it would be accepted without effect.
    std::vector<OptionSpec> known = {{"--seed", true},       {"--rates", true},   {"--blocks", true},
                                     {"--repeat", true},     {"--timeout", true}, {"--json", false},
                                     {"--list", false},      {"--only", true}, {"--exclude", true},    {"--quiet", false},
                                     {"--in-process", false}};
#if defined(_WIN32)
    known.insert(known.end(), {{"--child-check", true},
                               {"--child-folder", true},
                               {"--child-kinds", false},
                               {"--child-verdict", true}});
#endif
    const ParsedCommandLine parsed = parseCommandLine(arguments, known, "validate");
    ValidateOptions options;
    if (parsed.positionals.empty()) throw UsageError("validate: name a library (modhost validate LIB...)");
    options.libraries = parsed.positionals;
    // front() relies on the check above that at least one library was named.
    options.library = parsed.positionals.front();
    for (const ParsedOption& option : parsed.options) {
        if (option.name == "--seed") {
            // The bound is that of the signed parse, so seeds in the upper half of uint64_t cannot
            // be given.
            const auto seed = integerIn(option.value, 0, INT64_MAX);
            if (!seed) throw UsageError("--seed: expected a whole number from 0, not '" + option.value + "'");
            options.seed = static_cast<uint64_t>(*seed);
        } else if (option.name == "--rates") {
            options.rates = parseList<float>(option.name, option.value, [](const std::string& item) {
                const auto rate = parseFloat(item);
                // NaN fails both comparisons and is refused with the values out of range.
                return rate && *rate >= 1.0f && *rate <= 1.0e6f ? rate : std::nullopt;
            });
        } else if (option.name == "--blocks") {
            // A given list replaces the default one instead of adding to it.
            options.blocks = parseList<int32_t>(
                option.name, option.value, [](const std::string& item) { return integerIn(item, 1, 65536); });
        } else if (option.name == "--repeat") {
            const auto repeat = integerIn(option.value, 1, 1000);
            if (!repeat) throw UsageError("--repeat: expected 1 to 1000, not '" + option.value + "'");
            options.repeat = static_cast<int32_t>(*repeat);
        } else if (option.name == "--timeout") {
            // An explicit 0 is refused; it stays the field's mark for each check's own default.
            const auto seconds = integerIn(option.value, 1, 86400);
            if (!seconds)
                throw UsageError("--timeout: expected 1 to 86400 seconds, not '" + option.value + "'");
            options.timeoutSeconds = static_cast<int32_t>(*seconds);
        } else if (option.name == "--json") {
            options.json = true;
        } else if (option.name == "--list") {
            options.list = true;
        } else if (option.name == "--exclude") {
            // An empty pattern is refused because the field uses it for "nothing excluded".
            if (option.value.empty())
                throw UsageError("--exclude: give a part of a check's name (see --list)");
            options.exclude = option.value;
        } else if (option.name == "--only") {
            if (option.value.empty()) throw UsageError("--only: give a part of a check's name (see --list)");
            options.only = option.value;
        } else if (option.name == "--quiet") {
            options.quiet = true;
        } else if (option.name == "--in-process") {
            options.inProcess = true;
        }
#if defined(_WIN32)
        else if (option.name == "--child-check") {
            options.childCheck = option.value;
        } else if (option.name == "--child-folder") {
            options.childFolder = option.value;
        } else if (option.name == "--child-kinds") {
            options.childKinds = true;
        } else if (option.name == "--child-verdict") {
            // Starting at 1 keeps a given handle distinct from the field's default of 0.
            const auto handle = integerIn(option.value, 1, INT64_MAX);
            if (!handle) throw UsageError("--child-verdict: expected a handle, not '" + option.value + "'");
            options.childVerdict = static_cast<uint64_t>(*handle);
        }
#endif
    }
    // Tested after the loop, so the order of the two options does not matter.
    if (options.json && options.quiet) throw UsageError("validate: give --json or --quiet, not both");
    return options;
}
