// The installer's screen at a chosen moment, drawn by the installer's own screen code
// (console, status markers, line editor, progress display) on the emulated PC.
#pragma once

#include <string>

#include "release/release_block.h"
#include "platform/pc/text_screen.h"

enum class PreviewState {
  kPicture,   // the picture as it has faded in
  kPrompt,    // waiting at the destination prompt
  kInfo,      // the release information, waiting for the key that starts unpacking
  kProgress,  // half of the entries unpacked, the next one starting
  kDone,      // waiting for the final key
};

// The screen at that state for the release; destination is the text in the prompt's field
// (code page 437, at most 253 characters).
TextScreen PreviewScreen(const ReleaseBlock& release, PreviewState state,
                         const std::string& destination);
