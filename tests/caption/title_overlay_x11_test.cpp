// The overlay over a real X server, with and without a window manager.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "caption/title_overlay.h"
#include "platform/errors.h"
#include "platform/linux/posix_clock.h"
#include "platform/linux/x11_desktop.h"
#include "tests/support/private_x_server.h"
#include "tests/support/x_test_client.h"

namespace tavrel::caption {
namespace {

using tavrel::testing::PrivateXServer;
using tavrel::testing::WaitUntil;
using tavrel::testing::XTestClient;
using TitleKind = XTestClient::TitleKind;
using WindowManager = PrivateXServer::WindowManager;

const std::string kText = "  - AC 87%";

class OverlayOnXTest : public ::testing::TestWithParam<WindowManager> {
 protected:
  void ActivateAndWait(xcb_window_t wnd) {
    client.Activate(wnd);
    ASSERT_TRUE(WaitUntil([&] { return windows.GetForegroundWindow() == wnd; }));
  }
  std::string Property(xcb_window_t wnd, const char* name) {
    const auto property = client.GetProperty(wnd, name);
    return property ? property->value : "<absent>";
  }

  PrivateXServer server{GetParam()};
  XTestClient client{server.Display()};
  platform::X11Desktop windows{server.Display()};
  platform::PosixClock clock;
};

INSTANTIATE_TEST_SUITE_P(Servers, OverlayOnXTest, ::testing::Values(WindowManager::kNone, WindowManager::kOpenbox),
                         [](const auto& param_info) {
                           return param_info.param == WindowManager::kOpenbox ? "Openbox" : "NoWindowManager";
                         });

TEST_P(OverlayOnXTest, FollowsTheForegroundAndCleansUp) {
  const auto editor = client.ShowWindow("Editor", TitleKind::kNetWmName);
  const auto term = client.ShowWindow("xterm", TitleKind::kWmNameOnly);
  ActivateAndWait(editor);
  {
    TAdtitle overlay(windows, clock, {});
    overlay.SetText(kText);
    EXPECT_EQ(Property(editor, "_NET_WM_NAME"), "Editor" + kText);
    EXPECT_EQ(Property(editor, "WM_NAME"), "Editor" + kText);

    client.SetTitle(editor, "Editor" + kText + " [2]", TitleKind::kNetWmName);
    ActivateAndWait(term);
    overlay.Refresh();
    EXPECT_EQ(Property(editor, "_NET_WM_NAME"), "Editor");
    EXPECT_EQ(Property(term, "WM_NAME"), "xterm" + kText);
    EXPECT_EQ(Property(term, "_NET_WM_NAME"), "<absent>");
  }
  EXPECT_EQ(Property(term, "WM_NAME"), "xterm");
}

// After a splice the window sets one or both of its title properties itself, and the focus moves on
// before the overlay looks again: each property that still holds our text gets the window's own value
// back, whatever the other did; each one the window set stays; no record is left.
TEST_P(OverlayOnXTest, LeavingAWindowTakesOurTextOutOfEachPropertyOnItsOwn) {
  struct Case {
    const char* name;
    std::optional<std::string> net_wm_name;  // what the window sets after the splice
    std::optional<std::string> wm_name;
    std::string net_wm_name_after;
    std::string wm_name_after;
  };
  const std::string huge(std::size_t{2} << 20, 'w');
  const Case cases[] = {
      // xterm setting the title it had: WM_NAME is unchanged in its eyes, so only _NET_WM_NAME is set.
      {"NetWmNameSetAgain", "Term", std::nullopt, "Term", "Term"},
      {"NetWmNameRetitled", "Term 2", std::nullopt, "Term 2", "Term"},
      {"WmNameRetitled", std::nullopt, "Term 2", "Term", "Term 2"},
      {"WmNameGrownPastTheReadBound", std::nullopt, huge, "Term", huge},
      {"BothRetitled", "Term 2", "Term 2", "Term 2", "Term 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto term = client.ShowWindow("Term", TitleKind::kNetWmName);
    const auto other = client.ShowWindow("Other", TitleKind::kNetWmName);
    ActivateAndWait(term);
    TAdtitle overlay(windows, clock, {});
    overlay.SetText(kText);
    ASSERT_EQ(Property(term, "_NET_WM_NAME"), "Term" + kText);
    ASSERT_EQ(Property(term, "WM_NAME"), "Term" + kText);
    if (c.net_wm_name) client.SetProperty(term, "_NET_WM_NAME", "UTF8_STRING", 8, *c.net_wm_name);
    if (c.wm_name) client.SetProperty(term, "WM_NAME", "STRING", 8, *c.wm_name);

    ActivateAndWait(other);
    overlay.Refresh();
    EXPECT_EQ(Property(other, "_NET_WM_NAME"), "Other" + kText);
    EXPECT_TRUE(Property(term, "_NET_WM_NAME") == c.net_wm_name_after) << Property(term, "_NET_WM_NAME").substr(0, 80);
    EXPECT_TRUE(Property(term, "WM_NAME") == c.wm_name_after) << Property(term, "WM_NAME").substr(0, 80);
    EXPECT_EQ(Property(term, "_TAVREL_TITLE_RECORD"), "<absent>");
  }
}

// A stop while the window's WM_NAME has grown past the read bound beside our _NET_WM_NAME.
TEST_P(OverlayOnXTest, StoppingTakesOurTextOutBesideATitleGrownPastTheReadBound) {
  const std::string huge(std::size_t{2} << 20, 'w');
  const auto term = client.ShowWindow("Term", TitleKind::kNetWmName);
  ActivateAndWait(term);
  {
    TAdtitle overlay(windows, clock, {});
    overlay.SetText(kText);
    ASSERT_EQ(Property(term, "_NET_WM_NAME"), "Term" + kText);
    client.SetProperty(term, "WM_NAME", "STRING", 8, huge);
  }
  EXPECT_EQ(Property(term, "_NET_WM_NAME"), "Term");
  EXPECT_TRUE(Property(term, "WM_NAME") == huge);
  EXPECT_EQ(Property(term, "_TAVREL_TITLE_RECORD"), "<absent>");
}

TEST_P(OverlayOnXTest, ClosedWindowIsLeftWithoutErrors) {
  const auto editor = client.ShowWindow("Editor");
  const auto other = client.ShowWindow("Other");
  ActivateAndWait(editor);
  TAdtitle overlay(windows, clock, {});
  overlay.SetText(kText);
  client.Destroy(editor);
  EXPECT_NO_THROW(overlay.Refresh());
  ActivateAndWait(other);
  overlay.Refresh();
  EXPECT_EQ(Property(other, "_NET_WM_NAME"), "Other" + kText);
}

// A title of `size` bytes with multibyte characters in it and a recognisable end.
std::string LongTitle(std::size_t size) {
  std::string title;
  for (std::size_t i = 0; title.size() + 16 < size; ++i) title += "タイトル" + std::to_string(i % 10);
  title += std::string(size - title.size() - 3, '-');
  return title + "end";
}

// Long titles: read whole; up to the limit spliced and given back byte for byte (through the
// destructor and through the foreground moving on); past it not touched at all.
TEST_P(OverlayOnXTest, LongTitlesAreSplicedWholeOrLeftAlone) {
  struct Case {
    std::size_t size;
    bool spliced;
  };
  for (const Case c :
       {Case{60 * 1024, true}, Case{kMaxTitleBytes, true}, Case{kMaxTitleBytes + 1, false}, Case{300 * 1024, false}}) {
    for (const TitleKind kind : {TitleKind::kNetWmName, TitleKind::kWmNameOnly}) {
      const char* property = kind == TitleKind::kNetWmName ? "_NET_WM_NAME" : "WM_NAME";
      SCOPED_TRACE(std::to_string(c.size) + " bytes in " + property);
      const std::string title = LongTitle(c.size);
      ASSERT_EQ(title.size(), c.size);
      const auto wnd = client.ShowWindow(title, kind);
      const auto other = client.ShowWindow("Other");
      ActivateAndWait(wnd);
      {
        TAdtitle overlay(windows, clock, {});
        overlay.SetText(kText);
        EXPECT_TRUE(Property(wnd, property) == (c.spliced ? title + kText : title));
        overlay.SetText("  - AC 86%");
        EXPECT_TRUE(Property(wnd, property) == (c.spliced ? title + "  - AC 86%" : title));
        ActivateAndWait(other);
        overlay.Refresh();
        EXPECT_TRUE(Property(wnd, property) == title) << "restored by the foreground moving on";
        ActivateAndWait(wnd);
        overlay.Refresh();
        EXPECT_TRUE(Property(wnd, property) == (c.spliced ? title + "  - AC 86%" : title));
      }
      EXPECT_TRUE(Property(wnd, property) == title) << "restored at the end";
      EXPECT_EQ(Property(wnd, property).size(), c.size);
      client.Destroy(wnd);
      client.Destroy(other);
    }
  }
}

TEST_P(OverlayOnXTest, LostServerEndsRefreshButNotTheDestructor) {
  const auto editor = client.ShowWindow("Editor");
  ActivateAndWait(editor);
  auto overlay = std::make_unique<TAdtitle>(windows, clock, std::vector<std::string>{});
  overlay->SetText(kText);
  server.Kill();
  EXPECT_THROW(overlay->Refresh(), platform::PlatformError);
  EXPECT_NO_THROW(overlay.reset());
}

}  // namespace
}  // namespace tavrel::caption
