// The shared flag block between real processes: sharing, lifetime (kill -9 included) and refusal of
// blocks that other users could reach.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "instance/mem.h"
#include "platform/errors.h"
#include "platform/linux/posix_shared_memory.h"

namespace tavrel {
namespace {

namespace fs = std::filesystem;

// One run of the probe program with a pipe on its standard input and output.
class Probe {
 public:
  explicit Probe(std::vector<std::string> commands, std::string block = mem::kBlockName) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) std::abort();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      std::vector<std::string> args{TAVREL_MEM_PROBE, block};
      args.insert(args.end(), commands.begin(), commands.end());
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    stdin_ = in[1];
    stdout_ = out[0];
  }
  ~Probe() {
    if (stdin_ >= 0) ::close(stdin_);
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(stdout_);
  }

  // The next line the probe prints, without its newline.
  std::string Line() {
    std::string line;
    char c;
    while (::read(stdout_, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  // Lets a holding probe end normally; returns its exit status.
  int Finish() {
    ::close(stdin_);
    stdin_ = -1;
    return Wait();
  }
  int Kill9() {
    ::kill(pid_, SIGKILL);
    return Wait();
  }

 private:
  int Wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    reaped_ = true;
    return status;
  }
  pid_t pid_ = -1;
  int stdin_ = -1;
  int stdout_ = -1;
  bool reaped_ = false;
};

class SharedBlockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tavrel-run-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    ::chmod(dir_.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(SharedBlockTest, ProcessesShareTheBlockAndItDiesWithItsLastUser) {
  // "-" names the program's own block, as the end-to-end tests call it; the others spell the name.
  Probe first({"print", "set-running", "hold"}, "-");
  EXPECT_EQ(first.Line(), "stop=0 running=0");
  EXPECT_EQ(first.Line(), "ready");

  Probe second({"print", "set-stop", "hold"});
  EXPECT_EQ(second.Line(), "stop=0 running=1");
  EXPECT_EQ(second.Line(), "ready");

  Probe third({"print"});
  EXPECT_EQ(third.Line(), "stop=1 running=1");
  EXPECT_EQ(third.Finish(), 0);

  // One user dies without any clean-up, the other ends normally.
  EXPECT_TRUE(WIFSIGNALED(first.Kill9()));
  Probe fourth({"print"});
  EXPECT_EQ(fourth.Line(), "stop=1 running=1");
  EXPECT_EQ(fourth.Finish(), 0);
  EXPECT_EQ(second.Finish(), 0);

  Probe fresh({"print"});
  EXPECT_EQ(fresh.Line(), "stop=0 running=0");
  EXPECT_EQ(fresh.Finish(), 0);
}

TEST_F(SharedBlockTest, BlockReadableByOthersIsRefused) {
  std::string path = platform::LocateSharedMemory(mem::kBlockName).path;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  ::fchmod(fd, 0644);
  ::close(fd);
  try {
    mem::SharedBlockHolder holder;
    FAIL() << "a block other users can read was accepted";
  } catch (const platform::EFCreateError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("共有メモリ[Zuvozur Useing Memory Area]を開けません", 0), 0u) << e.what();
    EXPECT_NE(std::string(e.what()).find("EPERM"), std::string::npos) << e.what();
  }
}

TEST_F(SharedBlockTest, BlockOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  std::string path = platform::LocateSharedMemory(mem::kBlockName).path;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::fchown(fd, 65534, 65534), 0);
  ::close(fd);
  EXPECT_THROW(mem::SharedBlockHolder holder, platform::EFCreateError);
}

TEST_F(SharedBlockTest, SymlinkInPlaceOfTheBlockIsRefused) {
  std::string path = platform::LocateSharedMemory(mem::kBlockName).path;
  fs::path target = dir_ / "elsewhere";
  ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
  EXPECT_THROW(mem::SharedBlockHolder holder, platform::EFCreateError);
  EXPECT_FALSE(fs::exists(target));
}

TEST(SharedBlockWithoutRuntimeDir, UsesAPosixObjectNamedForTheUser) {
  ::unsetenv("XDG_RUNTIME_DIR");
  std::string name = "tavrel test " + std::to_string(::getpid());
  platform::SharedMemoryLocation where = platform::LocateSharedMemory(name);
  ASSERT_FALSE(where.in_runtime_dir);
  EXPECT_NE(where.path.find("uid" + std::to_string(::geteuid())), std::string::npos);
  {
    mem::SharedBlockHolder holder(name);
    EXPECT_FALSE(mem::IsRunning());
    mem::SetRunning(true);
    mem::SetStopRequest(true);
    EXPECT_TRUE(mem::IsRunning());
    EXPECT_TRUE(mem::IsStopRequested());
  }
  {
    mem::SharedBlockHolder holder(name);
    EXPECT_FALSE(mem::IsRunning());
    EXPECT_FALSE(mem::IsStopRequested());
  }
  ::shm_unlink(where.path.c_str());
}

}  // namespace
}  // namespace tavrel
