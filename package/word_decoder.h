// The word decoder: turns a word-encoded file (one 16-bit word per real byte) into the
// real file under a new name.
#pragma once

#include <cstdint>

#include "platform/text.h"

// The byte a stored word stands for: while the signed value is above 255 it is reduced by
// 255; the byte is the low 8 bits of what is left.
uint8_t DecodedByte(int16_t word);

// Decodes sourceName into outputName through the scratch file "TEMPUNP.TMP", all in the
// current directory. On return outputName holds the decoded bytes (an earlier file of that
// name is replaced) and sourceName is gone. A failing file operation ends the program.
void DecodeWordFile(TextView sourceName, TextView outputName);
