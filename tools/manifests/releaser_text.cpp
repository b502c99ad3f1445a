// The stored releaser field, decoded by the installer's own rule.
#include "tools/manifests/releaser_text.h"

#include <algorithm>

#include "release/release_block.h"
#include "platform/charset/host_text.h"

std::string ReleaserOf(const BlockContents& block) {
  FixedText<kReleaserFieldLength> field;
  field.length = kReleaserFieldLength;
  std::copy(block.releaserField.begin(), block.releaserField.end(), field.chars);
  return HostString(ReleaserName(field));
}
