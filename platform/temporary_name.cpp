// Temporary names of saves: a fixed prefix, a hash of the target's name and a unique tail.
#include "temporary_name.h"

namespace platform {
namespace {

constexpr char prefix[] = ".partial-save-";
constexpr size_t prefixLength = sizeof prefix - 1;
constexpr size_t hashDigits = 16;
constexpr size_t uniqueDigits = temporaryNameLength - prefixLength - hashDigits - 1;

// FNV-1a over the name's bytes: the same on every system, so a save finds the temporary files of its
// target whichever build left them.
uint64_t nameHash(const std::string& name) {
    uint64_t hash = 14695981039346656037u;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211u;
    }
    return hash;
}

std::string prefixFor(const std::string& targetName) {
    static const char hex[] = "0123456789abcdef";
    std::string text = prefix;
    const uint64_t hash = nameHash(targetName);
    for (size_t digit = 0; digit < hashDigits; ++digit) text += hex[(hash >> (60 - 4 * digit)) & 0xF];
    return text + "-";
}

}  // namespace

std::string temporaryNameFor(const std::string& targetName, uint64_t unique) {
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name = prefixFor(targetName);
    for (size_t i = 0; i < uniqueDigits; ++i, unique /= 36) name += digits[unique % 36];
    return name;
}

bool isTemporaryNameOf(const std::string& name, const std::string& targetName) {
    return name.size() == temporaryNameLength && name.starts_with(prefixFor(targetName));
}

}  // namespace platform
