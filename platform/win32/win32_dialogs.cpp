#include "platform/win32/win32_dialogs.h"

#include <cstring>

#include "platform/messages.h"
#include "platform/stop_signals.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace tavrel::platform {
namespace {

constexpr int kEditId = 100;
constexpr int kLabelId = 101;
constexpr WPARAM kMaxInputLength = 255;

// A dialog with no controls of its own: they are created when it opens. Sizes in dialog units.
struct alignas(4) EmptyDialogTemplate {
  DLGTEMPLATE header;
  WORD menu = 0;
  WORD window_class = 0;
  WORD title = 0;
};

struct InputBoxState {
  const std::string& caption;
  const std::string& prompt;
  const std::string& default_text;
  std::string answer;
};

// A child control placed in dialog units.
HWND AddControl(HWND dialog, const char* window_class, const char* text, DWORD style, DWORD ex_style, int id,
                RECT units) {
  ::MapDialogRect(dialog, &units);
  HWND control =
      ::CreateWindowExA(ex_style, window_class, text, WS_CHILD | WS_VISIBLE | style, units.left, units.top, units.right,
                        units.bottom, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  if (control != nullptr) {
    ::SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  }
  return control;
}

// A catalogue button text for a Win32 button: the catalogue marks the access key with "_", Windows with "&".
std::wstring ButtonText(MessageId id) {
  std::string text(MessageText(id));
  for (char& c : text) {
    if (c == '_') c = '&';
  }
  return MessageToWide(text);
}

void BuildInputBox(HWND dialog, const InputBoxState& state) {
  ::SetWindowTextA(dialog, state.caption.c_str());
  // RECT here is left, top, width, height in dialog units.
  AddControl(dialog, "STATIC", state.prompt.c_str(), SS_LEFT | SS_NOPREFIX, 0, kLabelId, RECT{7, 7, 226, 10});
  HWND edit = AddControl(dialog, "EDIT", state.default_text.c_str(), WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0,
                         kEditId, RECT{7, 20, 226, 12});
  // The button texts are UTF-8 in the catalogue: set through the wide call, whatever the code page.
  HWND ok = AddControl(dialog, "BUTTON", "", WS_TABSTOP | BS_DEFPUSHBUTTON, 0, IDOK, RECT{129, 40, 50, 14});
  HWND cancel = AddControl(dialog, "BUTTON", "", WS_TABSTOP | BS_PUSHBUTTON, 0, IDCANCEL, RECT{183, 40, 50, 14});
  if (ok != nullptr) ::SetWindowTextW(ok, ButtonText(MessageId::ButtonOk).c_str());
  if (cancel != nullptr) ::SetWindowTextW(cancel, ButtonText(MessageId::ButtonCancel).c_str());
  if (edit != nullptr) {
    ::SendMessageA(edit, EM_LIMITTEXT, kMaxInputLength, 0);
    ::SendMessageA(edit, EM_SETSEL, 0, -1);
    ::SetFocus(edit);
  }
}

std::string EditText(HWND dialog) {
  HWND edit = ::GetDlgItem(dialog, kEditId);
  const int length = ::GetWindowTextLengthA(edit);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  const int got = ::GetWindowTextA(edit, text.data(), length + 1);
  text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return text;
}

INT_PTR CALLBACK InputBoxProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* state = reinterpret_cast<InputBoxState*>(lparam);
      ::SetWindowLongPtrA(dialog, DWLP_USER, lparam);
      BuildInputBox(dialog, *state);
      return FALSE;  // the focus was set to the edit box
    }
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      if (id == IDOK) {
        auto* state = reinterpret_cast<InputBoxState*>(::GetWindowLongPtrA(dialog, DWLP_USER));
        state->answer = EditText(dialog);
        ::EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (id == IDCANCEL) {
        ::EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

// While a dialog is open, a thread timer, which the dialog's own modal loop dispatches, closes it once a
// stop is requested: the signals' flag is looked at every tick, the polled request every fourth.
constexpr UINT kStopCheckMs = 250;
constexpr unsigned kPolledEvery = 4;
unsigned g_stop_checks = 0;

BOOL CALLBACK EndDialogOfThread(HWND wnd, LPARAM) {
  char window_class[16] = {};
  if (::GetClassNameA(wnd, window_class, sizeof window_class) > 0 && std::strcmp(window_class, "#32770") == 0) {
    ::EndDialog(wnd, 0);
  }
  return TRUE;
}

void CALLBACK CloseOnStop(HWND, UINT, UINT_PTR, DWORD) {
  const bool ask_polled = ++g_stop_checks % kPolledEvery == 0;
  if (ask_polled ? StopRequested() : StopSignalReceived()) {
    ::EnumThreadWindows(::GetCurrentThreadId(), &EndDialogOfThread, 0);
  }
}

class CloseOnStopTimer {
 public:
  CloseOnStopTimer() : id_(::SetTimer(nullptr, 0, kStopCheckMs, &CloseOnStop)) {}
  ~CloseOnStopTimer() {
    if (id_ != 0) ::KillTimer(nullptr, id_);
  }
  CloseOnStopTimer(const CloseOnStopTimer&) = delete;
  CloseOnStopTimer& operator=(const CloseOnStopTimer&) = delete;

 private:
  UINT_PTR id_;
};

}  // namespace

std::int32_t Win32Dialogs::MessageBox(const std::string& text, const std::string& caption, std::int32_t flags) {
  const CloseOnStopTimer timer;
  return ::MessageBoxA(::GetActiveWindow(), text.c_str(), caption.c_str(), static_cast<UINT>(flags));
}

std::string Win32Dialogs::InputBox(const std::string& caption, const std::string& prompt,
                                   const std::string& default_text) {
  EmptyDialogTemplate dialog_template{};
  dialog_template.header.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFOREGROUND;
  dialog_template.header.cx = 240;
  dialog_template.header.cy = 61;
  InputBoxState state{caption, prompt, default_text, {}};
  const CloseOnStopTimer timer;
  const INT_PTR result = ::DialogBoxIndirectParamA(nullptr, &dialog_template.header, ::GetActiveWindow(), &InputBoxProc,
                                                   reinterpret_cast<LPARAM>(&state));
  return result == IDOK ? state.answer : default_text;
}

}  // namespace tavrel::platform
