// The input box laid out for the DPI it is shown at. The system DPI is Wine's LogPixels setting, read when a
// process starts: the test sets it, starts this program again to show the box (the program carries the
// application manifest, so it sees the DPI as Tavrel does), and checks the layout the child reports: every
// control inside the dialog, the prompt and the button texts fitting their controls in the font they show.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <map>
#include <sstream>

#include "platform/win32/win32_dialogs.h"
#include "tests/platform/win32/win32_test_support.h"

namespace tavrel::testing {
namespace {

namespace fs = std::filesystem;

constexpr char kCaption[] = "Tavrel layout test";
// Longer than the usual width of the box: it takes a wider box or wraps.
constexpr char kPrompt[] =
    "Type the text that Tavrel shows in the title of the foreground window while the battery charges; "
    "it may name the percentage and the time left until the battery is full.";

// What a child reports, one "name value value ..." line per item.
using Report = std::map<std::string, std::vector<long>>;

Report ReadReport(const fs::path& path) {
  Report report;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string name;
    words >> name;
    long value = 0;
    while (words >> value) report[name].push_back(value);
  }
  return report;
}

// The size text needs in the font the control shows, wrapped at width when width is not 0.
SIZE NeededSize(HWND control, const std::wstring& text, int width) {
  HDC dc = ::GetDC(control);
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(control, WM_GETFONT, 0, 0)));
  RECT rect{0, 0, std::max(width, 1), 0};
  const UINT wrap = width > 0 ? DT_WORDBREAK | DT_EDITCONTROL : DT_SINGLELINE;
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, DT_CALCRECT | DT_NOPREFIX | wrap);
  ::SelectObject(dc, old);
  ::ReleaseDC(control, dc);
  return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

long FontHeight(HWND control) {
  HDC dc = ::GetDC(control);
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(control, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  ::SelectObject(dc, old);
  ::ReleaseDC(control, dc);
  return metrics.tmHeight;
}

std::wstring TextOf(HWND window) {
  wchar_t text[512] = {};
  ::GetWindowTextW(window, text, 512);
  return text;
}

UINT DpiOf(HWND window) {
  using Call = UINT(WINAPI*)(HWND);
  auto call = reinterpret_cast<Call>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("user32.dll"), "GetDpiForWindow")));
  return call != nullptr ? call(window) : 0;
}

// The child: shows the box, writes what it sees to report_path, cancels it.
int ReportLayout(const char* report_path) {
  platform::Win32Dialogs dialogs;
  auto answer = std::async(std::launch::async, [&] { return dialogs.InputBox(kCaption, kPrompt, "Mika"); });
  HWND box = nullptr;
  WaitUntil([&] {
    box = ::FindWindowA("#32770", kCaption);
    return box != nullptr && ::IsWindowVisible(box);
  });
  if (box == nullptr) return 2;
  std::ofstream out(report_path);
  RECT client{};
  ::GetClientRect(box, &client);
  out << "dpi " << DpiOf(box) << "\nclient " << client.right << " " << client.bottom << "\n";
  for (HWND control = ::GetWindow(box, GW_CHILD); control != nullptr; control = ::GetWindow(control, GW_HWNDNEXT)) {
    RECT rect{};
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&rect), 2);
    char window_class[32] = {};
    ::GetClassNameA(control, window_class, sizeof window_class);
    const std::string name = std::string(window_class) + "_" + std::to_string(::GetDlgCtrlID(control));
    // The edit control's text needs one line; the prompt wraps at its width; a button holds one line.
    const bool wraps = std::string(window_class) == "Static";
    const SIZE needed = NeededSize(control, TextOf(control), wraps ? rect.right - rect.left : 0);
    RECT inner{};
    ::GetClientRect(control, &inner);
    out << name << " " << rect.left << " " << rect.top << " " << rect.right << " " << rect.bottom << " " << needed.cx
        << " " << needed.cy << " " << inner.right << " " << inner.bottom << " " << FontHeight(control) << "\n";
  }
  out.close();
  ::PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  return answer.get() == "Mika" ? 0 : 3;
}

// Sets Wine's (and Windows') LogPixels for the user while it lives; the old value comes back after.
class LogPixelsSetting {
 public:
  explicit LogPixelsSetting(DWORD dpi) {
    DWORD size = sizeof old_;
    had_ =
        ::RegGetValueA(HKEY_CURRENT_USER, kKey, "LogPixels", RRF_RT_REG_DWORD, nullptr, &old_, &size) == ERROR_SUCCESS;
    Set(dpi);
  }
  ~LogPixelsSetting() {
    if (had_) {
      Set(old_);
    } else {
      ::RegDeleteKeyValueA(HKEY_CURRENT_USER, kKey, "LogPixels");
    }
  }
  LogPixelsSetting(const LogPixelsSetting&) = delete;
  LogPixelsSetting& operator=(const LogPixelsSetting&) = delete;

 private:
  static constexpr char kKey[] = "Control Panel\\Desktop";
  static void Set(DWORD dpi) {
    ASSERT_EQ(::RegSetKeyValueA(HKEY_CURRENT_USER, kKey, "LogPixels", REG_DWORD, &dpi, sizeof dpi), ERROR_SUCCESS);
  }
  DWORD old_ = 0;
  bool had_ = false;
};

fs::path ThisProgram() {
  char path[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  return path;
}

TEST(InputBoxLayout, FitsItsTextsAt100150And200Percent) {
  TempFolder folder;
  std::map<DWORD, long> font_heights;
  for (const DWORD dpi : {96u, 144u, 192u}) {
    SCOPED_TRACE("LogPixels " + std::to_string(dpi));
    const fs::path report_path = folder.Path() / ("layout-" + std::to_string(dpi) + ".txt");
    {
      const LogPixelsSetting setting(dpi);
      ChildProcess child(Quoted(ThisProgram()) + " --report-layout " + Quoted(report_path));
      ASSERT_TRUE(child.WaitForEnd(std::chrono::seconds(60)));
      ASSERT_EQ(child.ExitCode(), 0u);
    }
    const Report report = ReadReport(report_path);
    ASSERT_EQ(report.count("dpi"), 1u);
    EXPECT_EQ(report.at("dpi").at(0), static_cast<long>(dpi));
    const long width = report.at("client").at(0);
    const long height = report.at("client").at(1);
    int controls = 0;
    for (const auto& [name, v] : report) {
      if (name == "dpi" || name == "client") continue;
      ++controls;
      SCOPED_TRACE(name);
      ASSERT_EQ(v.size(), 9u);
      const long left = v[0], top = v[1], right = v[2], bottom = v[3];
      const long needed_width = v[4], needed_height = v[5], inner_width = v[6], inner_height = v[7];
      const long font_height = v[8];
      // Inside the dialog, with a margin.
      EXPECT_GT(left, 0);
      EXPECT_GT(top, 0);
      EXPECT_LT(right, width);
      EXPECT_LT(bottom, height);
      if (name.rfind("Static", 0) == 0 || name.rfind("Button", 0) == 0) {
        // The whole text shows: the prompt wrapped at its width, a button's text on its line.
        EXPECT_LE(needed_width, inner_width);
        EXPECT_LE(needed_height, inner_height);
      } else {
        // The edit box shows a whole line of its font.
        EXPECT_GE(inner_height, font_height);
      }
      if (name.rfind("Static", 0) == 0) font_heights[dpi] = font_height;
    }
    EXPECT_EQ(controls, 4);
  }
  // The font follows the DPI instead of being stretched: one and a half times the pixels at 150 %, twice at 200 %.
  ASSERT_EQ(font_heights.size(), 3u);
  EXPECT_NEAR(2 * font_heights[144], 3 * font_heights[96], 3);
  EXPECT_NEAR(font_heights[192], 2 * font_heights[96], 2);
}

}  // namespace
}  // namespace tavrel::testing

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--report-layout") return tavrel::testing::ReportLayout(argv[2]);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
