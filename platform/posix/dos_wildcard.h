// Name patterns as DOS find-first reads them: "?" and "*" within the name and extension.
#pragma once

#include <string>

bool HasWildcards(const std::string& pattern);

// Name and extension (split at the last ".") match field by field without case: "?" is any
// one character or none at the field's end, "*" the rest of its field. So "*" finds only
// names without an extension and "*.*" finds all.
bool MatchesDosPattern(const std::string& pattern, const std::string& name);
