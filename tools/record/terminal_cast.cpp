// One line of JSON for the header, then one [seconds, "o", bytes] event per change; a last
// empty event at the end of the run, so the cast lasts as long as the run did.
#include "tools/record/terminal_cast.h"

#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/host/screen_presenter.h"
#include "platform/pc/display.h"
#include "tools/record/gif_animation.h"

namespace {

// Whole microseconds, as asciicast players keep them.
double SecondsOf(uint64_t ns) {
  return std::round(static_cast<double>(ns) / 1e3) / 1e6;
}

std::string EventLine(uint64_t ns, const std::string& bytes) {
  const nlohmann::json event = nlohmann::json::array({SecondsOf(ns), "o", bytes});
  return event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace

std::string CastOfRecording(const ScreenRecording& recording) {
  const nlohmann::ordered_json header = {{"version", 2},
                                         {"width", kScreenColumns},
                                         {"height", kScreenRows},
                                         {"env", {{"TERM", "xterm-256color"}}}};
  std::string cast = header.dump() + "\n";
  ScreenPresenter presenter;
  presenter.Invalidate(TerminalSize{kScreenColumns, kScreenRows});
  uint64_t lastNs = 0;
  for (const ScreenSample& sample : recording.samples) {
    VgaDac dac;
    ResetVgaDac(dac);
    for (uint8_t c = 0; c < 16; ++c)
      std::memcpy(dac.rgb[DacEntryOfTextColour(c)], sample.screen.dac[c], 3);
    std::string bytes;
    presenter.Present(TextScreenOf(sample.screen), dac, bytes);
    if (bytes.empty()) continue;
    lastNs = sample.firstFrame * kFrameNs;
    cast += EventLine(lastNs, bytes);
  }
  if (recording.endNs > lastNs) cast += EventLine(recording.endNs, "");
  return cast;
}
