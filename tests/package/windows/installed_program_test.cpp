// The Windows side of the installer test (setup_test.py runs it in the prefix it installed into): the
// installed tavrel.exe at work on the desktop, and the installer meeting a running copy or another setup.
// TAVREL_INSTALLED names the installed tavrel.exe, TAVREL_SETUP the installer or uninstaller, TAVREL_SETUP_ARGS
// its options.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/platform/win32/win32_test_support.h"

namespace tavrel::testing {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The default text for what this machine reports (Wine answers from the host it runs on).
std::string ExpectedDefaultText() {
  SYSTEM_POWER_STATUS status{};
  ::GetSystemPowerStatus(&status);
  return std::string("  - ") + (status.ACLineStatus == 1 ? "AC " : "DC ") + std::to_string(status.BatteryLifePercent) +
         "%" + ((status.BatteryFlag & 8) != 0 ? " Charging" : "");
}

class InstalledTavrel : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = Environment("TAVREL_INSTALLED");
    ASSERT_FALSE(program_.empty()) << "TAVREL_INSTALLED is not set";
    ASSERT_TRUE(std::filesystem::exists(program_)) << program_;
    // The window manager may give a new window the focus late: it is made the foreground once shown.
    editor_ = windows_.Create("Editor");
    windows_.Activate(editor_);
    ASSERT_TRUE(WaitUntil([&] { return ::GetForegroundWindow() == editor_; }));
  }

  std::unique_ptr<ChildProcess> StartInstalled() const { return std::make_unique<ChildProcess>(Quoted(program_)); }

  std::unique_ptr<ChildProcess> StartSetup() const {
    const std::string setup = Environment("TAVREL_SETUP");
    EXPECT_FALSE(setup.empty()) << "TAVREL_SETUP is not set";
    return std::make_unique<ChildProcess>(Quoted(setup) + " " + Environment("TAVREL_SETUP_ARGS"));
  }

  std::string program_;
  WindowThread windows_;
  HWND editor_ = nullptr;
};

TEST_F(InstalledTavrel, SplicesTheForegroundTitleAndASecondLaunchStopsIt) {
  auto running = StartInstalled();
  EXPECT_TRUE(WaitUntil([&] { return TitleOf(editor_) == "Editor" + ExpectedDefaultText(); })) << TitleOf(editor_);
  auto second = StartInstalled();
  ASSERT_TRUE(second->WaitForEnd());
  EXPECT_EQ(second->ExitCode(), 0u);
  ASSERT_TRUE(running->WaitForEnd());
  EXPECT_EQ(running->ExitCode(), 0u);
  EXPECT_EQ(TitleOf(editor_), "Editor");
}

TEST_F(InstalledTavrel, SetupStopsTheRunningCopyFirst) {
  auto running = StartInstalled();
  ASSERT_TRUE(WaitUntil([&] { return TitleOf(editor_) == "Editor" + ExpectedDefaultText(); })) << TitleOf(editor_);
  auto setup = StartSetup();
  ASSERT_TRUE(setup->WaitForEnd(std::chrono::seconds(180)));
  EXPECT_EQ(setup->ExitCode(), 0u);
  // Stopped as a second launch stops it: a normal end, its text out of the title. (An uninstaller ends at once
  // and goes on as a copy of itself: the running copy ends a little later.)
  ASSERT_TRUE(running->WaitForEnd(std::chrono::seconds(60)));
  EXPECT_EQ(running->ExitCode(), 0u);
  EXPECT_EQ(TitleOf(editor_), "Editor");
}

TEST(SetupMutex, ASecondSetupSaysOneRunsAndEnds) {
  // What a first installer or uninstaller holds while it runs.
  HANDLE mutex = ::CreateMutexW(nullptr, TRUE, L"Tavrel setup");
  ASSERT_NE(mutex, nullptr);
  ASSERT_NE(::GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "a setup is running already";
  ChildProcess setup(Quoted(Environment("TAVREL_SETUP")) + " /S");
  ASSERT_TRUE(setup.WaitForEnd(std::chrono::seconds(60)));
  EXPECT_EQ(setup.ExitCode(), 3u);
  ::ReleaseMutex(mutex);
  ::CloseHandle(mutex);
}

}  // namespace
}  // namespace tavrel::testing
