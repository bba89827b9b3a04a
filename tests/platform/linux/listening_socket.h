#pragma once
// A listening UNIX socket in a private temporary folder, both removed when it goes: the peer that tests of
// a socket client talk to.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/linux/unique_fd.h"

namespace tavrel::platform {

class ListeningSocket {
 public:
  ListeningSocket() {
    char dir[] = "/tmp/tavrel-socket-XXXXXX";
    if (::mkdtemp(dir) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    folder_ = dir;
    path_ = folder_ + "/sway-ipc.sock";
    fd_ = UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path_.c_str(), path_.size());
    if (::bind(fd_.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd_.Get(), 4) != 0)
      ADD_FAILURE() << "cannot listen on " << path_;
  }
  ~ListeningSocket() {
    fd_.Reset();
    ::unlink(path_.c_str());
    ::rmdir(folder_.c_str());
  }
  ListeningSocket(const ListeningSocket&) = delete;
  ListeningSocket& operator=(const ListeningSocket&) = delete;

  const std::string& path() const { return path_; }
  int Fd() const { return fd_.Get(); }

 private:
  std::string folder_;
  std::string path_;
  UniqueFd fd_;
};

}  // namespace tavrel::platform
