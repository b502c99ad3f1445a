// "Did you mean": the word among a command line's names that a mistyped one was most likely
// meant to be.
#pragma once

#include <string>
#include <vector>

// The name nearest to word, when it is a slip of the fingers away (one edit for a short word,
// two for a longer one; swapping two neighbours is one edit); empty when none is that near.
std::string NearestWord(const std::string& word, const std::vector<std::string>& names);
