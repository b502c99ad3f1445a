// The activity log's line for an entry.
#include "package/display_line.h"

#include "package/relative_directory.h"

DisplayLine DisplayLineOf(const FileEntry& entry, TextView destination, TextView current) {
  DisplayLine line;
  Clear(line);
  if (entry.kind == kFileEntry) {
    // No separator is added between directory and name, so RelativeDirectory's result must already
    // end in one unless it is empty.
    Append(line, RelativeDirectory(destination, current));
    Append(line, entry.name);
  } else if (entry.kind == kDirectoryEntry) {
    Append(line, entry.name);
    // Marks a directory: "DIR1" is shown as "DIR1\".
    Append(line, static_cast<uint8_t>('\\'));
  }
  return line;
}
