// Decoding an installer's LZMA stream with the installer's own decoder, writing nothing: what
// verify checks and what the listing's viewer check reads.
#pragma once

#include <cstdint>
#include <functional>

#include "tools/common/byte_source.h"
#include "tools/common/result.h"
#include "tools/installers/installer_file.h"

// Each stream entry's bytes, by its row in the block's entries, as they are decoded.
using DecodedBytes = std::function<void(size_t entry, const uint8_t* bytes, size_t count)>;

// Decodes the whole stream of an installer whose table passed the installer's check, entry by
// entry in table order, exactly as the installer would: an error names the entry where the
// stream went wrong, or says that it does not end where the block says. A stored package
// decodes nothing.
Status DecodePackageStream(const InstallerFile& installer, const ByteSource& file,
                           const DecodedBytes& decoded);
