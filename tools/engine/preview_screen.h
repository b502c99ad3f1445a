// The installer's screen at a chosen moment: its real startup and sequence run on the emulated
// PC with the keys a user would press, and the text screen is taken at that moment.
#pragma once

#include <string>

#include "platform/pc/display.h"
#include "release/release_block.h"
#include "tools/common/result.h"

enum class PreviewState {
  kPicture,   // the picture as it has faded in
  kPrompt,    // waiting at the destination prompt
  kInfo,      // the release information, waiting for the key that starts unpacking
  kProgress,  // half of the entries unpacked, the next one starting
  kDone,      // waiting for the final key
};

// The screen at that state for the release run from the file at path (empty: a file of zero
// bytes shaped as the block says); destination is typed at the prompt (code page 437).
Result<TextScreen> PreviewScreen(const ReleaseBlock& release, const std::string& path,
                                 PreviewState state, const std::string& destination);
