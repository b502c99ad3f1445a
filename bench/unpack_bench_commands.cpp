// The benchmark's external commands: run by fork and exec, never through a shell.
#include "bench/unpack_bench_commands.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// fork and exec; the child's pid, or -1.
pid_t Start(const std::vector<std::string>& argv, const std::string& directory, bool keepOutput) {
  // Text still buffered here comes out ahead of anything the child prints.
  std::fflush(nullptr);
  pid_t pid = fork();
  // Everything below runs in the child alone and has to end in exec or _exit; a return would leave
  // two benchmarks running.
  if (pid != 0) return pid;
  if (chdir(directory.c_str()) != 0) _exit(127);
  if (!keepOutput) {
    int null = open("/dev/null", O_WRONLY);
    // Standard error stays connected, so a failing command can still explain itself.
    if (null >= 0) dup2(null, STDOUT_FILENO);
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

}  // namespace

bool RunCommand(const std::vector<std::string>& argv, const std::string& directory,
                bool keepOutput) {
  pid_t pid = Start(argv, directory, keepOutput);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return false;
  // A command killed by a signal has no exit code and counts as failed.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

CommandRun RunMeasured(const std::vector<std::string>& argv) {
  pid_t pid = Start(argv, ".", false);
  int status = 0;
  struct rusage usage {};
  // wait4 reports the usage of this one child, where getrusage would give the largest peak among
  // all children so far.
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return {false, 0};
  return {WIFEXITED(status) && WEXITSTATUS(status) == 0, usage.ru_maxrss};
}

bool HaveProgram(const std::string& name) {
  return RunCommand({"sh", "-c", "command -v " + name});
}

bool MakeMakeselfArchive(const std::string& sourceDirectory, const std::string& archive) {
  // No compression and no checksums: the archive is a shell header and a plain tar.
  return RunCommand({"makeself", "--nocomp", "--nomd5", "--nocrc", "--nox11", "--quiet",
                     sourceDirectory, archive, "bench release", "true"});
}

bool MakeUnzipSfxArchive(const std::string& sourceDirectory, const std::string& archive) {
  const std::string zip = archive + ".zip";
  // zip adds to an archive it finds, so a leftover would carry old entries along.
  std::remove(zip.c_str());
  // zip runs inside sourceDirectory to store names relative to it, so archive has to be an
  // absolute path.
  if (!RunCommand({"zip", "-q", "-0", "-r", zip, "."}, sourceDirectory)) return false;
  // The self-extractor is the extraction stub with the zip behind it, offsets adjusted.
  std::ifstream stub("/usr/bin/unzipsfx", std::ios::binary);
  std::ifstream body(zip, std::ios::binary);
  std::ofstream out(archive, std::ios::binary | std::ios::trunc);
  out << stub.rdbuf() << body.rdbuf();
  // Closing writes out the last buffered bytes, so the check of out below catches a full disk too.
  out.close();
  std::remove(zip.c_str());
  if (!stub || !out) return false;
  return RunCommand({"chmod", "+x", archive}) && RunCommand({"zip", "-q", "-A", archive});
}

std::vector<std::string> MakeselfExtraction(const std::string& archive, const std::string& target) {
  return {"sh",           archive,   "--noexec",  "--nox11",  "--nodiskspace",
          "--noprogress", "--quiet", "--nochown", "--target", target};
}

// With -o existing files are overwritten without a prompt, which would stall the timed run.
std::vector<std::string> UnzipSfxExtraction(const std::string& archive, const std::string& target) {
  return {archive, "-qq", "-o", "-d", target};
}
