// The rules, each with a message that names the entry or the field.
#include "tools/manifests/release_rules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "platform/charset/host_text.h"
#include "release/bar_step.h"
#include "release/release_block.h"
#include "release/release_table_check.h"
#include "screen/screen_layout.h"
#include "tools/common/cp437.h"
#include "tools/common/shortest_decimal.h"
#include "tools/common/table_row.h"

namespace {

// Names the installer itself uses while it unpacks.
constexpr const char* kReservedNames[] = {kTempPackageName, kWordScratchName};

}  // namespace

// The text has no subject, so a message must put the name of the value in front of it.
const char kViewerRule[] =
    "must be \"\\\" and the name of a file entry placed directly in the destination "
    "(before any directory entry)";

std::string EntryLabel(size_t index, const std::string& written) {
  return "entry " + std::to_string(index) + " (" + Quoted(written) + ")";
}

// Label i belongs to row i, the pairing CheckEntryPlaces relies on, while the number shown counts
// from 1. Stored names are code page 437 and are converted for display.
std::vector<std::string> EntryLabels(const std::vector<BlockEntry>& entries) {
  std::vector<std::string> labels;
  for (size_t i = 0; i < entries.size(); ++i)
    labels.push_back(EntryLabel(i + 1, Cp437ToUtf8(entries[i].name)));
  return labels;
}

// Needs a label for every row, since labels is indexed without a check. A row with a problem is
// still recorded, so later rows are compared with it too and one call reports all clashes.
std::vector<std::string> CheckEntryPlaces(const std::vector<BlockEntry>& entries,
                                          const std::vector<std::string>& labels) {
  std::vector<std::string> problems;
  // Names present so far in the destination ("") and in each directory entered.
  std::map<std::string, std::set<std::string>> files;
  // A directory listed twice is no problem: its files share one set in files, keyed by name, so
  // clashes are found across both listings.
  std::set<std::string> directories;
  EntryPlaces places;
  for (size_t i = 0; i < entries.size(); ++i) {
    const BlockEntry& e = entries[i];
    // Pass carries state from row to row, so each row must go through it once, in table order. It
    // takes row numbers from 1 and gives 0 for the destination, else the row number of the
    // directory: with SUB as row 1, a file after it gets 1, and current becomes entries[0].name.
    const int32_t in = places.Pass(RowOf(e), static_cast<int32_t>(i + 1));
    const std::string current = in == 0 ? "" : entries[static_cast<size_t>(in - 1)].name;
    const std::string& where = labels[i];
    // Files clash by the name they install as: DATA.BI_ becomes DATA.BIC and so collides with a
    // plain DATA.BIC in the same directory.
    const std::string installed =
        e.kind == kDirectoryEntry ? e.name : HostString(InstalledName(TextOf(e.name)));
    for (const char* reserved : kReservedNames)
      if (e.name == reserved || installed == reserved)
        problems.push_back(where + ": the installer uses the name " + std::string(reserved) +
                           " itself");
    if (e.kind == kDirectoryEntry) {
      if (files[current].count(e.name))
        problems.push_back(where + ": a file of that name is already in the destination");
      directories.insert(e.name);
    } else {
      // Directory names matter only to a file in the destination; a file inside SUB may share its
      // name with a directory.
      if (files[current].count(installed) || (current.empty() && directories.count(installed)))
        problems.push_back(where + ": " + installed + " is already installed there");
      files[current].insert(installed);
    }
  }
  return problems;
}

bool ViewerInDestination(const std::string& viewer, const std::vector<BlockEntry>& entries) {
  // The rows as the stub holds them, for the stub's own rule.
  const std::vector<FileEntry> rows = RowsOf(entries);
  // The copy is cut to the 79 characters the text holds, so memcpy stays within it. The length
  // test in the return then refuses a longer viewer, which could otherwise match by its first 79
  // characters.
  FixedText<79> text{};
  text.length = static_cast<uint8_t>(std::min<size_t>(viewer.size(), 79));
  std::memcpy(text.chars, viewer.data(), text.length);
  return viewer.size() <= 79 &&
         ::ViewerInDestination(rows.data(), static_cast<int32_t>(rows.size()), text);
}

namespace {

// What a step may be for that many entries (0: not known yet).
std::string StepLimit(size_t entries) {
  if (entries == 0)
    return "its whole part times the entries must stay within the bar's " +
           std::to_string(kBarCells) + " cells";
  const std::string count = std::to_string(entries) + (entries == 1 ? " entry" : " entries");
  // Beyond 25 entries the division below would give 0, yet a fraction such as 0.5 still passes.
  if (entries > static_cast<size_t>(kBarCells)) return "below 1 for " + count;
  return "at most " + std::to_string(static_cast<size_t>(kBarCells) / entries) + " for " + count;
}

}  // namespace

// The finite test comes first because NaN compares false with everything and would slip past both
// range tests. With entries 0 the product is 0, so only the step's own range is checked.
Status CheckBarStep(double step, size_t entries, const std::string& named) {
  if (!std::isfinite(step)) return Fail(named + " must be a finite number");
  if (step < 0) return Fail(named + " " + ShortestDecimal(step) + " is below 0");
  if (step >= 32768)
    return Fail(named + " " + ShortestDecimal(step) + " is too large: " + StepLimit(entries) +
                (entries == 0 ? "" : " (the bar has " + std::to_string(kBarCells) + " cells)"));
  // The installer's own rule; below 32768 in size, the step's cells never saturate.
  long long cells = BarStepCells(step) * static_cast<long long>(entries);
  // With 25 cells, a step of 4 passes for 6 entries (24) and fails for 7 (28), where StepLimit
  // names 25 / 7 = 3 as the most.
  if (cells > kBarCells)
    return Fail(named + " " + ShortestDecimal(step) + " x " + std::to_string(entries) +
                " entries gives " + std::to_string(cells) + " progress-bar cells; the bar has " +
                std::to_string(kBarCells) + ": " + StepLimit(entries));
  return Ok();
}

std::optional<std::string> EmptyBarWarning(double step, size_t entries,
                                           const std::string& givenAs) {
  // A step that is not finite gets no warning here, as CheckBarStep already refuses it.
  if (entries == 0 || !std::isfinite(step) || BarStepCells(step) != 0) return std::nullopt;
  const std::string bar = std::to_string(kBarCells);
  // Only more entries than cells leave the default step at 0.
  if (givenAs.empty())
    return "warning: the default bar step is " + ShortestDecimal(step) + " for " +
           std::to_string(entries) + " entries: 0 progress-bar cells per entry (the bar has " +
           bar + "), so the bar stays empty until the end; a release of at most " + bar +
           " entries fills it";
  return "warning: " + givenAs + " " + ShortestDecimal(step) +
         " gives 0 progress-bar cells per entry (" + std::to_string(entries) +
         " entries, the bar has " + bar + "): the bar stays empty until the end";
}

Status CheckInformationLine(const std::string& key, const std::string& prefix,
                            const std::string& value, const std::string& written) {
  // Bytes are counted as cells, so value must be in code page 437, one byte a character; written
  // serves only the message. "date: " with "11-10-97" takes 6 + 8 = 14 cells.
  size_t cells = prefix.size() + value.size();
  if (cells > kLogWidth)
    return Fail(key + " " + Quoted(written) + " makes the line \"" + prefix + "...\" " +
                std::to_string(cells) + " cells long; the log rows that cover it have " +
                std::to_string(kLogWidth));
  return Ok();
}
