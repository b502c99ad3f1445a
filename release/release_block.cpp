// The releaser field's encoding.
#include "release/release_block.h"

// Shifts each code by one, modulo 256, down to read a field and up to store one, over all ten
// positions.
FixedText<kReleaserFieldLength> ReleaserName(const FixedText<kReleaserFieldLength>& field) {
  FixedText<kReleaserFieldLength> name;
  for (uint8_t i = 0; i < kReleaserFieldLength; ++i)
    name.chars[i] = static_cast<uint8_t>(field.chars[i] - 1);  // a stored 0 gives 255
  // Trimming runs from the end, so a code 0 between other characters stays, and a field of ten 1s
  // gives length 0.
  name.length = kReleaserFieldLength;
  while (name.length > 0 && name.chars[name.length - 1] == 0) --name.length;
  return name;
}

FixedText<kReleaserFieldLength> EncodeReleaserField(TextView name) {
  FixedText<kReleaserFieldLength> field;
  for (uint8_t i = 0; i < kReleaserFieldLength; ++i)
    field.chars[i] = i < name.length ? static_cast<uint8_t>(name.chars[i] + 1) : 1;
  field.length = kReleaserFieldLength;
  return field;
}
