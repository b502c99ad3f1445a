// The running program's folder, from the link the kernel keeps for it. SFX_STUBS_FROM_BIN is
// the installed stub folder relative to the installed program's folder.
#include "tools/installers/program_folder.h"

#include <unistd.h>

std::filesystem::path BesideThisProgram(const std::string& name) {
  std::error_code error;
  auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return name;
  return self.parent_path() / name;
}

Result<std::filesystem::path> FindStub(const std::string& name) {
  const std::filesystem::path beside = BesideThisProgram(name);
  const std::filesystem::path installed =
      (beside.parent_path() / SFX_STUBS_FROM_BIN / name).lexically_normal();
  for (const std::filesystem::path& place : {beside, installed})
    if (::access(place.c_str(), R_OK) == 0) return place;
  return Fail("no stub " + name + " beside this mksfx (" + beside.parent_path().string() +
              ") or in " + installed.parent_path().string() + "; --stub FILE names one");
}
