#include "platform/win32/window_title.h"

#include <mutex>
#include <set>

namespace tavrel::platform {
namespace {

// The first buffer holds any usual title; one that fills it is read again with twice the room, up to
// a size no title reaches.
constexpr std::size_t kFirstRead = 256;
constexpr std::size_t kLargestRead = std::size_t{1} << 24;

// Questions asked and answered, by number. The answers come in on the asking thread, but desktops of
// other threads share these.
std::mutex g_questions_mutex;
std::set<std::uintptr_t> g_waiting;
std::set<std::uintptr_t> g_answered;
std::uintptr_t g_last_question = 0;

void CALLBACK OnAnswer(HWND, UINT, ULONG_PTR question, LRESULT) {
  const std::lock_guard<std::mutex> lock(g_questions_mutex);
  if (g_waiting.erase(question) != 0) g_answered.insert(question);
}

}  // namespace

std::wstring ReadWindowTitle(HWND window) {
  std::wstring text(kFirstRead, L'\0');
  for (;;) {
    const int got = ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    if (got <= 0) return {};
    const auto length = static_cast<std::size_t>(got);
    if (length + 1 < text.size() || text.size() >= kLargestRead) {
      text.resize(length);
      return text;
    }
    text.resize(text.size() * 2);
  }
}

SetTextOutcome WriteWindowTitle(HWND window, const std::wstring& title) {
  DWORD_PTR taken = 0;
  ::SetLastError(ERROR_SUCCESS);
  const LRESULT sent = ::SendMessageTimeoutW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(title.c_str()),
                                             SMTO_ABORTIFHUNG | SMTO_BLOCK, kTitleWriteWaitMs, &taken);
  if (sent != 0) return taken != FALSE ? SetTextOutcome::kTaken : SetTextOutcome::kRefused;
  // A window that has gone fails at once with its own error; a timeout, or a hung window the system
  // skipped, leaves ERROR_TIMEOUT (or, on some systems, no error at all).
  const DWORD error = ::GetLastError();
  if (error == ERROR_INVALID_WINDOW_HANDLE || !::IsWindow(window)) return SetTextOutcome::kRefused;
  return SetTextOutcome::kNoAnswer;
}

SilentWindows::~SilentWindows() {
  const std::lock_guard<std::mutex> lock(g_questions_mutex);
  for (const auto& [window, question] : asked_) {
    g_waiting.erase(question);
    g_answered.erase(question);
  }
}

bool SilentWindows::Contains(HWND window) {
  const auto asked = asked_.find(window);
  if (asked == asked_.end()) return false;
  {
    const std::lock_guard<std::mutex> lock(g_questions_mutex);
    const bool answered = g_answered.erase(asked->second) != 0;
    const bool gone = !answered && !::IsWindow(window);
    if (!answered && !gone) return true;
    g_waiting.erase(asked->second);
  }
  asked_.erase(asked);
  return false;
}

void SilentWindows::Add(HWND window) {
  if (asked_.count(window) != 0) return;
  std::uintptr_t question = 0;
  {
    const std::lock_guard<std::mutex> lock(g_questions_mutex);
    question = ++g_last_question;
    g_waiting.insert(question);
  }
  // Posted, not waited for: the call returns at once.
  if (::SendMessageCallbackW(window, WM_NULL, 0, 0, &OnAnswer, question) == FALSE) {
    // The window has gone: nothing to leave out.
    const std::lock_guard<std::mutex> lock(g_questions_mutex);
    g_waiting.erase(question);
    return;
  }
  asked_.emplace(window, question);
}

}  // namespace tavrel::platform
