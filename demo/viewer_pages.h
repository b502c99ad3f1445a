// The demo viewer's screen, shared by its host and DOS programs: each text page by page in
// a frame that names it, a key for the next page, Esc to leave.
#pragma once

#include <cstdint>

#include "platform/text.h"

constexpr uint8_t kPageLineWidth = 78;  // columns 2..79
using PageLine = FixedText<kPageLineWidth>;

// The texts the viewer shows, in order, by their DOS names beside the viewer's file.
constexpr unsigned kViewerTextCount = 4;
extern const char* const kViewerTexts[kViewerTextCount];

// Where a text's lines come from: next stores the following line (cut to the page width) and
// returns false at the end of the text.
struct LineSource {
  bool (*next)(void* context, PageLine& line);
  void* context;
};

// Takes over the console: hidden cursor.
void StartViewer();
// Shows the lines page by page under the title; false when the user pressed Esc.
bool ShowPages(TextView title, LineSource lines);
// One page that says the text is missing; false when the user pressed Esc.
bool ShowMissing(TextView name);
// Hands the console back: cleared in grey on black, the cursor shown again.
void LeaveViewer();
