// The demo release's viewer on the host: it reads the release's texts beside its own file
// and shows them page by page on the emulated PC screen.
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "demo/viewer_pages.h"
#include "platform/host/host_console.h"
#include "platform/process.h"

namespace {

std::string OwnDirectory() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string p(path, static_cast<size_t>(n));
  return p.substr(0, p.rfind('/'));
}

std::vector<std::string> ReadLines(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> lines;
  std::string line;
  for (char c : all) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r' && c != 0x1A) {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

struct Lines {
  const std::vector<std::string>& all;
  size_t next;
};

bool NextLine(void* context, PageLine& line) {
  Lines& lines = *static_cast<Lines*>(context);
  if (lines.next == lines.all.size()) return false;
  const std::string& s = lines.all[lines.next++];
  size_t n = s.size() < kPageLineWidth ? s.size() : kPageLineWidth;
  Assign(line, TextView{reinterpret_cast<const uint8_t*>(s.data()), static_cast<uint8_t>(n)});
  return true;
}

// False when the user pressed Esc. An empty text counts as missing.
bool ShowText(const std::string& directory, const char* dosName) {
  std::string hostName = dosName;
  for (char& c : hostName)
    if (c == '\\') c = '/';
  std::vector<std::string> all = ReadLines(directory + "/" + hostName);
  if (all.empty()) return ShowMissing(Lit(dosName));
  Lines lines{all, 0};
  return ShowPages(Lit(dosName), LineSource{NextLine, &lines});
}

}  // namespace

int main() {
  if (!HostConsoleAvailable()) return 1;
  StartViewer();
  const std::string directory = OwnDirectory();
  for (const char* name : kViewerTexts)
    if (!ShowText(directory, name)) break;
  LeaveViewer();
  EndProgram(0);
}
