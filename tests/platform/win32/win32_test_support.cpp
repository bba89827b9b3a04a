/*
 * Windows test helpers built on raw Win32 calls. WindowThread owns one thread that registers an
 * ANSI and a Unicode window class and pumps a message queue; other threads hand it work as a
 * thread message, and the auto-reset event ready_ signals first that the queue exists and then
 * that each piece of work is done. TempFolder and ChildProcess tie a folder and a process to an
 * object's lifetime; ChildProcess also finds a process's top-level windows by enumeration.
 * HungWindowProcess creates three named events from one unique base name, passes that name to the
 * child on its command line, then waits for the child's visible window to reach the foreground.
 */
#include "tests/platform/win32/win32_test_support.h"

#include <atomic>
#include <random>
#include <stdexcept>

namespace tavrel::testing {
namespace {

// A private message id in the WM_APP range; Loop treats it as work only when it arrives without a
// window, as a thread message.
constexpr UINT kRunWork = WM_APP + 1;
constexpr char kWindowClass[] = "TavrelTestWindow";
constexpr wchar_t kUnicodeWindowClass[] = L"TavrelTestWindowW";

LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return ::DefWindowProcA(window, message, wparam, lparam);
}
LRESULT CALLBACK UnicodeTestWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return ::DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

// The constructor blocks until Loop has created its queue and stored thread_id_; posting earlier
// could fail, since a thread without a queue cannot receive thread messages.
WindowThread::WindowThread() : ready_(::CreateEventA(nullptr, FALSE, FALSE, nullptr)) {
  thread_ = std::thread([this] { Loop(); });
  ::WaitForSingleObject(ready_, INFINITE);
}

// WM_QUIT makes GetMessageA return 0, which ends Loop so that join returns.
WindowThread::~WindowThread() {
  ::PostThreadMessageA(thread_id_, WM_QUIT, 0, 0);
  thread_.join();
  ::CloseHandle(ready_);
}

// Classes and windows are created on this thread so that it owns the windows and its loop answers
// their messages, including title reads from other threads and processes.
void WindowThread::Loop() {
  WNDCLASSA window_class{};
  window_class.lpfnWndProc = &TestWindowProc;
  window_class.hInstance = ::GetModuleHandleA(nullptr);
  window_class.lpszClassName = kWindowClass;
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  ::RegisterClassA(&window_class);  // fails harmlessly when a former thread registered it
  WNDCLASSW unicode_class{};
  unicode_class.lpfnWndProc = &UnicodeTestWindowProc;
  unicode_class.hInstance = window_class.hInstance;
  unicode_class.lpszClassName = kUnicodeWindowClass;
  unicode_class.hbrBackground = window_class.hbrBackground;
  ::RegisterClassW(&unicode_class);
  MSG message{};
  ::PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue before anyone posts to it
  // Stored before SetEvent, so the constructor reads a valid id once its wait returns.
  thread_id_ = ::GetCurrentThreadId();
  ::SetEvent(ready_);
  while (::GetMessageA(&message, nullptr, 0, 0) > 0) {
    // lParam points at the caller's std::function, which stays alive because Run blocks until the
    // SetEvent below; a thread message has no window, so DispatchMessageA would not deliver it
    // anywhere.
    if (message.hwnd == nullptr && message.message == kRunWork) {
      (*reinterpret_cast<const std::function<void()>*>(message.lParam))();
      ::SetEvent(ready_);
      continue;
    }
    ::TranslateMessage(&message);
    ::DispatchMessageA(&message);
  }
}

// Calling this from the window thread itself would block forever, because that thread must run the
// work before ready_ is set.
void WindowThread::Run(const std::function<void()>& work) {
  ::PostThreadMessageA(thread_id_, kRunWork, 0, reinterpret_cast<LPARAM>(&work));
  ::WaitForSingleObject(ready_, INFINITE);
}

// The result is checked on the calling thread after Run returns, so the exception is thrown to the
// test rather than on the window thread.
HWND WindowThread::Create(const std::string& title, bool visible) {
  HWND window = nullptr;
  Run([&] {
    window = ::CreateWindowExA(0, kWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW, 100, 100, 400, 200, nullptr,
                               nullptr, ::GetModuleHandleA(nullptr), nullptr);
    if (window != nullptr && visible) {
      ::ShowWindow(window, SW_SHOW);
      ::UpdateWindow(window);
    }
  });
  if (window == nullptr) throw std::runtime_error("CreateWindowExA failed");
  return window;
}

HWND WindowThread::CreateUnicode(const std::wstring& title) {
  HWND window = nullptr;
  Run([&] {
    window = ::CreateWindowExW(0, kUnicodeWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW, 100, 100, 400, 200, nullptr,
                               nullptr, ::GetModuleHandleA(nullptr), nullptr);
    if (window != nullptr) {
      ::ShowWindow(window, SW_SHOW);
      ::UpdateWindow(window);
    }
  });
  if (window == nullptr) throw std::runtime_error("CreateWindowExW failed");
  return window;
}

void WindowThread::Destroy(HWND window) {
  Run([&] { ::DestroyWindow(window); });
}

void WindowThread::Activate(HWND window) {
  Run([&] {
    ::SetForegroundWindow(window);
    ::SetActiveWindow(window);
  });
}

// Titles are cut at 1023 characters; a failed call or an empty title both give an empty string.
std::string TitleOf(HWND window) {
  char buffer[1024] = {};
  const int length = ::GetWindowTextA(window, buffer, sizeof buffer);
  return std::string(buffer, length > 0 ? static_cast<std::size_t>(length) : 0);
}

// The process id plus a random number keeps parallel test processes and successive folders apart;
// create_directories throws if the folder cannot be made.
TempFolder::TempFolder() {
  std::random_device random;
  path_ = std::filesystem::temp_directory_path() /
          ("tavrel-test-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

// The error_code overload keeps a failed removal from throwing out of the destructor.
TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

ChildProcess::ChildProcess(const std::string& command_line) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // CreateProcessA may write into its command-line buffer, so it gets a writable copy.
  std::string line = command_line;
  if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
    throw std::runtime_error("CreateProcessA failed for " + command_line);
  }
  ::CloseHandle(info.hThread);
  process_ = info.hProcess;
  id_ = info.dwProcessId;
  main_thread_id_ = info.dwThreadId;
}

ChildProcess::~ChildProcess() {
  // A zero timeout only polls; a process still running is ended with code 99 and given up to 5 s
  // to finish.
  if (::WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
    ::TerminateProcess(process_, 99);
    ::WaitForSingleObject(process_, 5000);
  }
  ::CloseHandle(process_);
}

bool ChildProcess::WaitForEnd(std::chrono::milliseconds limit) {
  return ::WaitForSingleObject(process_, static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0;
}

// While the process runs this reports STILL_ACTIVE; if the call fails, 0 is returned.
DWORD ChildProcess::ExitCode() const {
  DWORD code = 0;
  ::GetExitCodeProcess(process_, &code);
  return code;
}

namespace {

struct WindowSearch {
  DWORD process_id;
  std::vector<HWND> found;
};

// Returning TRUE continues the enumeration, so every top-level window is checked.
BOOL CALLBACK CollectWindowOfProcess(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<WindowSearch*>(data);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  if (owner == search->process_id) search->found.push_back(window);
  return TRUE;
}

}  // namespace

std::vector<HWND> ChildProcess::Windows() const {
  WindowSearch search{id_, {}};
  ::EnumWindows(&CollectWindowOfProcess, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::string Quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

std::wstring WideTitleOf(HWND window) {
  wchar_t buffer[1024] = {};
  const int length = ::GetWindowTextW(window, buffer, 1024);
  return std::wstring(buffer, length > 0 ? static_cast<std::size_t>(length) : 0);
}

// All three events are manual-reset, so once set they stay set. The child receives only the base
// name, plus the quoted log path when one is given.
HungWindowProcess::HungWindowProcess(const std::filesystem::path& program,
                                     const std::filesystem::path& slow_titles_log) {
  const std::string name =
      "TavrelHungWindow." + std::to_string(::GetCurrentProcessId()) + "." + std::to_string(std::random_device()());
  hang_ = ::CreateEventA(nullptr, TRUE, FALSE, (name + ".hang").c_str());
  hung_ = ::CreateEventA(nullptr, TRUE, FALSE, (name + ".hung").c_str());
  wake_ = ::CreateEventA(nullptr, TRUE, FALSE, (name + ".wake").c_str());
  process_ = std::make_unique<ChildProcess>(Quoted(program) + " " + name +
                                            (slow_titles_log.empty() ? "" : " " + Quoted(slow_titles_log)));
  WaitUntil([&] {
    for (HWND window : process_->Windows()) {
      // When several windows are visible, the last one enumerated is kept.
      if (::IsWindowVisible(window)) window_ = window;
    }
    return window_ != nullptr;
  });
  if (window_ != nullptr) WaitUntil([&] { return ::GetForegroundWindow() == window_; }, std::chrono::seconds(10));
}

HungWindowProcess::~HungWindowProcess() {
  // The child is ended first, in the ChildProcess destructor, and only then are the event handles
  // closed.
  process_.reset();
  for (HANDLE event : {hang_, hung_, wake_}) ::CloseHandle(event);
}

// Returns after 10 s even if the child never signals hung_.
void HungWindowProcess::Hang() {
  ::SetEvent(hang_);
  ::WaitForSingleObject(hung_, 10000);
}

void HungWindowProcess::Wake() { ::SetEvent(wake_); }

}  // namespace tavrel::testing
