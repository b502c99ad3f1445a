// The stored releaser field, decoded by the installer's own rule.
#include "tools/installers/releaser_text.h"

#include <algorithm>

#include "platform/charset/host_text.h"
#include "release/release_block.h"

std::string ReleaserOf(const BlockContents& block) {
  FixedText<kReleaserFieldLength> field;
  field.length = kReleaserFieldLength;
  std::copy(block.releaserField.begin(), block.releaserField.end(), field.chars);
  return HostString(ReleaserName(field));
}
