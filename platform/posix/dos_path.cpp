// Resolving DOS paths to host paths below the drive root, component by component.
#include "platform/posix/dos_path.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files/backend.h"
#include "platform/pc/machine.h"
#include "platform/posix/held_directories.h"
#include "platform/posix/names_without_case.h"

namespace {

bool IsSeparator(char ch) {
  return ch == '\\' || ch == '/';
}

std::string HostDirectory(const std::string& dir) {
  return dir.empty() ? "/" : dir;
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

// The common case in one or two host calls: every directory on the way exists exactly as
// given, so only a missing last name needs a search without case. False: walk the path.
// dir is where parts[from] is looked for.
bool ResolveAsGiven(const std::string& dir, const std::vector<std::string>& parts, size_t from,
                    HostPath& result) {
  std::string parent = dir;
  for (size_t k = from; k + 1 < parts.size(); ++k) parent += "/" + parts[k];
  std::string leaf = parts.back();
  struct stat info;
  // A name in the current directory is looked for there, as the host calls will use it.
  const std::string probe = result.inCurrent ? leaf : parent + "/" + leaf;
  if (lstat(probe.c_str(), &info) != 0) {
    if (errno != ENOENT) return false;
    if (stat(HostDirectory(parent).c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    std::string match;
    const CaseMatch found = FindWithoutCase(HostDirectory(parent), leaf, match);
    result.refused = found == CaseMatch::kSeveral;
    result.leafFound = found == CaseMatch::kOne;
    if (result.leafFound) leaf = match;
  } else {
    result.leafFound = true;
  }
  result.parentFound = true;
  result.parent = HostDirectory(parent);
  result.leaf = leaf;
  result.path = parent + "/" + leaf;
  return true;
}

}  // namespace

bool SameDosName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpCase(static_cast<uint8_t>(a[i])) != UpCase(static_cast<uint8_t>(b[i]))) return false;
  return true;
}

// The canonical form of the last root seen is kept: every path resolved needs it.
std::string DriveRootOnHost() {
  static std::string given;
  static std::string canonicalForm;
  std::string root = BackendDriveRoot();
  if (root.empty()) return root;
  if (!given.empty() && root == given) return canonicalForm;
  char canonical[PATH_MAX];
  if (realpath(root.c_str(), canonical) == nullptr) return root == "/" ? "" : root;
  given = root;
  canonicalForm = std::strcmp(canonical, "/") == 0 ? "" : canonical;
  return canonicalForm;
}

namespace {

// The current directory's components below the drive root; false when it lies outside, or,
// with unnamed set, when it has no name at all (it was deleted). A held directory is named as
// it was held.
bool CurrentComponentsInside(std::vector<std::string>& parts, bool& unnamed) {
  parts.clear();
  unnamed = false;
  std::string here;
  if (const HeldDirectory* held = HeldCurrentDirectory()) {
    here = held->hostPath;
  } else {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr) {
      unnamed = true;
      return false;
    }
    here = cwd;
  }
  std::string root = DriveRootOnHost();
  if (here.compare(0, root.size(), root) != 0) return false;
  if (here.size() > root.size() && here[root.size()] != '/') return false;
  parts = Components(here, root.size(), {});
  return true;
}

bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("\\/") == std::string::npos;
}

}  // namespace

std::vector<std::string> CurrentComponents() {
  std::vector<std::string> parts;
  bool unnamed;
  CurrentComponentsInside(parts, unnamed);
  return parts;
}

namespace {

bool HasSeparator(const std::string& given) {
  return given.find_first_of("\\/:") != std::string::npos;
}

// The absolute host path of parts by name: root, then each component.
std::string ByName(const std::string& root, const std::vector<std::string>& parts) {
  std::string path = root;
  for (const std::string& part : parts) path += "/" + part;
  return HostDirectory(path);
}

}  // namespace

namespace {

// The last path expanded: its components as expansion wrote them (upper case) and as the user
// spelled them, the current directory's as the host has them.
struct Expansion {
  std::vector<std::string> expanded;
  std::vector<std::string> spelled;
};
Expansion lastExpansion;

// Whether parts begin with the last expansion's, as it wrote them.
bool FollowsLastExpansion(const std::vector<std::string>& parts) {
  const std::vector<std::string>& expanded = lastExpansion.expanded;
  if (expanded.empty() || parts.size() < expanded.size()) return false;
  for (size_t k = 0; k < expanded.size(); ++k)
    if (parts[k] != expanded[k]) return false;
  return true;
}

// A component the user spelled otherwise than expansion wrote it takes their spelling where
// an entry of that spelling exists: of "game" and "GAME", "c:\tmp\game" means the first.
// dir is where parts[from] is looked for.
void PreferTypedSpelling(std::string dir, size_t from, std::vector<std::string>& parts) {
  const std::vector<std::string>& spelled = lastExpansion.spelled;
  for (size_t k = from; k < spelled.size(); ++k) {
    struct stat info;
    if (spelled[k] != parts[k] && lstat((dir + "/" + spelled[k]).c_str(), &info) == 0)
      parts[k] = spelled[k];
    dir += "/" + parts[k];
  }
}

}  // namespace

void NoteExpandedPath(TextView given, TextView expanded) {
  lastExpansion = Expansion{};
  const std::string path(reinterpret_cast<const char*>(given.chars), given.length);
  const std::string result(reinterpret_cast<const char*>(expanded.chars), expanded.length);
  size_t start = 0;
  if (path.size() >= 2 && path[1] == ':') {
    if (UpCase(static_cast<uint8_t>(path[0])) != 'C') return;
    start = 2;
  }
  if (result.size() < 2 || result[1] != ':' || UpCase(static_cast<uint8_t>(result[0])) != 'C')
    return;
  std::vector<std::string> current;
  bool unnamed;
  if (!(start < path.size() && IsSeparator(path[start])) &&
      !CurrentComponentsInside(current, unnamed))
    return;
  Expansion expansion{Components(result, 2, {}), Components(path, start, current)};
  // A result cut at the text's length is no expansion of the whole path.
  if (expansion.expanded.size() != expansion.spelled.size()) return;
  for (size_t k = 0; k < expansion.expanded.size(); ++k)
    if (!SameDosName(expansion.expanded[k], expansion.spelled[k])) return;
  lastExpansion = std::move(expansion);
}

HostPath ResolveDosPath(TextView dosPath, uint8_t maxLength) {
  HostPath result{};
  std::string given(reinterpret_cast<const char*>(dosPath.chars), dosPath.length);
  if (given.size() > maxLength && !HasSeparator(given)) given.resize(maxLength);
  size_t start = 0;
  if (given.size() >= 2 && given[1] == ':') {
    if (UpCase(static_cast<uint8_t>(given[0])) != 'C') {
      result.otherDrive = true;
      return result;
    }
    start = 2;
  }
  bool absolute = start < given.size() && IsSeparator(given[start]);
  std::vector<std::string> current;
  bool unnamed = false;
  const bool inside = !absolute && CurrentComponentsInside(current, unnamed);
  if (unnamed) {
    // A relative name in a directory that has none: it would resolve from the root.
    result.refused = true;
    return result;
  }
  std::vector<std::string> parts = Components(given, start, current);
  result.inCurrent = start == 0 && inside && IsPlainName(given);

  const std::string root = DriveRootOnHost();
  result.isRoot = parts.empty();
  const bool typed = FollowsLastExpansion(parts);
  // What a held directory stands for is reached through its handle, spelled as it was held.
  size_t from = 0;
  std::string dir = root;
  if (const HeldDirectory* held = HeldPrefixOf(root, parts, from)) {
    for (size_t k = 0; k < from; ++k) parts[k] = held->parts[held->parts.size() - from + k];
    dir = held->handlePath;
  }
  if (typed) PreferTypedSpelling(dir, from, parts);
  if (parts.empty() || from == parts.size()) {
    // The root, or a held directory itself.
    result.parentFound = result.leafFound = true;
    result.inCurrent = false;
    result.path = HostDirectory(dir);
    result.byName = ByName(root, parts);
    if (!parts.empty()) {
      result.leaf = parts.back();
      result.parent = ByName(root, std::vector<std::string>(parts.begin(), parts.end() - 1));
    }
    return result;
  }
  if (ResolveAsGiven(dir, parts, from, result)) {
    parts.back() = result.leaf;
    result.byName = ByName(root, parts);
    return result;
  }

  result.parentFound = true;
  bool found = true;  // every component so far exists
  for (size_t k = from; k < parts.size(); ++k) {
    bool last = k + 1 == parts.size();
    std::string& name = parts[k];
    if (found) {
      struct stat info;
      std::string match;
      if (lstat((dir + "/" + name).c_str(), &info) != 0) {
        const CaseMatch matched = FindWithoutCase(HostDirectory(dir), name, match);
        if (matched == CaseMatch::kOne) {
          name = match;
        } else {
          found = false;
          result.refused = matched == CaseMatch::kSeveral;
        }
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
  result.byName = ByName(root, parts);
  return result;
}
