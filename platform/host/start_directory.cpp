// The start directory and the standard streams, settled before main runs.
#include "platform/host/start_directory.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "platform/io_check.h"
#include "platform/posix/held_directories.h"

namespace {

int startFd = -1;
int startError = 0;  // getcwd's error, 0 when it named the directory
char startPath[PATH_MAX];

// A closed standard stream is opened on /dev/null, so that no file this program opens is
// given its number: a report meant for the standard output would otherwise land in it.
// Then the start directory is taken, before anything can move it.
__attribute__((constructor)) void SettleStart() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int opened = open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
  startFd = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (getcwd(startPath, sizeof startPath) == nullptr) startError = errno;
}

// "C:" and the host path with "\" for "/": what the DOS services call it.
size_t DosLength(const char* path) {
  return strcmp(path, "/") == 0 ? 3 : 2 + strlen(path);
}

[[noreturn]] void CannotBeNamed(const char* why) {
  fprintf(stderr, "%s: the directory it was started in %s; start it from another one\n",
          program_invocation_short_name, why);
  RunError(kPathNotFound, CallSite::Here());
}

}  // namespace

void HoldStartDirectory() {
  static bool held = false;
  if (held) return;
  held = true;
  if (startError == ENAMETOOLONG || startError == ERANGE)
    CannotBeNamed("has a path longer than 255 characters");
  if (startFd < 0 || startError != 0) CannotBeNamed("has no name (it was deleted)");
  if (DosLength(startPath) > 255) CannotBeNamed("has a path longer than 255 characters");
  if (strchr(startPath, '\\') != nullptr) CannotBeNamed("has a \\ in its path");
  HoldDirectory(startFd, strcmp(startPath, "/") == 0 ? "" : startPath, true);
}
