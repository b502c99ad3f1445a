// "Did you mean": the word among a set of names (a command line's, a manifest's keys and
// values) that a mistyped one was most likely meant to be.
#pragma once

#include <string>
#include <vector>

// The name nearest to word, when it is a slip of the fingers away (one edit for a short word,
// two for a longer one; swapping two neighbours is one edit), or else when word shortens
// exactly one name (three characters at least); empty when none is that near.
std::string NearestWord(const std::string& word, const std::vector<std::string>& names);

// The same for names all in lower case, where a word in capitals is a slip too.
std::string NearestLowerCaseWord(const std::string& word, const std::vector<std::string>& names);
