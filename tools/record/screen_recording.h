// Recording an installer: its real startup and sequence run on the emulated PC with the
// builder's virtual clock, keys from a script, drive C: in a scratch folder; what the PC
// shows is taken at every retrace.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/console.h"
#include "tools/common/result.h"
#include "tools/installers/installer_file.h"
#include "tools/record/key_script.h"

// What one frame of the display shows: the text memory, the cursor and the DAC's entries of
// the 16 text colours (6 bits each).
struct ScreenSnapshot {
  uint8_t cells[kTextBufferBytes];
  uint8_t cursorColumn;  // 1..80
  uint8_t cursorRow;     // 1..25
  uint8_t cursorStart;
  uint8_t cursorEnd;
  uint8_t dac[16][3];
  bool operator==(const ScreenSnapshot&) const = default;
};

// The display from frame firstFrame on (frames of 1/70 s from the start of the run), until
// the next sample's first frame or the end.
struct ScreenSample {
  uint64_t firstFrame;
  ScreenSnapshot screen;
};

struct ScreenRecording {
  std::vector<ScreenSample> samples;  // the first one starts at frame 0
  uint64_t endNs;                     // the virtual time at which the installer ended
  size_t keysLeft;                    // keys of the script the installer never asked for
};

// Runs the installer until it ends or would start its release's viewer (never run); program
// is the path the run opens as the installer's own file (its FileSource's HeldPath).
Result<ScreenRecording> RecordInstaller(const InstallerFile& installer, const std::string& program,
                                        const std::vector<ScriptKey>& keys);
