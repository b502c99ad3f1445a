// Numbers from a manifest or a block as the builder shows them back.
#pragma once

#include <string>

// The shortest decimal that reads back as the same double (4, 0.5, 3.99999999999).
std::string ShortestDecimal(double value);
