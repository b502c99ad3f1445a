// Every output of a command through one temporary file each, renamed when all are written;
// the one named "-" goes to the standard output last.
#include "tools/common/output_file.h"

#include <unistd.h>

#include <cstring>
#include <memory>

#include "tools/common/input_file.h"
#include "tools/common/temporary_file.h"
#include "tools/common/write_all.h"

namespace {

Status WriteNamedFiles(const std::vector<OutputFile>& files, const CommandInputs& inputs) {
  for (const OutputFile& file : files)
    if (auto distinct = inputs.RefuseOutput(file.option, file.path); !distinct.ok())
      return distinct;
  // Those not renamed yet are removed, whichever way this returns.
  std::vector<std::unique_ptr<TemporaryFile>> temporaries;
  for (const OutputFile& file : files) {
    auto made = TemporaryFile::Beside(file.path);
    if (!made.ok()) return made.failure();
    temporaries.push_back(std::move(made).value());
    if (int error =
            WriteAllBytes(temporaries.back()->Descriptor(), file.bytes.data(), file.bytes.size());
        error != 0)
      return Fail("cannot write " + file.path + ": " + std::strerror(error));
    if (auto finished = temporaries.back()->Finish(0666); !finished.ok()) return finished;
  }
  // A name may lead to an input by now: the rename would put the output in its place.
  for (const OutputFile& file : files)
    if (auto distinct = inputs.RefuseOutput(file.option, file.path); !distinct.ok())
      return distinct;
  for (auto& temporary : temporaries)
    if (auto renamed = temporary->Rename(); !renamed.ok()) return renamed;
  return Ok();
}

}  // namespace

Status WriteWholeFiles(const std::vector<OutputFile>& files, const CommandInputs& inputs) {
  const OutputFile* standardOutput = nullptr;
  std::vector<OutputFile> named;
  for (const OutputFile& file : files) {
    if (file.path != kStandardOutputName) {
      named.push_back(file);
    } else if (standardOutput != nullptr) {
      return Fail(file.option + " - and " + standardOutput->option +
                  " - both name the standard output; each output needs its own");
    } else {
      standardOutput = &file;
    }
  }
  if (standardOutput != nullptr)
    if (auto usable = CheckStandardOutput(standardOutput->option); !usable.ok()) return usable;
  if (auto written = WriteNamedFiles(named, inputs); !written.ok() || standardOutput == nullptr)
    return written;
  if (int error =
          WriteAllBytes(STDOUT_FILENO, standardOutput->bytes.data(), standardOutput->bytes.size());
      error != 0)
    return Fail("cannot write " + standardOutput->option +
                " - to the standard output: " + std::strerror(error));
  return Ok();
}
