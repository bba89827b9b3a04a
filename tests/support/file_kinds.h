#pragma once
// Files of every kind put in a reader's place, for the table-driven tests of the readers: regular
// files, links, FIFOs, folders, devices, and a file that delivers more than the size it reports.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "messages/messages.h"

namespace tavrel::testing {

namespace fs = std::filesystem;
using messages::FormatText;
using messages::MessageId;
using messages::MessageText;

// A scratch folder of the test's own, removed afterwards.
class ScratchFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tavrel-files-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
  }
  void TearDown() override {
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

// A process whose command line is `bytes` long: its /proc/<pid>/cmdline is a regular file that reports
// size 0 and delivers every byte, as a file that grows after its size was taken would.
class LongCommandLine {
 public:
  explicit LongCommandLine(std::size_t bytes) {
    int fds[2];
    if (::pipe(fds) != 0) std::abort();
    // Pieces below the kernel's limit for one argument.
    std::vector<std::string> args{"/bin/sh", "-c", "read x", "sh"};
    for (std::size_t left = bytes; left > 0;) {
      const std::size_t piece = std::min<std::size_t>(left, 100000);
      args.emplace_back(piece - 1, 'x');  // plus its NUL
      left -= piece;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(fds[0], 0);
      ::close(fds[1]);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(fds[0]);
    hold_ = fds[1];
    path_ = "/proc/" + std::to_string(pid_) + "/cmdline";
    // Until exec has happened the file shows our own command line.
    for (int i = 0; i < 500 && fs::exists(path_) && ReadAllOf(path_).size() < bytes / 2; ++i) ::usleep(10000);
  }
  ~LongCommandLine() {
    ::close(hold_);
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  LongCommandLine(const LongCommandLine&) = delete;
  LongCommandLine& operator=(const LongCommandLine&) = delete;
  const std::string& path() const { return path_; }

 private:
  static std::string ReadAllOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  pid_t pid_ = -1;
  int hold_ = -1;
  std::string path_;
};

// What a file kind in the reader's place makes the reader do.
struct FileKindCase {
  const char* name;
  // Puts the kind at path (inside dir); may return another path to read instead.
  std::function<std::string(const fs::path& path, const fs::path& dir, std::unique_ptr<LongCommandLine>& holder)> make;
  // "read"; a refusal: "fifo", "folder", "device" (not a regular file) or "limit:N" (more than N bytes);
  // or "default" (the command line does not switch script mode on)
  const char* outcome;
  const char* load_refusal = "";  // with "default": why the load refuses it as well
};

inline void PrintTo(const FileKindCase& c, std::ostream* os) { *os << c.name; }

// The message a refusal of path carries for an outcome of the table.
inline std::string Refusal(const std::string& path, const std::string& outcome) {
  if (outcome.starts_with("limit:")) return FormatText(MessageId::FileTooLarge, {path, outcome.substr(6)});
  const MessageId kind = outcome == "fifo"     ? MessageId::FileKindFifo
                         : outcome == "folder" ? MessageId::FileKindFolder
                                               : MessageId::FileKindDevice;
  return FormatText(MessageId::FileNotRegular, {path, MessageText(kind)});
}

inline std::string WriteBytes(const fs::path& path, std::size_t size) {
  std::ofstream(path, std::ios::binary) << std::string(size, 'a');
  return path.string();
}

// path as a link to a regular file of ten bytes beside it: a symbolic one or a hard one.
inline std::string LinkToRegular(const fs::path& path, const fs::path& dir, bool hard) {
  WriteBytes(dir / "real", 10);
  if (hard) {
    fs::create_hard_link(dir / "real", path);
  } else {
    fs::create_symlink(dir / "real", path);
  }
  return path.string();
}

// The kinds both readers meet; the sizes around each one's limit come separately.
inline std::vector<FileKindCase> CommonKinds() {
  using Holder = std::unique_ptr<LongCommandLine>;
  return {
      {"Regular", [](const fs::path& p, const fs::path&, Holder&) { return WriteBytes(p, 10); }, "read"},
      {"Symlink", [](const fs::path& p, const fs::path& d, Holder&) { return LinkToRegular(p, d, false); }, "read"},
      {"HardLink", [](const fs::path& p, const fs::path& d, Holder&) { return LinkToRegular(p, d, true); }, "read"},
      {"Fifo",
       [](const fs::path& p, const fs::path&, Holder&) {
         EXPECT_EQ(::mkfifo(p.c_str(), 0600), 0);
         return p.string();
       },
       "fifo"},
      {"Folder",
       [](const fs::path& p, const fs::path&, Holder&) {
         fs::create_directory(p);
         return p.string();
       },
       "folder"},
      {"DevZero", [](const fs::path&, const fs::path&, Holder&) { return std::string("/dev/zero"); }, "device"},
      {"DevNull", [](const fs::path&, const fs::path&, Holder&) { return std::string("/dev/null"); }, "device"},
      {"SymlinkToDevZero",
       [](const fs::path& p, const fs::path&, Holder&) {
         fs::create_symlink("/dev/zero", p);
         return p.string();
       },
       "device"},
  };
}

}  // namespace tavrel::testing
