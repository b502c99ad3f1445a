// Every output of a command through one temporary file each, renamed when all are written.
#include "tools/common/output_file.h"

#include <cstring>
#include <memory>

#include "tools/common/temporary_file.h"
#include "tools/common/write_all.h"

Status WriteWholeFiles(const std::vector<OutputFile>& files, const CommandInputs& inputs) {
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
