// The drivers whose names a release is warned about: those most PCs that run DOS installers
// load (memory managers, DOS's own, disk caches, CD-ROM and network drivers), not every one.
#include "tools/manifests/driver_names.h"

namespace {

struct Driver {
  const char* name;
  const char* what;
};

constexpr Driver kCommonDrivers[] = {
    {"EMMXXXX0", "expanded memory (EMM386, QEMM, DOSBox)"},
    {"EMMQXXX0", "EMM386 without expanded memory"},
    {"XMSXXXX0", "extended memory (HIMEM.SYS)"},
    {"XMMXXXX0", "extended memory"},
    {"QEMM386$", "QEMM"},
    {"CONFIG$", "DOS 5 and later"},
    {"SETVERXX", "SETVER.EXE"},
    {"SMARTAAR", "the SMARTDRV disk cache"},
    // The names that nearly every CONFIG.SYS gives its CD-ROM driver with /D: for MSCDEX.
    {"MSCD000", "a CD-ROM"},
    {"MSCD001", "a CD-ROM"},
    {"PROTMAN$", "the NDIS network protocol manager"},
};

}  // namespace

std::vector<std::string> DriverNameWarnings(const std::vector<BlockEntry>& entries,
                                            const std::vector<std::string>& labels) {
  std::vector<std::string> warnings;
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string base = entries[i].name.substr(0, entries[i].name.find('.'));
    for (const Driver& driver : kCommonDrivers)
      if (base == driver.name)
        warnings.push_back("warning: " + labels[i] + ": " + driver.name +
                           " is the name of a DOS driver: " + driver.what +
                           "; where it is loaded, the DOS installer stops at this entry with a "
                           "run-time error");
  }
  return warnings;
}
