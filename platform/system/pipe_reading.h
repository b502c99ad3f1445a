// Reading two pipes to their end at once, so that a child writing much to one of them never
// blocks while its parent waits on the other. Inline: only the programs that run children
// (the builder, the test backend, the tests) compile it, and the stub carries none of it.
#pragma once

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <string>

// Hands what each pipe carries to onData(pipe, bytes, count), pipe 0 or 1, as it arrives,
// until both are closed, and closes both; a read or poll cut short by a signal is taken again.
template <class OnData>
void ReadBothPipes(int firstFd, int secondFd, OnData onData) {
  pollfd fds[2] = {{firstFd, POLLIN, 0}, {secondFd, POLLIN, 0}};
  char buffer[65536];
  for (int open = 2; open > 0;) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
        continue;
      }
      onData(i, buffer, static_cast<size_t>(n));
    }
  }
  for (pollfd& p : fds)
    if (p.fd >= 0) close(p.fd);
}

// Appends what each pipe carries to its string until both are closed, and closes both.
inline void ReadBothPipes(int firstFd, int secondFd, std::string& first, std::string& second) {
  std::string* sinks[2] = {&first, &second};
  ReadBothPipes(firstFd, secondFd, [&](int pipe, const char* bytes, size_t count) {
    sinks[pipe]->append(bytes, count);
  });
}
