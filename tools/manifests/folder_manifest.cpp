// Walking the folder two levels deep, in an order that does not depend on the file system.
#include "tools/manifests/folder_manifest.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include "release/release_block.h"
#include "tools/common/cp437.h"
#include "tools/manifests/dos_name.h"

namespace fs = std::filesystem;

namespace {

// Turns a folder on disk into a manifest, taking from the files what the options leave open.
// ManifestFromFolder has ReadLevel list the top and then each folder in it; the calls share the
// newest file time, the flag that a file was seen, and the list of problems. Problems are gathered
// over the whole walk and end the build before date, time or viewer are settled. A viewer that was
// not given is then chosen among the top files, which works only if exactly one can start on the
// target.
struct Found {
  std::string name;  // the 8.3 name, upper-case
  fs::path path;
};

struct Level {
  std::vector<Found> files;
  std::vector<Found> folders;
};

// Each entry that cannot be packed adds its problem and is left out; the walk goes on.
Result<Level> ReadLevel(const fs::path& folder, bool dereference, fs::file_time_type& newest,
                        bool& anyFile, std::vector<std::string>& problems) {
  Level level;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    const fs::path& path = entry.path();
    const std::string shown = ShownHostText(path.string());
    // The link test has to come before the type tests below, since is_directory and
    // is_regular_file follow a link and would take it for what it points to.
    if (entry.is_symlink() && !dereference) {
      problems.push_back(shown + " is a symbolic link; --dereference packs what links point to");
      continue;
    }
    auto name = DosName(path.filename().string());
    if (!name.ok()) {
      problems.push_back(shown + ": the name " + name.error());
      continue;
    }
    if (entry.is_directory()) {
      level.folders.push_back(Found{name.value(), path});
    } else if (entry.is_regular_file()) {
      level.files.push_back(Found{name.value(), path});
      auto written = entry.last_write_time();
      // The first file sets the time whatever it is: a default file_time_type is the clock's
      // epoch, which may be later than any real file. The times of folders do not count here.
      if (!anyFile || written > newest) newest = written;
      anyFile = true;
    } else {
      problems.push_back(shown + " is neither a file nor a folder");
    }
  }
  // A folder that cannot be opened gives an empty listing and sets the error, so without this test
  // it would pass for an empty one.
  if (error) return Fail("cannot read " + ShownHostText(folder.string()) + ": " + error.message());
  // Two names that DOS takes for one keep an order of their own, whatever the listing's.
  auto byName = [](const Found& a, const Found& b) {
    return a.name != b.name ? a.name < b.name : a.path < b.path;
  };
  std::sort(level.files.begin(), level.files.end(), byName);
  std::sort(level.folders.begin(), level.folders.end(), byName);
  return level;
}

ManifestEntry FileEntryOf(const Found& file) {
  ManifestEntry entry;
  entry.name = file.name;
  // A file has both paths set; a directory entry gets only found, as it has no contents to pack.
  entry.source = entry.found = file.path;
  return entry;
}

std::string LocalTime(fs::file_time_type when, const char* format) {
  auto system = std::chrono::file_clock::to_sys(when);
  // The file clock may tick finer than the system clock, and to_time_t takes only the system
  // clock's own precision, hence the cast.
  std::time_t seconds = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(system));
  std::tm local{};
  localtime_r(&seconds, &local);
  // Room enough for the two short formats used here; strftime leaves the text undefined when a
  // result does not fit, so a longer format needs a larger buffer.
  char text[32];
  std::strftime(text, sizeof text, format, &local);
  return text;
}

// When the target can start none of the top files: those the other target could, and how
// to build for it.
std::string OtherTargetsPrograms(const FolderRelease& release, const std::vector<Found>& files) {
  const bool dos = release.stubKind == StubKind::kDos;
  std::string listed;
  size_t count = 0;
  // Each file is put to the check of the opposite target, so a DOS release lists what a host
  // installer could start and the other way round.
  for (const Found& f : files)
    if (CheckViewerFile(dos ? StubKind::kHost : StubKind::kDos, f.name, f.path).ok()) {
      listed += (listed.empty() ? "" : ", ") + f.name;
      ++count;
    }
  // An empty text leaves the caller's message as it was.
  if (count == 0) return "";
  return "; " + listed + (count == 1 ? " is a program" : " are programs") +
         (dos ? " for this machine (--target host builds a host installer)"
              : " for DOS (--target dos builds a DOS installer)");
}

}  // namespace

ValueNames FolderValueNames(const FolderRelease& release) {
  ValueNames named;
  named.releaser = "--releaser";
  if (release.date) named.date = "--date";
  if (release.time) named.time = "--time";
  if (release.viewer) named.viewer = "--viewer";
  if (release.barStep) named.barStep = "--bar-step";
  if (release.picture) named.picture = "--picture";
  return named;
}

Result<Manifest> ManifestFromFolder(const FolderRelease& release) {
  std::error_code error;
  // With an error code passed in, a missing path gives false instead of an exception.
  if (!fs::is_directory(release.folder, error))
    return Fail(release.folder.string() + " is no folder");
  fs::file_time_type newest{};
  bool anyFile = false;
  // Every problem of the folder is told in one run, each on a line of its own.
  std::vector<std::string> problems;
  auto top = ReadLevel(release.folder, release.dereference, newest, anyFile, problems);
  if (!top.ok()) return top.failure();

  // A folder whose entries were all refused is not called empty; its problems are told further
  // down instead.
  if (top.value().files.empty() && top.value().folders.empty() && problems.empty())
    return Fail(ShownHostText(release.folder.string()) +
                " is empty: put the release's files in it (and its folders, one level deep)");
  Manifest manifest;
  for (const Found& f : top.value().files) manifest.entries.push_back(FileEntryOf(f));
  for (const Found& folder : top.value().folders) {
    auto inner = ReadLevel(folder.path, release.dereference, newest, anyFile, problems);
    if (!inner.ok()) {
      // An unreadable inner folder becomes one more problem, so that the folders after it are
      // still looked at; only an unreadable top ends the walk at once.
      problems.push_back(inner.error());
      continue;
    }
    // Deeper folders are reported but not entered, so what they hold adds no problems of its own.
    for (const Found& deeper : inner.value().folders)
      problems.push_back(ShownHostText(deeper.path.string()) +
                         " is a folder two levels down; the installer creates every directory "
                         "directly under the destination, so a release has one level of folders");
    ManifestEntry directory;
    directory.name = folder.name;
    directory.kind = kDirectoryEntry;
    directory.found = folder.path;
    // The directory must go in ahead of its files: their entries carry bare names, and only their
    // place after it puts them in that folder.
    manifest.entries.push_back(std::move(directory));
    for (const Found& f : inner.value().files) manifest.entries.push_back(FileEntryOf(f));
  }
  // This must precede any use of the manifest, which lacks each entry that had a problem.
  if (!problems.empty()) return FailEach(problems);
  // A release of nothing but folders has no file time, so the top folder's own time stands in.
  if (!anyFile) newest = fs::last_write_time(release.folder, error);

  manifest.named = FolderValueNames(release);
  manifest.releaser = release.releaser;
  manifest.date = release.date ? *release.date : LocalTime(newest, "%d-%m-%y");
  manifest.time = release.time ? *release.time : LocalTime(newest, "%H:%M");
  manifest.barStep = release.barStep;
  manifest.picture = release.picture;
  if (release.viewer) {
    manifest.viewer = *release.viewer;
    // A given viewer is not checked against the files here, only put in rooted form: VIEW.EXE
    // becomes \VIEW.EXE, and \VIEW.EXE stays. The test for empty guards front().
    if (manifest.viewer.empty() || manifest.viewer.front() != '\\')
      manifest.viewer = "\\" + manifest.viewer;
    return manifest;
  }
  std::vector<std::string> programs;
  for (const Found& f : top.value().files)
    if (CheckViewerFile(release.stubKind, f.name, f.path).ok()) programs.push_back(f.name);
  if (programs.size() != 1) {
    std::string listed;
    // The opening bracket comes with the first name and the closing one is added in the message:
    // A.EXE and B.EXE give " (A.EXE, B.EXE" here. With no program at all the text stays empty, and
    // the message names the other target's programs instead.
    for (const std::string& p : programs) listed += (listed.empty() ? " (" : ", ") + p;
    return Fail("--viewer is needed: " + release.folder.string() + " has " +
                std::to_string(programs.size()) + " programs at its top that " +
                (release.stubKind == StubKind::kDos ? "a DOS" : "a host") + " installer can start" +
                (listed.empty() ? OtherTargetsPrograms(release, top.value().files) : listed + ")"));
  }
  manifest.viewer = "\\" + programs.front();
  return manifest;
}
