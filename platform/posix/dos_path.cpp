// Resolving DOS paths to host paths below the drive root, component by component.
#include "platform/posix/dos_path.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/pc/machine.h"

namespace {

bool IsSeparator(char ch) {
  return ch == '\\' || ch == '/';
}

std::string HostDirectory(const std::string& dir) {
  return dir.empty() ? "/" : dir;
}

// The entry of dir whose name equals name without case; the smallest such name when the
// host holds several, so the choice does not depend on directory order.
bool FindWithoutCase(const std::string& dir, const std::string& name, std::string& match) {
  DIR* stream = opendir(HostDirectory(dir).c_str());
  if (stream == nullptr) return false;
  bool found = false;
  while (dirent* entry = readdir(stream)) {
    std::string candidate = entry->d_name;
    if (candidate == "." || candidate == "..") continue;
    if (!SameDosName(candidate, name)) continue;
    if (!found || candidate < match) match = candidate;
    found = true;
  }
  closedir(stream);
  return found;
}

// "." and ".." resolved by name; ".." at the root stays at the root.
std::vector<std::string> Components(const std::string& given, size_t from,
                                    std::vector<std::string> parts) {
  std::string component;
  for (size_t i = from; i <= given.size(); ++i) {
    if (i < given.size() && !IsSeparator(given[i])) {
      component += given[i];
      continue;
    }
    if (component == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!component.empty() && component != ".") {
      parts.push_back(component);
    }
    component.clear();
  }
  return parts;
}

}  // namespace

bool SameDosName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpCase(static_cast<uint8_t>(a[i])) != UpCase(static_cast<uint8_t>(b[i]))) return false;
  return true;
}

std::string DriveRootOnHost() {
  std::string root = BackendDriveRoot();
  if (root.empty()) return root;
  char canonical[PATH_MAX];
  if (realpath(root.c_str(), canonical) != nullptr) root = canonical;
  if (root == "/") root.clear();
  return root;
}

std::vector<std::string> CurrentComponents() {
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) == nullptr) return {};
  std::string here = cwd;
  std::string root = DriveRootOnHost();
  if (here.compare(0, root.size(), root) != 0) return {};
  if (here.size() > root.size() && here[root.size()] != '/') return {};
  return Components(here, root.size(), {});
}

HostPath ResolveDosPath(TextView dosPath, uint8_t maxLength) {
  HostPath result{};
  size_t length = dosPath.length < maxLength ? dosPath.length : maxLength;
  std::string given(reinterpret_cast<const char*>(dosPath.chars), length);
  size_t start = 0;
  if (given.size() >= 2 && given[1] == ':') {
    if (UpCase(static_cast<uint8_t>(given[0])) != 'C') {
      result.otherDrive = true;
      return result;
    }
    start = 2;
  }
  bool absolute = start < given.size() && IsSeparator(given[start]);
  std::vector<std::string> parts =
      Components(given, start, absolute ? std::vector<std::string>{} : CurrentComponents());

  std::string dir = DriveRootOnHost();
  result.isRoot = parts.empty();
  result.parentFound = true;
  bool found = true;  // every component so far exists
  for (size_t k = 0; k < parts.size(); ++k) {
    bool last = k + 1 == parts.size();
    std::string name = parts[k];
    if (found) {
      struct stat info;
      std::string match;
      if (lstat((dir + "/" + name).c_str(), &info) != 0) {
        if (FindWithoutCase(dir, name, match))
          name = match;
        else
          found = false;
      }
      // A directory on the way must be one (a symbolic link to one will do).
      if (!last && found &&
          (stat((dir + "/" + name).c_str(), &info) != 0 || !S_ISDIR(info.st_mode)))
        found = false;
    }
    if (last) {
      result.parent = HostDirectory(dir);
      result.leaf = name;
    } else if (!found) {
      result.parentFound = false;
    }
    dir += "/" + name;
  }
  result.leafFound = found;
  result.path = HostDirectory(dir);
  return result;
}
