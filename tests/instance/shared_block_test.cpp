// The shared flag block between real processes: sharing, lifetime (kill -9 included) and refusal of
// blocks that other users could reach.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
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

// The claim: one process at a time holds it, a loser's stop request wakes the holder, and the claim
// dies with its holder (kill -9 included), whoever else keeps the block open.
TEST_F(SharedBlockTest, OneProcessHoldsTheClaimAndALoserWakesIt) {
  Probe holder({"claim", "wait-look", "print", "hold"});
  ASSERT_EQ(holder.Line(), "claimed");

  Probe loser({"claim", "request-stop", "hold"});
  EXPECT_EQ(loser.Line(), "lost");
  EXPECT_EQ(loser.Line(), "asked");
  EXPECT_EQ(loser.Line(), "ready");
  // The look signal woke the holder, and the stop request it then read is what decides.
  EXPECT_EQ(holder.Line(), "looked stop=1");
  EXPECT_EQ(holder.Line(), "stop=1 running=0");
  EXPECT_EQ(holder.Line(), "ready");

  {
    mem::SharedBlockHolder own;
    EXPECT_TRUE(mem::IsClaimedElsewhere());
    EXPECT_FALSE(mem::ClaimBlock());
  }
  EXPECT_TRUE(WIFSIGNALED(holder.Kill9()));
  // The loser still holds the block open, so its flags stay; the claim went with the holder.
  Probe next({"print", "claim", "claim"});
  EXPECT_EQ(next.Line(), "stop=1 running=0");
  EXPECT_EQ(next.Line(), "claimed");
  EXPECT_EQ(next.Line(), "claimed");  // asked again by its holder: still its own
  EXPECT_EQ(next.Finish(), 0);
  EXPECT_EQ(loser.Finish(), 0);

  // Nobody holds it: nothing is asked, nothing set.
  Probe alone({"request-stop", "print"});
  EXPECT_EQ(alone.Line(), "none");
  EXPECT_EQ(alone.Line(), "stop=0 running=0");
  EXPECT_EQ(alone.Finish(), 0);
}

// A user of its own for the tests that need someone else; only root can make one.
class ThrowawayUser {
 public:
  ThrowawayUser() {
    name_ = "tavrel-t" + std::to_string(::getpid());
    const std::string add = "useradd --no-create-home --system --shell /usr/sbin/nologin " + name_ + " >/dev/null 2>&1";
    if (std::system(add.c_str()) != 0) return;
    if (const passwd* pw = ::getpwnam(name_.c_str())) uid_ = pw->pw_uid;
  }
  ~ThrowawayUser() {
    if (uid_ != 0) std::system(("userdel " + name_ + " >/dev/null 2>&1").c_str());
  }
  ThrowawayUser(const ThrowawayUser&) = delete;
  ThrowawayUser& operator=(const ThrowawayUser&) = delete;
  uid_t uid() const { return uid_; }  // 0 when it could not be made
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  uid_t uid_ = 0;
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each sway has a block of its own in shared memory (an X display keeps its own, x11_claim); a launch
// without a display reaches the running copy of every one, and nothing but the program's blocks.
TEST_F(SharedBlockTest, EveryDisplayHasItsOwnBlockAndAllCanBeStoppedAtOnce) {
  EXPECT_EQ(mem::BlockNameFor(std::nullopt), mem::kBlockName);
  EXPECT_EQ(mem::BlockNameFor(":0"), std::string(mem::kBlockName) + "@:0");
  std::ofstream(dir_ / "unrelated") << "keep";
  const std::string first_sway = "sway:/nowhere/first.sock";
  const std::string second_sway = "sway:/nowhere/second.sock";
  const std::string idle_sway = "sway:/nowhere/idle.sock";

  Probe first({"claim", "set-running", "hold"}, mem::BlockNameFor(first_sway));
  Probe second({"claim", "hold"}, mem::BlockNameFor(second_sway));  // still starting: not running yet
  Probe idle({"hold"}, mem::BlockNameFor(idle_sway));
  for (Probe* p : {&first, &second}) ASSERT_EQ(p->Line(), "claimed");
  for (Probe* p : {&first, &second, &idle}) ASSERT_EQ(p->Line(), "ready");
  Probe beside({"print"}, mem::BlockNameFor(idle_sway));
  EXPECT_EQ(beside.Line(), "stop=0 running=0");
  EXPECT_EQ(beside.Finish(), 0);

  {
    mem::SharedBlockHolder own(mem::BlockNameFor(std::nullopt));
    EXPECT_TRUE(mem::RequestStopOfEveryCopy());
  }
  const std::pair<std::string, const char*> expected[] = {{mem::BlockNameFor(first_sway), "stop=1 running=1"},
                                                          {mem::BlockNameFor(second_sway), "stop=1 running=0"},
                                                          {mem::BlockNameFor(idle_sway), "stop=0 running=0"}};
  for (const auto& [name, flags] : expected) {
    Probe look({"print"}, name);
    EXPECT_EQ(look.Line(), flags) << name;
    EXPECT_EQ(look.Finish(), 0);
  }
  EXPECT_EQ(ReadAll(dir_ / "unrelated"), "keep");

  for (Probe* p : {&first, &second, &idle}) EXPECT_EQ(p->Finish(), 0);
  EXPECT_FALSE(mem::RequestStopOfEveryCopy());
}

// What sits under the block's name before the first launch, and what that launch must make of it.
struct BlockFileCase {
  const char* name;
  std::function<void(const fs::path& block, const fs::path& dir)> prepare;
  bool accepted;
  const char* detail;  // part of the message when refused
  bool needs_other_user = false;
  bool needs_root = false;
};

void PrintTo(const BlockFileCase& c, std::ostream* os) { *os << c.name; }

uid_t g_other_uid = 0;

class BlockFileTest : public SharedBlockTest, public ::testing::WithParamInterface<BlockFileCase> {};

TEST_P(BlockFileTest, OnlyAPrivateRegularFileOfOurOwnIsUsed) {
  const BlockFileCase& c = GetParam();
  if (c.needs_root && ::geteuid() != 0) GTEST_SKIP() << "making a device node needs root";
  std::optional<ThrowawayUser> other;
  if (c.needs_other_user) {
    if (::geteuid() != 0) GTEST_SKIP() << "a file of another user needs a second user, which only root can make";
    other.emplace();
    ASSERT_NE(other->uid(), 0u) << "useradd failed";
    g_other_uid = other->uid();
  }
  const std::string path = platform::LocateSharedMemory(mem::kBlockName).path;
  c.prepare(path, dir_);
  try {
    mem::SharedBlockHolder holder;
    EXPECT_TRUE(c.accepted) << "accepted";
    EXPECT_FALSE(mem::IsRunning());
    EXPECT_FALSE(mem::IsStopRequested());
    EXPECT_EQ(fs::file_size(path), 2u);
  } catch (const platform::EFCreateError& e) {
    EXPECT_FALSE(c.accepted) << e.what();
    const std::string what = e.what();
    EXPECT_EQ(what.rfind("共有メモリ[Zuvozur Useing Memory Area]を開けません", 0), 0u) << what;
    EXPECT_NE(what.find(path), std::string::npos) << what;
    EXPECT_NE(what.find(c.detail), std::string::npos) << what;
  }
  // Whatever the name pointed at is left as it was.
  if (fs::exists(dir_ / "precious")) {
    EXPECT_EQ(ReadAll(dir_ / "precious"), "keep me");
  }
  EXPECT_FALSE(fs::exists(dir_ / "elsewhere"));
}

void WriteFile(const fs::path& path, const std::string& bytes, fs::perms perms) {
  std::ofstream(path, std::ios::binary) << bytes;
  fs::permissions(path, perms);
}

// The claim file beside the block gets the block's checks: what is not a private regular file of our
// own is neither locked nor asked, and what it points at is left alone.
TEST_F(SharedBlockTest, OnlyAPrivateClaimFileIsUsed) {
  const fs::path claim = platform::LocateSharedMemory(mem::kBlockName).claim_path;
  const fs::path precious = dir_ / "precious";
  const struct {
    const char* name;
    std::function<void()> prepare;
    const char* detail;
  } cases[] = {
      {"ReadableByOthers", [&] { WriteFile(claim, "", fs::perms(0644)); }, "accessible to other users"},
      {"Symlink",
       [&] {
         WriteFile(precious, "keep me", fs::perms(0600));
         fs::create_symlink(precious, claim);
       },
       "ELOOP"},
      {"HardLink",
       [&] {
         WriteFile(precious, "keep me", fs::perms(0600));
         fs::create_hard_link(precious, claim);
       },
       "2 links"},
  };
  for (const auto& c : cases) {
    fs::remove(claim);
    fs::remove(precious);
    c.prepare();
    mem::SharedBlockHolder holder;
    for (const std::function<bool()>& use :
         {std::function<bool()>(&mem::ClaimBlock), std::function<bool()>(&mem::RequestStop)}) {
      try {
        use();
        ADD_FAILURE() << c.name << ": used";
      } catch (const platform::EFCreateError& e) {
        const std::string what = e.what();
        EXPECT_EQ(what.rfind("共有メモリ[Zuvozur Useing Memory Area]を開けません", 0), 0u) << what;
        EXPECT_NE(what.find(c.detail), std::string::npos) << c.name << ": " << what;
      }
    }
    EXPECT_FALSE(mem::IsStopRequested()) << c.name;
    if (fs::exists(precious)) {
      EXPECT_EQ(ReadAll(precious), "keep me") << c.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BlockFileTest,
    ::testing::Values(
        BlockFileCase{"LeftOverRegularFile",
                      [](const fs::path& block, const fs::path&) {
                        WriteFile(block, std::string(1 << 20, '\1'), fs::perms::owner_read | fs::perms::owner_write);
                      },
                      true, ""},
        BlockFileCase{"ReadableByOthers",
                      [](const fs::path& block, const fs::path&) { WriteFile(block, "", fs::perms(0644)); }, false,
                      "accessible to other users"},
        BlockFileCase{"SymlinkToAMissingFile",
                      [](const fs::path& block, const fs::path& dir) { fs::create_symlink(dir / "elsewhere", block); },
                      false, "ELOOP"},
        BlockFileCase{"SymlinkToAFile",
                      [](const fs::path& block, const fs::path& dir) {
                        WriteFile(dir / "precious", "keep me", fs::perms(0600));
                        fs::create_symlink(dir / "precious", block);
                      },
                      false, "ELOOP"},
        BlockFileCase{"HardLink",
                      [](const fs::path& block, const fs::path& dir) {
                        WriteFile(dir / "precious", "keep me", fs::perms(0600));
                        fs::create_hard_link(dir / "precious", block);
                      },
                      false, "2 links"},
        BlockFileCase{"Fifo",
                      [](const fs::path& block, const fs::path&) { ASSERT_EQ(::mkfifo(block.c_str(), 0600), 0); },
                      false, "not a regular file"},
        BlockFileCase{"Folder", [](const fs::path& block, const fs::path&) { fs::create_directory(block); }, false,
                      "EISDIR"},
        BlockFileCase{"SymlinkToDevZero",
                      [](const fs::path& block, const fs::path&) { fs::create_symlink("/dev/zero", block); }, false,
                      "ELOOP"},
        BlockFileCase{"SymlinkToDevNull",
                      [](const fs::path& block, const fs::path&) { fs::create_symlink("/dev/null", block); }, false,
                      "ELOOP"},
        BlockFileCase{"DeviceNode",
                      [](const fs::path& block, const fs::path&) {
                        ASSERT_EQ(::mknod(block.c_str(), S_IFCHR | 0600, ::makedev(1, 5)), 0);  // like /dev/zero
                      },
                      false, "not a regular file", false, true},
        BlockFileCase{"HeldByAnotherUser",
                      [](const fs::path& block, const fs::path&) {
                        WriteFile(block, "", fs::perms(0600));
                        ASSERT_EQ(::chown(block.c_str(), g_other_uid, 0), 0);
                      },
                      false, "owned by tavrel-t", true}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// Without a usable runtime folder the block goes to a folder of the user's own under $TMPDIR, which
// is made private when missing; when anything else sits under that name, it is left alone and the block
// goes to a fresh private folder.
class PrivateFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tavrel-tmp-XXXXXX").string();
    tmp_ = ::mkdtemp(pattern.data());
    ::setenv("TMPDIR", tmp_.c_str(), 1);
    folder_ = tmp_ / ("tavrel-" + std::to_string(::geteuid()));
  }
  void TearDown() override {
    ::unsetenv("TMPDIR");
    ::unsetenv("XDG_RUNTIME_DIR");
    fs::remove_all(tmp_);
  }
  // The message of a refused launch, or "" when the block opened.
  std::string Launch() {
    try {
      mem::SharedBlockHolder holder(mem::kBlockName);
      return {};
    } catch (const platform::EFCreateError& e) {
      return e.what();
    }
  }
  fs::path tmp_;
  fs::path folder_;
};

TEST_F(PrivateFolderTest, RuntimeFolderIsUsedOnlyWhenPrivate) {
  const fs::path runtime = tmp_ / "runtime";
  fs::create_directory(runtime);
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  fs::permissions(runtime, fs::perms(0700));
  EXPECT_EQ(platform::LocateSharedMemory(mem::kBlockName).folder, runtime.string());
  fs::permissions(runtime, fs::perms(0755));
  EXPECT_EQ(platform::LocateSharedMemory(mem::kBlockName).folder, folder_.string());
  ::setenv("XDG_RUNTIME_DIR", "relative", 1);
  EXPECT_EQ(platform::LocateSharedMemory(mem::kBlockName).folder, folder_.string());
  ::unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(platform::LocateSharedMemory(mem::kBlockName).path, (folder_ / mem::kBlockName).string());
}

TEST_F(PrivateFolderTest, MissingFolderIsMadePrivateAndTheBlockWorks) {
  ::unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(Launch(), "");
  struct stat st {};
  ASSERT_EQ(::lstat(folder_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, ::geteuid());
  mem::SharedBlockHolder holder(mem::kBlockName);
  mem::SetRunning(true);
  EXPECT_TRUE(mem::IsRunning());
}

struct FolderCase {
  const char* name;
  std::function<void(const fs::path& folder, const fs::path& tmp)> prepare;
  const char* detail;
  bool needs_other_user = false;
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class UnsafeFolderTest : public PrivateFolderTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(UnsafeFolderTest, IsLeftAloneAndTheBlockGoesToAFreshPrivateFolder) {
  const FolderCase& c = GetParam();
  std::optional<ThrowawayUser> other;
  if (c.needs_other_user) {
    if (::geteuid() != 0) GTEST_SKIP() << "a folder of another user needs a second user, which only root can make";
    other.emplace();
    ASSERT_NE(other->uid(), 0u) << "useradd failed";
    g_other_uid = other->uid();
  }
  ::unsetenv("XDG_RUNTIME_DIR");
  c.prepare(folder_, tmp_);
  struct stat before {};
  ASSERT_EQ(::lstat(folder_.c_str(), &before), 0);
  EXPECT_EQ(Launch(), "") << c.detail;
  {
    mem::SharedBlockHolder holder(mem::kBlockName);
    EXPECT_TRUE(mem::ClaimBlock());
    mem::SetRunning(true);
    EXPECT_TRUE(mem::IsRunning());
    const std::string fresh = platform::LocateSharedMemory(mem::kBlockName).folder;
    EXPECT_NE(fresh, folder_.string());
    struct stat st {};
    ASSERT_EQ(::lstat(fresh.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
  }
  // What sat under the name is as it was, and nothing went into it or where it points.
  struct stat after {};
  ASSERT_EQ(::lstat(folder_.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_FALSE(fs::exists(tmp_ / "target" / mem::kBlockName));
  if (S_ISDIR(after.st_mode)) {
    EXPECT_TRUE(fs::is_empty(folder_));
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnsafeFolderTest,
                         ::testing::Values(FolderCase{"OpenToOthers",
                                                      [](const fs::path& folder, const fs::path&) {
                                                        fs::create_directory(folder);
                                                        fs::permissions(folder, fs::perms(0755));
                                                      },
                                                      "open to other users"},
                                           FolderCase{"SymlinkToAFolder",
                                                      [](const fs::path& folder, const fs::path& tmp) {
                                                        fs::create_directory(tmp / "target");
                                                        fs::permissions(tmp / "target", fs::perms(0700));
                                                        fs::create_directory_symlink(tmp / "target", folder);
                                                      },
                                                      "not a folder"},
                                           FolderCase{"PlainFile",
                                                      [](const fs::path& folder, const fs::path&) {
                                                        std::ofstream(folder) << "x";
                                                      },
                                                      "not a folder"},
                                           FolderCase{"OwnedByAnotherUser",
                                                      [](const fs::path& folder, const fs::path&) {
                                                        fs::create_directory(folder);
                                                        fs::permissions(folder, fs::perms(0700));
                                                        ASSERT_EQ(::chown(folder.c_str(), g_other_uid, 0), 0);
                                                      },
                                                      "owned by tavrel-t", true}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
}  // namespace tavrel
