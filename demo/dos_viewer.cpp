// The demo release's viewer for DOS, over the platform layer alone: it reads the release's
// texts beside its own file and shows them page by page.
#include "demo/viewer_pages.h"
#include "platform/files.h"
#include "platform/io_check.h"
#include "platform/process.h"

namespace {

// The folder of this program's file, ending in "\".
Text OwnDirectory() {
  Text path = OwnExecutablePath();
  while (path.length > 0 && path.At(path.length) != '\\') --path.length;
  return path;
}

struct TextFile {
  ByteStream stream;
  bool ended;
};

// Lines end at 10; 13 is dropped and 26 ends the text, as DOS editors write it.
bool NextLine(void* context, PageLine& line) {
  TextFile& text = *static_cast<TextFile*>(context);
  Clear(line);
  while (!text.ended) {
    uint8_t ch = ReadByte(text.stream);
    if (ch == 26)
      text.ended = true;
    else if (ch == 10)
      return true;
    else if (ch != 13)
      Append(line, ch);
  }
  return line.length > 0;
}

// False when the user pressed Esc.
bool ShowText(TextView name) {
  Text path = OwnDirectory();
  Append(path, name);
  TextFile text;
  text.ended = false;
  SetIoChecking(false);
  OpenByteStream(text.stream, path);
  SetIoChecking(true);
  if (TakeIoError() != 0) return ShowMissing(name);
  bool going = ShowPages(name, LineSource{NextLine, &text});
  CloseByteStream(text.stream);
  return going;
}

}  // namespace

int main() {
  StartViewer();
  for (const char* name : kViewerTexts)
    if (!ShowText(Lit(name))) break;
  LeaveViewer();
  return 0;
}
