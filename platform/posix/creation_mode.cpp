// Program names are created executable so that an unpacked viewer can be started.
#include "platform/posix/creation_mode.h"

#include "platform/posix/dos_path.h"

mode_t CreationMode(const std::string& name) {
  if (name.size() >= 4) {
    std::string extension = name.substr(name.size() - 4);
    if (SameDosName(extension, ".EXE") || SameDosName(extension, ".COM") ||
        SameDosName(extension, ".BAT"))
      return 0755;
  }
  return 0644;
}
