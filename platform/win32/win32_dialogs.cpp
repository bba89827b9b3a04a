#include "platform/win32/win32_dialogs.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

#include "messages/messages.h"
#include "platform/stop_signals.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace tavrel::platform {

using messages::MessageId;
using messages::MessageText;
namespace {

constexpr int kEditId = 100;
constexpr int kLabelId = 101;
constexpr WPARAM kMaxInputLength = 255;
constexpr UINT kDefaultDpi = 96;
constexpr UINT kDpiChangedMessage = 0x02E0;  // WM_DPICHANGED, Windows 8.1 and later

// A dialog with no controls of its own: they are created when it opens and laid out for its DPI.
struct alignas(4) EmptyDialogTemplate {
  DLGTEMPLATE header;
  WORD menu = 0;
  WORD window_class = 0;
  WORD title = 0;
};

// A font the dialog's controls use; deleted once no control shows it.
struct FontDeleter {
  void operator()(HFONT font) const { ::DeleteObject(font); }
};
using UniqueFont = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

struct InputBoxState {
  const std::string& caption;
  const std::string& prompt;
  const std::string& default_text;
  std::string answer;
  UniqueFont font;
};

// The DPI calls of Windows 10 1607 and later, looked up when first needed so that the program still starts on
// Windows 7 and 8, where the system DPI is the only one.
struct DpiCalls {
  using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
  using SystemParametersInfoForDpiCall = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
  using AdjustWindowRectExForDpiCall = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  GetDpiForWindowCall get_dpi_for_window = nullptr;
  SystemParametersInfoForDpiCall system_parameters_info_for_dpi = nullptr;
  AdjustWindowRectExForDpiCall adjust_window_rect_ex_for_dpi = nullptr;
};

template <typename Call>
Call LookUp(HMODULE module, const char* name) {
  return reinterpret_cast<Call>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

const DpiCalls& Dpi() {
  static const DpiCalls kCalls = [] {
    DpiCalls found;
    if (HMODULE user32 = ::GetModuleHandleA("user32.dll")) {
      found.get_dpi_for_window = LookUp<DpiCalls::GetDpiForWindowCall>(user32, "GetDpiForWindow");
      found.system_parameters_info_for_dpi =
          LookUp<DpiCalls::SystemParametersInfoForDpiCall>(user32, "SystemParametersInfoForDpi");
      found.adjust_window_rect_ex_for_dpi =
          LookUp<DpiCalls::AdjustWindowRectExForDpiCall>(user32, "AdjustWindowRectExForDpi");
    }
    return found;
  }();
  return kCalls;
}

UINT SystemDpi() {
  HDC screen = ::GetDC(nullptr);
  if (screen == nullptr) return kDefaultDpi;
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : kDefaultDpi;
}

// The DPI the window is shown at: its monitor's for a program aware of each monitor, else the system's.
UINT WindowDpi(HWND window) {
  if (Dpi().get_dpi_for_window != nullptr) {
    const UINT dpi = Dpi().get_dpi_for_window(window);
    if (dpi != 0) return dpi;
  }
  return SystemDpi();
}

// The system's message font at this DPI, as the system's own message boxes use it.
UniqueFont MessageFontFor(UINT dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (Dpi().system_parameters_info_for_dpi != nullptr &&
      Dpi().system_parameters_info_for_dpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)) {
    return UniqueFont(::CreateFontIndirectW(&metrics.lfMessageFont));
  }
  if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    // Reported at the system DPI: scaled to the one asked for.
    metrics.lfMessageFont.lfHeight =
        ::MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi), static_cast<int>(SystemDpi()));
    return UniqueFont(::CreateFontIndirectW(&metrics.lfMessageFont));
  }
  return {};
}

// The dialog's frame around a client area of this size, at this DPI.
SIZE FrameSize(HWND dialog, SIZE client, UINT dpi) {
  RECT rect{0, 0, client.cx, client.cy};
  const auto style = static_cast<DWORD>(::GetWindowLongPtrA(dialog, GWL_STYLE));
  const auto ex_style = static_cast<DWORD>(::GetWindowLongPtrA(dialog, GWL_EXSTYLE));
  if (Dpi().adjust_window_rect_ex_for_dpi == nullptr ||
      !Dpi().adjust_window_rect_ex_for_dpi(&rect, style, FALSE, ex_style, dpi)) {
    ::AdjustWindowRectEx(&rect, style, FALSE, ex_style);
  }
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

// Measures texts in the dialog's font: dialog units from its average character size, as the dialog
// manager makes them, and the room a text needs.
class TextMeasure {
 public:
  TextMeasure(HWND dialog, HFONT font) : dialog_(dialog), dc_(::GetDC(dialog)) {
    if (dc_ == nullptr) return;
    old_font_ = ::SelectObject(dc_, font != nullptr ? static_cast<HGDIOBJ>(font) : ::GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc_, &metrics);
    static constexpr wchar_t kAlphabet[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE size{};
    ::GetTextExtentPoint32W(dc_, kAlphabet, 52, &size);
    base_x_ = std::max(1, static_cast<int>((size.cx / 26 + 1) / 2));
    base_y_ = std::max(1, static_cast<int>(metrics.tmHeight));
  }
  ~TextMeasure() {
    if (dc_ == nullptr) return;
    ::SelectObject(dc_, old_font_);
    ::ReleaseDC(dialog_, dc_);
  }
  TextMeasure(const TextMeasure&) = delete;
  TextMeasure& operator=(const TextMeasure&) = delete;

  int X(int units) const { return ::MulDiv(units, base_x_, 4); }
  int Y(int units) const { return ::MulDiv(units, base_y_, 8); }
  int LineHeight() const { return base_y_; }
  // The size of text as a static control shows it: on one line, or wrapped at width when that is given.
  SIZE Text(const std::wstring& text, int width = 0) const {
    RECT rect{0, 0, width > 0 ? width : 1, 0};
    const UINT wrap = width > 0 ? DT_WORDBREAK | DT_EDITCONTROL : DT_SINGLELINE;
    if (dc_ != nullptr)
      ::DrawTextW(dc_, text.c_str(), static_cast<int>(text.size()), &rect, DT_CALCRECT | DT_NOPREFIX | wrap);
    return SIZE{rect.right - rect.left, std::max<LONG>(rect.bottom - rect.top, base_y_)};
  }

 private:
  HWND dialog_;
  HDC dc_;
  HGDIOBJ old_font_ = nullptr;
  int base_x_ = 6;
  int base_y_ = 13;
};

// A catalogue button text for a Win32 button: the catalogue marks the access key with "_", Windows with "&".
std::wstring ButtonText(MessageId id) {
  std::string text(MessageText(id));
  for (char& c : text) {
    if (c == '_') c = '&';
  }
  return MessageToWide(text);
}

std::wstring WindowTextOf(HWND window) {
  const int length = ::GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(std::max(::GetWindowTextW(window, text.data(), length + 1), 0)));
  return text;
}

// Lays the controls out for dpi, in the system's message font at that DPI: a prompt that does not fit on one
// line wraps, and the dialog grows to hold it; the dialog keeps its centre where it was or, when it has
// none yet, takes the centre of its monitor's work area. proposed, when given, is where the system wants it.
void LayOutInputBox(HWND dialog, InputBoxState& state, UINT dpi, const RECT* proposed) {
  UniqueFont font = MessageFontFor(dpi);
  HWND label = ::GetDlgItem(dialog, kLabelId);
  HWND edit = ::GetDlgItem(dialog, kEditId);
  HWND ok = ::GetDlgItem(dialog, IDOK);
  HWND cancel = ::GetDlgItem(dialog, IDCANCEL);
  for (HWND control : {label, edit, ok, cancel}) {
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
  }
  state.font = std::move(font);  // the font the controls showed until now goes only here
  const TextMeasure measure(dialog, state.font.get());

  HMONITOR monitor = ::MonitorFromWindow(dialog, MONITOR_DEFAULTTONEAREST);
  MONITORINFO monitor_info{};
  monitor_info.cbSize = sizeof monitor_info;
  ::GetMonitorInfoW(monitor, &monitor_info);
  const RECT work = monitor_info.rcWork;

  // The prompt gets a line as wide as it needs, between the usual width and twice that (within most of the
  // screen); a longer one wraps.
  const std::wstring prompt = WindowTextOf(label);
  const int margin = measure.X(7);
  const int usual_width = measure.X(226);
  const int widest =
      std::max(usual_width, std::min(2 * usual_width, static_cast<int>((work.right - work.left) * 3 / 4) - 2 * margin));
  const int content_width = std::clamp(static_cast<int>(measure.Text(prompt).cx), usual_width, widest);
  const SIZE prompt_size = measure.Text(prompt, content_width);

  int button_width = measure.X(50);
  for (HWND button : {ok, cancel}) {
    button_width = std::max(button_width, static_cast<int>(measure.Text(WindowTextOf(button)).cx) + measure.X(8));
  }
  const int button_height = std::max(measure.Y(14), measure.LineHeight() + measure.Y(6));
  const int edit_height = std::max(measure.Y(12), measure.LineHeight() + measure.Y(4));
  const int gap = measure.X(4);

  const int edit_top = margin + prompt_size.cy + measure.Y(3);
  const int buttons_top = edit_top + edit_height + measure.Y(8);
  const SIZE client{2 * margin + content_width, buttons_top + button_height + margin};
  ::MoveWindow(label, margin, margin, content_width, prompt_size.cy, FALSE);
  ::MoveWindow(edit, margin, edit_top, content_width, edit_height, FALSE);
  const int cancel_left = margin + content_width - button_width;
  ::MoveWindow(cancel, cancel_left, buttons_top, button_width, button_height, FALSE);
  ::MoveWindow(ok, cancel_left - gap - button_width, buttons_top, button_width, button_height, FALSE);

  const SIZE frame = FrameSize(dialog, client, dpi);
  RECT around = work;
  if (proposed != nullptr) around = *proposed;
  const int left = (around.left + around.right - frame.cx) / 2;
  const int top = (around.top + around.bottom - frame.cy) / 2;
  ::SetWindowPos(dialog, nullptr, left, top, frame.cx, frame.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  ::InvalidateRect(dialog, nullptr, TRUE);
}

HWND AddControl(HWND dialog, const char* window_class, const char* text, DWORD style, int id) {
  return ::CreateWindowExA(0, window_class, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, dialog,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

void BuildInputBox(HWND dialog, InputBoxState& state) {
  ::SetWindowTextA(dialog, state.caption.c_str());
  AddControl(dialog, "STATIC", state.prompt.c_str(), SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL, kLabelId);
  HWND edit = AddControl(dialog, "EDIT", state.default_text.c_str(), WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, kEditId);
  // The button texts are UTF-8 in the catalogue: set through the wide call, whatever the code page.
  HWND ok = AddControl(dialog, "BUTTON", "", WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK);
  HWND cancel = AddControl(dialog, "BUTTON", "", WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL);
  if (ok != nullptr) ::SetWindowTextW(ok, ButtonText(MessageId::ButtonOk).c_str());
  if (cancel != nullptr) ::SetWindowTextW(cancel, ButtonText(MessageId::ButtonCancel).c_str());
  LayOutInputBox(dialog, state, WindowDpi(dialog), nullptr);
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
    case kDpiChangedMessage: {
      // Moved to a monitor of another DPI, or its DPI changed: laid out afresh where the system proposes.
      auto* state = reinterpret_cast<InputBoxState*>(::GetWindowLongPtrA(dialog, DWLP_USER));
      LayOutInputBox(dialog, *state, LOWORD(wparam), reinterpret_cast<const RECT*>(lparam));
      return TRUE;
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
  dialog_template.header.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFOREGROUND;
  InputBoxState state{caption, prompt, default_text, {}, {}};
  const CloseOnStopTimer timer;
  const INT_PTR result = ::DialogBoxIndirectParamA(nullptr, &dialog_template.header, ::GetActiveWindow(), &InputBoxProc,
                                                   reinterpret_cast<LPARAM>(&state));
  return result == IDOK ? state.answer : default_text;
}

}  // namespace tavrel::platform
