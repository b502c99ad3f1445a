// Case-free name lookup over per-directory name sets that inotify keeps current. Every
// lookup first applies the notices queued so far; the kernel queues a notice before the call
// that made the change returns, so a set is never behind a change that came before.
#include "platform/posix/names_without_case.h"

#include <dirent.h>
#include <limits.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>
#include <set>
#include <unordered_map>
#include <utility>

#include "platform/charset/host_text.h"
#include "platform/text.h"

namespace {

// Each name under its upper-case form; in order, so the first of a form is the smallest.
using Names = std::set<std::pair<std::string, std::string>>;

constexpr uint32_t kNameChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;

struct Watcher {
  int notices = -1;          // the inotify handle
  bool unavailable = false;  // no notices here: every lookup reads the directory
  std::unordered_map<int, Names> namesByWatch;
};
Watcher watcher;

bool ReadNames(const std::string& dir, Names& names) {
  DIR* stream = opendir(dir.c_str());
  if (stream == nullptr) return false;
  while (dirent* entry = readdir(stream)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    names.emplace(UpperCase(name), std::move(name));
  }
  closedir(stream);
  return true;
}

// A forked copy must not read the parent's notices: they would be missing there.
void ForgetInChild() {
  if (watcher.notices >= 0) close(watcher.notices);
  watcher.notices = -1;
  watcher.unavailable = false;
  watcher.namesByWatch.clear();
}

bool StartWatching() {
  if (watcher.notices >= 0) return true;
  if (watcher.unavailable) return false;
  static bool forkHandled = false;
  if (!forkHandled) forkHandled = pthread_atfork(nullptr, nullptr, ForgetInChild) == 0;
  watcher.notices = forkHandled ? inotify_init1(IN_NONBLOCK | IN_CLOEXEC) : -1;
  watcher.unavailable = watcher.notices < 0;
  return !watcher.unavailable;
}

void ApplyNotice(const inotify_event& notice) {
  if (notice.mask & IN_Q_OVERFLOW) {
    watcher.namesByWatch.clear();  // notices were lost: read every directory again
    return;
  }
  auto names = watcher.namesByWatch.find(notice.wd);
  if (names == watcher.namesByWatch.end()) return;
  if (notice.mask & IN_IGNORED) {  // the directory is gone
    watcher.namesByWatch.erase(names);
    return;
  }
  if (notice.len == 0) return;
  std::string name = notice.name;  // padded with NULs
  if (notice.mask & (IN_CREATE | IN_MOVED_TO))
    names->second.emplace(UpperCase(name), name);
  else if (notice.mask & (IN_DELETE | IN_MOVED_FROM))
    names->second.erase({UpperCase(name), name});
}

void ApplyQueuedNotices() {
  alignas(inotify_event) char buffer[16384];
  constexpr ssize_t kLargestNotice = sizeof(inotify_event) + NAME_MAX + 1;
  for (;;) {
    ssize_t n = read(watcher.notices, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) watcher.namesByWatch.clear();  // unknown state: start over
    if (n <= 0) return;
    for (ssize_t at = 0; at < n;) {
      const auto* notice = reinterpret_cast<const inotify_event*>(buffer + at);
      ApplyNotice(*notice);
      at += static_cast<ssize_t>(sizeof(inotify_event) + notice->len);
    }
    // A read that left room for one more notice took all that were queued.
    if (n <= static_cast<ssize_t>(sizeof buffer) - kLargestNotice) return;
  }
}

// The names of dir as they stand, kept for later lookups; nullptr without notices for dir.
const Names* WatchedNames(const std::string& dir) {
  if (!StartWatching()) return nullptr;
  // Asked every time: the path may lead to another directory than it did before.
  int watch = inotify_add_watch(watcher.notices, dir.c_str(), kNameChanges);
  if (watch < 0) return nullptr;
  ApplyQueuedNotices();
  auto [names, added] = watcher.namesByWatch.try_emplace(watch);
  // Notices queued while the directory is read are applied at the next lookup.
  if (added && !ReadNames(dir, names->second)) {
    watcher.namesByWatch.erase(names);
    return nullptr;
  }
  return &names->second;
}

}  // namespace

CaseMatch FindWithoutCase(const std::string& dir, const std::string& name, std::string& match) {
  Names read;
  const Names* names = WatchedNames(dir);
  if (names == nullptr) {
    if (!ReadNames(dir, read)) return CaseMatch::kNone;
    names = &read;
  }
  const std::string upper = UpperCase(name);
  auto found = names->lower_bound({upper, std::string()});
  if (found == names->end() || found->first != upper) return CaseMatch::kNone;
  match = found->second;
  auto next = std::next(found);
  return next != names->end() && next->first == upper ? CaseMatch::kSeveral : CaseMatch::kOne;
}
