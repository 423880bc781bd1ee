// The glob of validate --only, the same on every system (fnmatch is POSIX only).
#include "check_name_match.h"

namespace {

// Whether `c` is in the set that starts after '[' at `p`; `p` is left after the closing ']'. A set
// without its ']' is no set: false, with `p` unchanged.
bool inSet(const std::string& pattern, size_t& p, char c, bool& wellFormed) {
    size_t i = p;
    const bool negated = i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^');
    if (negated) ++i;
    bool found = false;
    bool first = true;
    while (i < pattern.size() && (pattern[i] != ']' || first)) {
        first = false;
        char low = pattern[i];
        if (low == '\\' && i + 1 < pattern.size()) low = pattern[++i];
        char high = low;
        if (i + 2 < pattern.size() && pattern[i + 1] == '-' && pattern[i + 2] != ']') {
            high = pattern[i + 2];
            i += 2;
        }
        if (low <= c && c <= high) found = true;
        ++i;
    }
    wellFormed = i < pattern.size();
    if (!wellFormed) return false;
    p = i + 1;
    return found != negated;
}

bool globMatches(const std::string& name, size_t n, const std::string& pattern, size_t p) {
    while (p < pattern.size()) {
        const char token = pattern[p];
        if (token == '*') {
            while (p < pattern.size() && pattern[p] == '*') ++p;
            if (p == pattern.size()) return true;
            for (size_t start = n; start <= name.size(); ++start)
                if (globMatches(name, start, pattern, p)) return true;
            return false;
        }
        if (n == name.size()) return false;
        if (token == '?') {
            ++p;
        } else if (token == '[') {
            size_t after = p + 1;
            bool wellFormed = false;
            const bool member = inSet(pattern, after, name[n], wellFormed);
            if (wellFormed) {
                if (!member) return false;
                p = after;
            } else {
                if (name[n] != '[') return false;  // a lone '[' stands for itself
                ++p;
            }
        } else {
            if (token == '\\' && p + 1 < pattern.size()) ++p;
            if (name[n] != pattern[p]) return false;
            ++p;
        }
        ++n;
    }
    return n == name.size();
}

}  // namespace

bool checkNameMatches(const std::string& name, const std::string& pattern) {
    if (pattern.find_first_of("*?[") != std::string::npos) return globMatches(name, 0, pattern, 0);
    return name.find(pattern) != std::string::npos;
}
