// Path expansion: drive, that drive's current directory, upper case, "." and ".." resolved
// by name, in fixed buffers.
#include "platform/directories.h"
#include "platform/files/backend.h"

namespace {

// The directory part and the given path, joined: a current directory of up to 255
// characters (the host's can be that long, DOS's at most 64) and a path of up to 255.
constexpr unsigned kJoinedCapacity = 255 + 255 + 2;

struct Joined {
  uint8_t chars[kJoinedCapacity];
  unsigned length;
};

void Put(Joined& j, uint8_t ch) {
  if (j.length < kJoinedCapacity) j.chars[j.length++] = ch;
}

uint8_t Normal(uint8_t ch) {
  return ch == '/' ? '\\' : UpCase(ch);
}

}  // namespace

Text ExpandPath(TextView path) {
  uint8_t start = 0;
  uint8_t drive;
  if (path.length >= 2 && path.chars[1] == ':') {
    drive = Normal(path.chars[0]);
    start = 2;
  } else {
    drive = DefaultDrive();
  }

  // From the root: the drive's directory in front of a relative path.
  Joined given;
  given.length = 0;
  if (start >= path.length || Normal(path.chars[start]) != '\\') {
    Text below;
    Put(given, '\\');
    if (DirectoryOfDrive(drive, below) && below.length > 0) {
      for (uint8_t i = 0; i < below.length; ++i) Put(given, Normal(below.chars[i]));
      Put(given, '\\');
    }
  }
  for (uint8_t i = start; i < path.length; ++i) Put(given, Normal(path.chars[i]));

  // Each component after the leading "\" is kept ("\" and its name), dropped (".") or takes
  // the one before it away (".."); an empty last component keeps a trailing "\".
  Joined kept;
  kept.length = 0;
  unsigned from = 1;
  for (unsigned i = 1; i <= given.length; ++i) {
    if (i < given.length && given.chars[i] != '\\') continue;
    unsigned n = i - from;
    const uint8_t* c = given.chars + from;
    if (n == 2 && c[0] == '.' && c[1] == '.') {
      // Back to the "\" that starts the last kept component; never above the root.
      while (kept.length > 0 && kept.chars[--kept.length] != '\\') {
      }
    } else if (!(n == 1 && c[0] == '.')) {
      Put(kept, '\\');
      for (unsigned k = 0; k < n; ++k) Put(kept, c[k]);
    }
    from = i + 1;
  }

  Text result;
  Clear(result);
  Append(result, drive);
  Append(result, static_cast<uint8_t>(':'));
  for (unsigned i = 0; i < kept.length; ++i) Append(result, kept.chars[i]);
  if (kept.length == 0) Append(result, static_cast<uint8_t>('\\'));
  NoteExpandedPath(path, result);
  return result;
}
