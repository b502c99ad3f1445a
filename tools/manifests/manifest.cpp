// Reading the manifest with toml++; every problem becomes one message naming its place.
#include "tools/manifests/manifest.h"

#include <toml++/toml.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <sstream>
#include <string_view>

#include "tools/common/input_file.h"
#include "tools/common/nearest_word.h"

const char kManifestHelp[] = R"(MANIFEST is a TOML file; paths in it are relative to its folder:

  releaser = "ACME"         # at most 10 characters
  date = "11-10-97"         # shown after "date: "
  time = "00:58"            # shown after "time: "
  viewer = "\\TRV-INFO.EXE" # a file entry placed directly in the
                            # destination, started from there at the end
  bar_step = 4.0            # optional: progress-bar cells per entry;
                            # default: the largest whole step with
                            # step x entries <= 25
  picture = "screen.bin"    # optional: a 4000-byte screen image, or ANSI
                            # art in a file ending in .ANS; default: the
                            # stub's built-in picture
  compression = "lzma"      # optional: "lzma" (the default) packs the
                            # entries that shrink into one LZMA stream;
                            # "none" stores them all

  [dos]                     # optional: values a DOS installer (--target
  viewer = "\\TRV-DOS.EXE"  # dos) takes in place of the ones above:
                            # viewer, bar_step, picture, compression;
                            # [host] the same for a host installer

  [[entry]]                 # one table per entry, in the order they
                            # install
  name = "FILE_ID.DIZ"      # an MS-DOS 8.3 name, stored upper-case
  source = "files/file_id.diz"

  [[entry]]
  name = "TRV-DOS.EXE"
  source = "files/trv-dos.exe"
  target = "dos"            # optional: "dos" or "host", the one target
                            # that installs the entry; default: both

  [[entry]]
  name = "SUB"
  kind = "directory"        # later file entries go into SUB, directly
                            # under the destination; kind is "file" when
                            # left out

  [[entry]]
  name = "DATA.BI_"         # a name ending in "_" is stored
  source = "files/data.bic" # word-encoded; it installs as DATA.BIC

Texts are UTF-8 and must have code page 437 characters; the release lines must
fit the installer's 32-cell log rows.)";

namespace {

// Far above a manifest of the largest table: a larger file is refused unread.
constexpr uint64_t kLargestManifestBytes = 16u << 20;

std::string At(const toml::node& node) {
  return " (line " + std::to_string(node.source().begin.line) + ")";
}

// The keys of the top level; a table's own keys are among them where it may set them.
const std::set<std::string> kTopLevelKeys = {"releaser", "date",    "time",        "viewer",
                                             "bar_step", "picture", "compression", "entry",
                                             "dos",      "host"};
// The release values that may differ per target, in [dos] and [host].
const std::set<std::string> kTargetKeys = {"viewer", "bar_step", "picture", "compression"};

// "; did you mean "lzma"?" when written is a slip away from one of names; else nothing.
std::string DidYouMean(const std::string& written, const std::vector<std::string>& names) {
  const std::string nearest = NearestLowerCaseWord(written, names);
  return nearest.empty() ? "" : "; did you mean \"" + nearest + "\"?";
}

// What to write instead of an unknown key: a top-level key in a table was most likely
// written below the table's heading, where TOML counts it in; else a slip of a known key.
std::string UnknownKeyHint(const std::string& key, const std::string& where,
                           const std::set<std::string>& known) {
  if (where.empty() || kTopLevelKeys.count(key) == 0)
    return DidYouMean(key, std::vector<std::string>(known.begin(), known.end()));
  if ((key == "dos" || key == "host") && where.starts_with("entry"))
    return "; an entry for one target only has target = \"" + key + "\"";
  return "; it belongs at the top level, before the first table";
}

// Each unknown key is a problem of its own.
void RefuseUnknownKeys(const toml::table& table, const std::set<std::string>& known,
                       const std::string& where, std::vector<std::string>& problems) {
  for (auto&& [key, node] : table) {
    const std::string name(key.str());
    if (!known.count(name))
      problems.push_back(where + "unknown key \"" + name + "\"" + At(node) +
                         UnknownKeyHint(name, where, known));
  }
}

// missingAt: where the table starts, for a key missing from an entry.
Result<std::string> StringKey(const toml::table& table, const std::string& key,
                              const std::string& where, const std::string& missingAt = "") {
  const toml::node* node = table.get(key);
  if (node == nullptr) return Fail(where + "\"" + key + "\" is missing" + missingAt);
  if (!node->is_string()) {
    // TOML reads an unquoted 1997-12-24 or 18:00:00 as a date or time of its own, and 1997
    // or true as a number or a truth value.
    std::string hint;
    if (node->is_date() || node->is_time() || node->is_date_time() || node->is_number() ||
        node->is_boolean()) {
      std::ostringstream written;
      node->visit([&](auto&& value) { written << value; });
      hint = "\n  (the " + key + " is a text: quote it, as in " + key + " = \"" + written.str() +
             "\")";
    }
    return Fail(where + "\"" + key + "\" must be a string" + At(*node) + hint);
  }
  return std::string(node->as_string()->get());
}

// The target a table or an entry's target key names.
std::optional<StubKind> TargetNamed(const std::string& name) {
  if (name == "dos") return StubKind::kDos;
  if (name == "host") return StubKind::kHost;
  return std::nullopt;
}

const char* TableOf(StubKind target) {
  return target == StubKind::kDos ? "dos" : "host";
}

const char* InstallerOf(StubKind target) {
  return target == StubKind::kDos ? "a DOS installer" : "a host installer";
}

// Whether root has the table and the table the key, whatever the key's type.
bool ContainsKey(const toml::table& root, const char* table, const char* key) {
  const toml::node* node = root.get(table);
  return node != nullptr && node->is_table() && node->as_table()->contains(key);
}

// The release values that a target may set for itself; each unset where the table leaves it
// out (or gives a value that is wrong, which is a problem of its own).
struct TargetValues {
  std::optional<std::string> viewer;
  std::optional<double> barStep;
  std::optional<Compression> compression;
  std::optional<std::filesystem::path> picture;
};

TargetValues ReadTargetValues(const toml::table& table, const std::string& where,
                              const std::filesystem::path& folder,
                              std::vector<std::string>& problems) {
  TargetValues values;
  auto optionalText = [&](const char* key) -> std::optional<std::string> {
    if (!table.contains(key)) return std::nullopt;
    auto text = StringKey(table, key, where);
    if (text.ok()) return text.value();
    problems.push_back(text.error());
    return std::nullopt;
  };
  values.viewer = optionalText("viewer");
  if (const toml::node* step = table.get("bar_step")) {
    if (step->is_floating_point())
      values.barStep = step->as_floating_point()->get();
    else if (step->is_integer())
      values.barStep = static_cast<double>(step->as_integer()->get());
    else
      problems.push_back(where + "\"bar_step\" must be a number" + At(*step));
  }
  if (auto compression = optionalText("compression")) {
    if (*compression == "lzma")
      values.compression = Compression::kLzma;
    else if (*compression == "none")
      values.compression = Compression::kNone;
    else
      problems.push_back(where + "\"compression\" must be \"lzma\" or \"none\"" +
                         At(*table.get("compression")) +
                         DidYouMean(*compression, {"lzma", "none"}));
  }
  if (auto picture = optionalText("picture")) values.picture = folder / *picture;
  return values;
}

// The [dos] or [host] table: its keys checked whichever target is built.
TargetValues ReadTargetTable(const toml::table& root, StubKind target,
                             const std::filesystem::path& folder,
                             std::vector<std::string>& problems) {
  const std::string name = TableOf(target);
  const toml::node* node = root.get(name);
  if (node == nullptr) return {};
  const toml::table* table = node->as_table();
  if (table == nullptr) {
    problems.push_back("\"" + name + "\" must be a table ([" + name + "])" + At(*node));
    return {};
  }
  const std::string where = "[" + name + "]: ";
  RefuseUnknownKeys(*table, kTargetKeys, where, problems);
  return ReadTargetValues(*table, where, folder, problems);
}

// The entry's unknown keys go to unknown, and the entry is read all the same.
Result<ManifestEntry> ReadEntry(const toml::node& node, size_t index,
                                const std::filesystem::path& folder,
                                std::vector<std::string>& unknown) {
  std::string where = "entry " + std::to_string(index) + ": ";
  const toml::table* table = node.as_table();
  if (table == nullptr) return Fail(where + "must be a table ([[entry]])" + At(node));
  RefuseUnknownKeys(*table, {"name", "kind", "source", "target"}, where, unknown);
  ManifestEntry entry;
  entry.line = static_cast<int>(node.source().begin.line);
  entry.number = index;
  auto name = StringKey(*table, "name", where, At(node));
  if (!name.ok()) return name.failure();
  entry.name = name.value();
  where = "entry " + std::to_string(index) + " (\"" + entry.name + "\"): ";
  if (table->contains("kind")) {
    auto kind = StringKey(*table, "kind", where);
    if (!kind.ok()) return kind.failure();
    if (kind.value() == "directory")
      entry.kind = kDirectoryEntry;
    else if (kind.value() != "file")
      return Fail(where + "kind must be \"file\" or \"directory\", not \"" + kind.value() + "\"" +
                  At(*table->get("kind")) + DidYouMean(kind.value(), {"file", "directory"}));
  }
  if (table->contains("target")) {
    auto target = StringKey(*table, "target", where);
    if (!target.ok()) return target.failure();
    auto kind = TargetNamed(target.value());
    if (!kind)
      return Fail(where + "target must be \"dos\" or \"host\", not \"" + target.value() + "\"" +
                  At(*table->get("target")) + DidYouMean(target.value(), {"dos", "host"}));
    entry.only = *kind;
  }
  if (entry.kind == kDirectoryEntry) {
    if (const toml::node* source = table->get("source"))
      return Fail(where + "a directory entry has no source" + At(*source));
    return entry;
  }
  auto source = StringKey(*table, "source", where, At(node));
  if (!source.ok()) return source.failure();
  entry.source = folder / source.value();
  return entry;
}

// Line `number` (from 1) of the text, without its line break.
std::string_view LineOf(std::string_view text, size_t number) {
  size_t start = 0;
  for (size_t n = 1; n < number && start != std::string_view::npos; ++n) {
    start = text.find('\n', start);
    if (start != std::string_view::npos) ++start;
  }
  if (start == std::string_view::npos || start > text.size()) return {};
  const size_t end = text.find('\n', start);
  std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// What to write instead, for the mistakes a releaser makes most: a DOS path's backslash in
// double quotes, and a date or time left unquoted (TOML reads those as its own dates).
std::string ParseErrorHint(std::string_view description, std::string_view line) {
  if (description.find("escape sequence") != std::string_view::npos)
    return "\n  (in double quotes a backslash starts an escape: write \\\\ for one backslash, "
           "or put the text in single quotes, as in viewer = '\\ACME.EXE')";
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return "";
  std::string_view key = line.substr(0, equals);
  std::string_view value = line.substr(equals + 1);
  auto trim = [](std::string_view& t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  };
  trim(key);
  if (const size_t comment = value.find('#'); comment != std::string_view::npos)
    value = value.substr(0, comment);
  trim(value);
  if ((key != "date" && key != "time") || value.empty() || value.front() == '"' ||
      value.front() == '\'')
    return "";
  return "\n  (the " + std::string(key) + " is a text: quote it, as in " + std::string(key) +
         " = \"" + std::string(value) + "\")";
}

}  // namespace

// The manifest given as "-": the standard input, to its end, refused past the same size.
Result<std::vector<uint8_t>> ReadStandardInput() {
  std::vector<uint8_t> bytes;
  uint8_t chunk[1 << 14];
  for (;;) {
    const ssize_t count = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0)
      return Fail(std::string("cannot read the standard input: ") + std::strerror(errno));
    if (count == 0) return bytes;
    bytes.insert(bytes.end(), chunk, chunk + count);
    if (bytes.size() > kLargestManifestBytes)
      return Fail("the standard input holds more than " + std::to_string(kLargestManifestBytes) +
                  " bytes, too many for a manifest");
  }
}

Result<Manifest> ReadManifest(const std::filesystem::path& file, StubKind target) {
  auto text =
      file == kStandardInputName
          ? ReadStandardInput()
          : ReadInputFile(file.string(), InputRules().AtMost(kLargestManifestBytes, "a manifest"));
  if (!text.ok()) return text.failure();
  const std::string_view bytes(reinterpret_cast<const char*>(text.value().data()),
                               text.value().size());
  toml::table root;
  try {
    root = toml::parse(bytes, file.string());
  } catch (const toml::parse_error& error) {
    const auto line = static_cast<size_t>(error.source().begin.line);
    return Fail(std::string(error.description()) + " (line " + std::to_string(line) + ")" +
                ParseErrorHint(error.description(), LineOf(bytes, line)));
  }
  const std::filesystem::path folder = file.parent_path();
  // Every problem is told in one run, each on a line of its own. None of the manifest's own
  // shape stops the rules: a value that could not be read is left out of them.
  std::vector<std::string> problems;
  RefuseUnknownKeys(root, kTopLevelKeys, "", problems);

  Manifest manifest;
  for (auto [key, value] : {std::pair{"releaser", &manifest.releaser},
                            {"date", &manifest.date},
                            {"time", &manifest.time}}) {
    auto text = StringKey(root, key, "");
    if (text.ok())
      *value = text.value();
    else
      problems.push_back(text.error());
  }
  // The target's own table overrides the top level; the other one's is only checked.
  const TargetValues both = ReadTargetValues(root, "", folder, problems);
  const TargetValues dos = ReadTargetTable(root, StubKind::kDos, folder, problems);
  const TargetValues host = ReadTargetTable(root, StubKind::kHost, folder, problems);
  const TargetValues& own = target == StubKind::kDos ? dos : host;
  const StubKind other = target == StubKind::kDos ? StubKind::kHost : StubKind::kDos;
  if (own.viewer || both.viewer)
    manifest.viewer = own.viewer ? *own.viewer : *both.viewer;
  else if (!root.contains("viewer") && !ContainsKey(root, TableOf(target), "viewer"))
    problems.push_back(std::string("\"viewer\" is missing: give it at the top level, or in a [") +
                       TableOf(target) + "] table for " + InstallerOf(target));
  manifest.barStep = own.barStep ? own.barStep : both.barStep;
  manifest.compression = own.compression ? own.compression : both.compression;
  manifest.picture = own.picture ? own.picture : both.picture;
  // A value the target's table gives is named with it: "[dos] viewer".
  const std::string table = std::string("[") + TableOf(target) + "] ";
  if (own.viewer) manifest.named.viewer = table + "viewer";
  if (own.barStep) manifest.named.barStep = table + "bar_step";
  if (own.picture) manifest.named.picture = table + "picture";
  // A key given but not read leaves its value unknown, whatever the other level says.
  const toml::node* ownTable = root.get(TableOf(target));
  auto read = [&](const char* key, bool ownRead, bool bothRead) {
    if (ownTable != nullptr && !ownTable->is_table()) return false;
    if (ContainsKey(root, TableOf(target), key)) return ownRead;
    return !root.contains(key) || bothRead;
  };
  manifest.read.viewer = read("viewer", own.viewer.has_value(), both.viewer.has_value()) &&
                         (own.viewer || both.viewer);
  manifest.read.barStep = read("bar_step", own.barStep.has_value(), both.barStep.has_value());

  if (const toml::node* entries = root.get("entry")) {
    const toml::array* list = entries->as_array();
    if (list == nullptr) {
      problems.push_back("\"entry\" must be an array of tables ([[entry]])" + At(*entries));
      manifest.read.table = false;
    }
    for (size_t i = 0; list != nullptr && i < list->size(); ++i) {
      std::vector<std::string> unknownKeys;
      auto entry = ReadEntry(*list->get(i), i + 1, folder, unknownKeys);
      problems.insert(problems.end(), unknownKeys.begin(), unknownKeys.end());
      if (!entry.ok()) {
        // A key it lacks is most likely one written under an unknown name: told once.
        if (unknownKeys.empty()) problems.push_back(entry.error());
        // Unread, it leaves the table unknown: its rows' places and count.
        manifest.read.table = false;
      } else if (entry.value().only && *entry.value().only != target) {
        manifest.otherTargetEntries.push_back(std::move(entry).value());
      } else {
        manifest.entries.push_back(std::move(entry).value());
      }
    }
  }
  if (manifest.entries.empty() && manifest.read.table && !manifest.otherTargetEntries.empty()) {
    problems.push_back(std::string("every entry has target = \"") + TableOf(other) + "\", so " +
                       InstallerOf(target) +
                       " would install nothing: give its entries target = \"" + TableOf(target) +
                       "\", or no target for both");
    manifest.read.table = false;  // told: not again as a table of no entries
  }
  manifest.shapeProblems = std::move(problems);
  return manifest;
}
