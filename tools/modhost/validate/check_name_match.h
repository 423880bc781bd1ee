// validate --only: which check names a pattern picks.
#pragma once

#include <string>

// A pattern with * ? or [ is a glob over the whole name (* any text, ? one character, [abc], [a-z] and
// [!a-z] one of a set, a backslash takes the next character as it is), any other text a part of it.
bool checkNameMatches(const std::string& name, const std::string& pattern);
