// The running program's folder, from the link the kernel keeps for it.
#include "tools/program_folder.h"

std::filesystem::path BesideThisProgram(const std::string& name) {
  std::error_code error;
  auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return name;
  return self.parent_path() / name;
}
