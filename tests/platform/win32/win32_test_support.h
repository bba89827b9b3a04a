#pragma once
// Helpers of the Windows backend tests: windows owned by a thread that reads its queue (so that other
// threads and processes can read and write their titles), polling, temporary folders, child processes.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/windows_api.h"
#include "tests/support/wait_until.h"

namespace tavrel::testing {

// Top-level windows created and served by one thread of their own.
class WindowThread {
 public:
  WindowThread();
  ~WindowThread();
  WindowThread(const WindowThread&) = delete;
  WindowThread& operator=(const WindowThread&) = delete;

  // A new top-level window with this title, shown or hidden.
  HWND Create(const std::string& title, bool visible = true);
  // A shown window of a Unicode class, whose title holds any UTF-16.
  HWND CreateUnicode(const std::wstring& title);
  // Destroys it on its thread.
  void Destroy(HWND window);
  // Brings it to the foreground from its own thread.
  void Activate(HWND window);

 private:
  // Runs work on the window thread and waits for it.
  void Run(const std::function<void()>& work);
  void Loop();

  std::thread thread_;
  DWORD thread_id_ = 0;
  HANDLE ready_ = nullptr;
};

// The title through the ANSI call, as another program sees it.
std::string TitleOf(HWND window);

// A fresh folder under the temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A started child process; the destructor ends one that is still running.
class ChildProcess {
 public:
  // command_line is the whole line, program included.
  explicit ChildProcess(const std::string& command_line);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  DWORD Id() const { return id_; }
  // The thread that runs its main, the one a program's own messages go to.
  DWORD MainThreadId() const { return main_thread_id_; }
  // True once it has ended within the limit; then ExitCode() holds its code.
  bool WaitForEnd(std::chrono::milliseconds limit = std::chrono::seconds(30));
  DWORD ExitCode() const;
  // The top-level windows of the process, hidden ones included.
  std::vector<HWND> Windows() const;

 private:
  HANDLE process_ = nullptr;
  DWORD id_ = 0;
  DWORD main_thread_id_ = 0;
};

// The program's path with quotes, for a command line.
std::string Quoted(const std::filesystem::path& path);

// The title of the hung window program's window: Japanese and an emoji, outside any single-byte code page.
inline constexpr wchar_t kHungTitle[] = L"Hung \u65e5\u672c\u8a9e \U0001F600";

// The title through the wide call, as the window holds it.
std::wstring WideTitleOf(HWND window);

// The hung window program (hung_window.cpp) started with its events: its window, in the foreground
// once it got there, serving until Hang() and again after Wake(). The process is ended with this.
class HungWindowProcess {
 public:
  // program: the path of hung_window.exe. With a slow_titles_log, the window takes every title 500 ms
  // late, and the titles it took are appended to that file, in UTF-8, one a line.
  explicit HungWindowProcess(const std::filesystem::path& program, const std::filesystem::path& slow_titles_log = {});
  ~HungWindowProcess();
  HungWindowProcess(const HungWindowProcess&) = delete;
  HungWindowProcess& operator=(const HungWindowProcess&) = delete;

  // Nothing when the window did not appear.
  HWND Window() const { return window_; }
  // Returns once its thread has stopped reading its queue.
  void Hang();
  void Wake();

 private:
  HANDLE hang_ = nullptr;
  HANDLE hung_ = nullptr;
  HANDLE wake_ = nullptr;
  std::unique_ptr<ChildProcess> process_;
  HWND window_ = nullptr;
};

}  // namespace tavrel::testing
