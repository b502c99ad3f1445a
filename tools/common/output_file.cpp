// The temporary files are made with mkstemp's 0600; the finished files get the usual mode.
#include "tools/common/output_file.h"

#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tools/common/signal_cleanup.h"
#include "tools/common/write_all.h"

namespace {

// Writes bytes into a new temporary file beside path; its name goes to temporary.
Status WriteTemporary(const OutputFile& file, std::string& temporary) {
  const std::filesystem::path output(file.path);
  std::filesystem::path folder = output.parent_path();
  if (folder.empty()) folder = ".";
  temporary = (folder / ("." + output.filename().string() + ".XXXXXX")).string();
  const int fd = MakeTemporaryFile(temporary);
  if (fd < 0) {
    temporary.clear();
    return Fail("cannot write " + file.path + ": " + std::strerror(errno));
  }
  int error = WriteAllBytes(fd, file.bytes.data(), file.bytes.size());
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (error == 0 && ::fchmod(fd, 0666 & ~mask) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) return Fail("cannot write " + file.path + ": " + std::strerror(error));
  return Ok();
}

}  // namespace

Status WriteWholeFiles(const std::vector<OutputFile>& files, const CommandInputs& inputs) {
  for (const OutputFile& file : files)
    if (auto distinct = inputs.RefuseOutput(file.option, file.path); !distinct.ok())
      return distinct;
  std::vector<std::string> temporaries(files.size());
  auto abandon = [&](Failure failure) {
    for (const std::string& temporary : temporaries)
      if (!temporary.empty()) {
        ::unlink(temporary.c_str());
        ForgetMade(temporary);
      }
    return failure;
  };
  for (size_t i = 0; i < files.size(); ++i)
    if (auto written = WriteTemporary(files[i], temporaries[i]); !written.ok())
      return abandon(written.failure());
  // A name may lead to an input by now: the rename would put the output in its place.
  for (const OutputFile& file : files)
    if (auto distinct = inputs.RefuseOutput(file.option, file.path); !distinct.ok())
      return abandon(distinct.failure());
  for (size_t i = 0; i < files.size(); ++i) {
    if (std::rename(temporaries[i].c_str(), files[i].path.c_str()) != 0)
      return abandon(Fail("cannot write " + files[i].path + ": " + std::strerror(errno)));
    ForgetMade(temporaries[i]);
    temporaries[i].clear();
  }
  return Ok();
}
