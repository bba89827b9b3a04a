/*
 * Runs X11Desktop against a private X server, either bare or managed by openbox, while an
 * XTestClient on its own connection plays the other applications: it creates, maps, iconifies and
 * destroys windows, edits their properties and moves the input focus. After each change X11Desktop
 * is asked for the foreground window, visibility or title, and its answer must already reflect
 * that change, so nothing it remembers between calls may go stale. Titles are checked in the
 * encodings and properties they live in. The last tests cover a display that cannot be reached or
 * that dies, where operations answer nothing or raise PlatformError naming the display.
 */
#include "platform/linux/x11_desktop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "platform/errors.h"
#include "tests/support/private_x_server.h"
#include "tests/support/x_test_client.h"

namespace tavrel::platform {
namespace {

using testing::PrivateXServer;
using testing::WaitUntil;
using testing::XTestClient;
using TitleKind = XTestClient::TitleKind;
using WindowManager = PrivateXServer::WindowManager;

// No X server listens here.
constexpr const char* kNowhere = ":4093";

// Gives the generated test names, so each parameterised test runs once as NoWindowManager and once
// as Openbox.
std::string Name(WindowManager wm) { return wm == WindowManager::kOpenbox ? "Openbox" : "NoWindowManager"; }

class X11DesktopTest : public ::testing::TestWithParam<WindowManager> {
 protected:
  // True when openbox manages the server; checks that depend on a window manager's behaviour are
  // limited to that run.
  bool Managed() const { return GetParam() == WindowManager::kOpenbox; }
  // Asks for wnd to be activated; true once it is the foreground window.
  bool Activate(xcb_window_t wnd) {
    client.Activate(wnd);
    // The activation may take effect only after the request returns, so the foreground is polled
    // through WaitUntil rather than read once.
    return WaitUntil([&] { return windows.GetForegroundWindow() == wnd; });
  }

  // Declared in this order so the server exists before the client and X11Desktop connect to its
  // display, and outlives both, since members are destroyed in reverse order.
  PrivateXServer server{GetParam()};
  XTestClient client{server.Display()};
  X11Desktop windows{server.Display()};
};

INSTANTIATE_TEST_SUITE_P(Servers, X11DesktopTest, ::testing::Values(WindowManager::kNone, WindowManager::kOpenbox),
                         [](const auto& param_info) { return Name(param_info.param); });

// openbox may keep naming a window that has gone as the active one: that reads as not visible.
TEST_P(X11DesktopTest, NothingVisibleInTheForegroundOnAnEmptyScreen) {
  const WindowHandle foreground = windows.GetForegroundWindow();
  EXPECT_TRUE(windows.IsOpen());
  // Without a manager nothing is focused, so only the managed run may report a foreground here,
  // and that window must read as invisible and untitled.
  if (foreground != kNoWindow) {
    EXPECT_TRUE(Managed());
    EXPECT_FALSE(windows.IsWindowVisible(foreground));
    EXPECT_EQ(windows.GetWindowText(foreground), "");
  }
}

TEST_P(X11DesktopTest, ForegroundFollowsActivation) {
  const auto alpha = client.ShowWindow("Alpha");
  const auto beta = client.ShowWindow("Beta");
  EXPECT_TRUE(Activate(alpha));
  EXPECT_TRUE(Activate(beta));
  // Lying behind the active window still counts as visible.
  EXPECT_TRUE(windows.IsWindowVisible(alpha));
  EXPECT_TRUE(windows.IsWindowVisible(beta));
}

// How the window keeps its title, what we read, and where our write must land.
struct TitleCase {
  const char* name;
  std::optional<std::string> net_wm_name;  // UTF8_STRING
  std::string wm_name_type;
  std::string wm_name;
  // Text GetWindowText must return, in UTF-8, whatever encoding the property used.
  std::string read;
  std::string written_type;  // WM_NAME keeps the window's own type
};

TEST_P(X11DesktopTest, TitlesAreReadAndWrittenWhereTheyLive) {
  // Where _NET_WM_NAME exists it is read and WM_NAME ignored; otherwise WM_NAME is decoded from
  // its STRING (Latin-1), UTF8_STRING or COMPOUND_TEXT form. In the first row WM_NAME starts as
  // STRING and is expected as COMPOUND_TEXT after the write.
  const TitleCase cases[] = {
      {"NetWmNameWins", "Editor \u2713", "STRING", "Editor (legacy)", "Editor \u2713", "COMPOUND_TEXT"},
      {"Latin1WmName", std::nullopt, "STRING", "Caf\xE9", "Caf\u00E9", "STRING"},
      {"Utf8WmName", std::nullopt, "UTF8_STRING", "\u30A8\u30C7\u30A3\u30BF", "\u30A8\u30C7\u30A3\u30BF",
       "UTF8_STRING"},
      {"CompoundTextWmName", std::nullopt, "COMPOUND_TEXT", "\x1B%G\xE2\x9C\x93\x1B%@ ok", "\u2713 ok",
       "COMPOUND_TEXT"},
  };
  for (const TitleCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts from a window with no title property, so each row sets exactly the properties it
    // lists.
    const auto wnd = client.CreateWindow("", TitleKind::kWmNameOnly);
    client.DeleteProperty(wnd, "WM_NAME");
    if (c.net_wm_name) client.SetTextProperty(wnd, "_NET_WM_NAME", "UTF8_STRING", *c.net_wm_name);
    client.SetTextProperty(wnd, "WM_NAME", c.wm_name_type, c.wm_name);
    client.Map(wnd);
    EXPECT_EQ(windows.GetWindowText(wnd), c.read);

    // Appends a suffix to what was read, e.g. "Café" becomes "Café  - AC 87%", and reading back
    // must give the whole string.
    const std::string written = c.read + "  - AC 87%";
    windows.SetWindowText(wnd, written);
    // A round trip on the client's own connection before it inspects the properties X11Desktop
    // wrote.
    client.Sync();
    EXPECT_EQ(windows.GetWindowText(wnd), written);
    const auto wm_name = client.GetProperty(wnd, "WM_NAME");
    ASSERT_TRUE(wm_name);
    EXPECT_EQ(wm_name->type, c.written_type);
    // Only a UTF8_STRING property holds the same bytes as the UTF-8 string; STRING and
    // COMPOUND_TEXT encode it differently, so for them only the type is compared.
    if (c.written_type == "UTF8_STRING") {
      EXPECT_EQ(wm_name->value, written);
    }
    const auto net_wm_name = client.GetProperty(wnd, "_NET_WM_NAME");
    // The write updates _NET_WM_NAME only where the window already had one and never adds it.
    EXPECT_EQ(net_wm_name.has_value(), c.net_wm_name.has_value());
    if (net_wm_name) {
      EXPECT_EQ(net_wm_name->value, written);
    }
    // The visible name belongs to the window manager; without one nobody may have set it.
    if (!Managed()) {
      EXPECT_FALSE(client.GetProperty(wnd, "_NET_WM_VISIBLE_NAME"));
    }
  }
}

TEST_P(X11DesktopTest, WindowsWithoutTitleReadEmpty) {
  // A window with no title property reads as empty, and a write then creates WM_NAME alone.
  const auto wnd = client.CreateWindow("", TitleKind::kWmNameOnly);
  client.DeleteProperty(wnd, "WM_NAME");
  EXPECT_EQ(windows.GetWindowText(wnd), "");
  windows.SetWindowText(wnd, "  - AC 87%");
  EXPECT_EQ(windows.GetWindowText(wnd), "  - AC 87%");
  EXPECT_FALSE(client.GetProperty(wnd, "_NET_WM_NAME"));
}

TEST_P(X11DesktopTest, VisibleWhileMappedOrIconifiedNotOnceWithdrawn) {
  const auto wnd = client.CreateWindow("Editor");
  // An unmapped window without WM_STATE reads as not visible until it is mapped.
  EXPECT_FALSE(windows.IsWindowVisible(wnd));
  client.Map(wnd);
  EXPECT_TRUE(WaitUntil([&] { return windows.IsWindowVisible(wnd); }));
  if (Managed()) {
    // Only a window manager iconifies; the assert waits for openbox to set WM_STATE to iconic,
    // after which the window must still read as visible.
    client.Iconify(wnd);
    ASSERT_TRUE(WaitUntil([&] { return client.WmState(wnd) == XTestClient::kIconic; }));
    EXPECT_TRUE(windows.IsWindowVisible(wnd));
  }
  client.Unmap(wnd);
  EXPECT_TRUE(WaitUntil([&] { return !windows.IsWindowVisible(wnd); }));
}

TEST_P(X11DesktopTest, VanishedWindowReadsAsGoneWithoutErrors) {
  const auto gone = client.ShowWindow("Gone");
  const auto other = client.ShowWindow("Other");
  ASSERT_TRUE(Activate(gone));
  // The destroyed window was the active one: queries about it must return not visible and empty
  // text, and writes, the foreground query and event processing must not throw.
  client.Destroy(gone);
  EXPECT_FALSE(windows.IsWindowVisible(gone));
  EXPECT_EQ(windows.GetWindowText(gone), "");
  EXPECT_NO_THROW(windows.SetWindowText(gone, "Gone  - AC 87%"));
  EXPECT_NO_THROW(windows.GetForegroundWindow());
  EXPECT_NO_THROW(windows.ProcessMessages());
  // The connection still serves the windows that are there.
  EXPECT_EQ(windows.GetWindowText(other), "Other");
  EXPECT_TRUE(Activate(other));
}

// What was read is kept between calls; a change made by another client must show at the very next
// call, and so must our own writes.
TEST_P(X11DesktopTest, TitleChangesBySomeoneElseAreSeenAtTheNextCall) {
  // Each read must see the other client's latest change: first a new _NET_WM_NAME, then its
  // removal, which leaves a Latin-1 WM_NAME.
  const auto wnd = client.ShowWindow("Editor");
  EXPECT_EQ(windows.GetWindowText(wnd), "Editor");
  client.SetTitle(wnd, "Editor*", TitleKind::kNetWmName);
  EXPECT_EQ(windows.GetWindowText(wnd), "Editor*");
  client.DeleteProperty(wnd, "_NET_WM_NAME");
  client.SetTextProperty(wnd, "WM_NAME", "STRING", "Caf\xE9");
  EXPECT_EQ(windows.GetWindowText(wnd), "Caf\u00E9");
  // The window lost _NET_WM_NAME since it was first read: our write must not bring it back.
  windows.SetWindowText(wnd, "Caf\u00E9  - AC 87%");
  EXPECT_EQ(windows.GetWindowText(wnd), "Caf\u00E9  - AC 87%");
  EXPECT_FALSE(client.GetProperty(wnd, "_NET_WM_NAME"));
  // _NET_WM_NAME is back from the other client, so it wins again and the next write lands in it
  // too.
  client.SetTextProperty(wnd, "_NET_WM_NAME", "UTF8_STRING", "Editor \u2713");
  EXPECT_EQ(windows.GetWindowText(wnd), "Editor \u2713");
  windows.SetWindowText(wnd, "Editor \u2713  - AC 87%");
  EXPECT_EQ(windows.GetWindowText(wnd), "Editor \u2713  - AC 87%");
  EXPECT_EQ(client.GetProperty(wnd, "_NET_WM_NAME")->value, "Editor \u2713  - AC 87%");
}

// Focus handling without a window manager, or with one that does not speak EWMH (played here by the
// test client: it reparents a client window into a frame and sets WM_STATE itself).
class X11FocusTest : public ::testing::Test {
 protected:
  // No manager runs, so the test client moves the input focus itself, and that focus is what
  // X11Desktop reports as the foreground.
  PrivateXServer server{WindowManager::kNone};
  XTestClient client{server.Display()};
  X11Desktop windows{server.Display()};
};

TEST_F(X11FocusTest, FocusMovesAreSeenAtTheNextCall) {
  const auto alpha = client.ShowWindow("Alpha");
  const auto beta = client.ShowWindow("Beta");
  // Switching back and forth makes any remembered answer show up as a mismatch on the next call.
  for (const auto wnd : {alpha, beta, alpha, beta}) {
    client.Focus(wnd);
    EXPECT_EQ(windows.GetForegroundWindow(), wnd);
  }
}

TEST_F(X11FocusTest, VisibilityChangesAreSeenAtTheNextCall) {
  const auto wnd = client.CreateWindow("Editor");
  EXPECT_FALSE(windows.IsWindowVisible(wnd));
  client.Map(wnd);
  EXPECT_TRUE(windows.IsWindowVisible(wnd));
  // WM_STATE withdrawn hides a mapped window and iconic shows it again; the second value, the icon
  // window, is none.
  client.SetCardinals(wnd, "WM_STATE", "WM_STATE", {XTestClient::kWithdrawn, 0});
  EXPECT_FALSE(windows.IsWindowVisible(wnd));
  client.SetCardinals(wnd, "WM_STATE", "WM_STATE", {XTestClient::kIconic, 0});
  EXPECT_TRUE(windows.IsWindowVisible(wnd));
  client.DeleteProperty(wnd, "WM_STATE");
  client.Unmap(wnd);
  EXPECT_FALSE(windows.IsWindowVisible(wnd));
}

// A client may create a window under an id it destroyed: nothing read about the old window may be
// answered for the new one.
TEST_F(X11FocusTest, ARecreatedWindowIdReadsAsTheNewWindow) {
  struct Disconnect {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
  };
  // A separate raw xcb connection, disconnected by the unique_ptr at scope end, lets the test
  // create, destroy and recreate one window id.
  const std::unique_ptr<xcb_connection_t, Disconnect> owner(xcb_connect(server.Display().c_str(), nullptr));
  xcb_connection_t* c = owner.get();
  ASSERT_FALSE(xcb_connection_has_error(c));
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const xcb_window_t id = xcb_generate_id(c);
  // Once the GetInputFocus reply arrives, the server has handled every earlier request on this
  // connection, so X11Desktop sees the window; the reply is malloc'd, hence the free.
  const auto sync = [&] { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); };
  const auto create = [&](const std::string& title, bool mapped) {
    // Always uses the same id; the title goes in as an 8-bit STRING WM_NAME of title.size() bytes.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, id, root, 0, 0, 100, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(title.size()), title.data());
    if (mapped) xcb_map_window(c, id);
    sync();
  };
  create("First", true);
  EXPECT_EQ(windows.GetWindowText(id), "First");
  EXPECT_TRUE(windows.IsWindowVisible(id));
  xcb_destroy_window(c, id);
  // The recreated window is unmapped and titled "Second": neither the old title nor the old
  // visibility may be answered for it.
  create("Second", false);
  EXPECT_EQ(windows.GetWindowText(id), "Second");
  EXPECT_FALSE(windows.IsWindowVisible(id));
}

TEST_F(X11FocusTest, FocusNoneOrPointerRootMeansNoForeground) {
  const auto wnd = client.ShowWindow("Editor");
  client.Focus(wnd);
  EXPECT_EQ(windows.GetForegroundWindow(), wnd);
  // PointerRoot and None as the input focus both mean no foreground window.
  client.Focus(XCB_INPUT_FOCUS_POINTER_ROOT);
  EXPECT_EQ(windows.GetForegroundWindow(), kNoWindow);
  client.Focus(XCB_WINDOW_NONE);
  EXPECT_EQ(windows.GetForegroundWindow(), kNoWindow);
}

TEST_F(X11FocusTest, FocusInsideAWindowGivesItsTopLevel) {
  const auto top = client.ShowWindow("Editor");
  // Focus on a mapped child reports the top-level window it sits in, not the child.
  const auto child = client.CreateWindow("", TitleKind::kWmNameOnly, top);
  client.Map(child);
  client.Focus(child);
  EXPECT_EQ(windows.GetForegroundWindow(), top);
}

TEST_F(X11FocusTest, FocusOnAFrameGivesTheClientCarryingWmState) {
  // Frame, inner, app and widget form a chain in which only app carries WM_STATE, as a client
  // window under a non-EWMH manager would.
  const auto frame = client.ShowWindow("", TitleKind::kWmNameOnly);
  const auto inner = client.CreateWindow("", TitleKind::kWmNameOnly, frame);
  const auto app = client.CreateWindow("Editor", TitleKind::kNetWmName, inner);
  const auto widget = client.CreateWindow("", TitleKind::kWmNameOnly, app);
  client.SetCardinals(app, "WM_STATE", "WM_STATE", {XTestClient::kNormal, 0});
  for (const auto wnd : {inner, app, widget}) client.Map(wnd);
  // Focus above app, on the frame, and below it, on widget, both resolve to the window carrying
  // WM_STATE.
  client.Focus(frame);
  EXPECT_EQ(windows.GetForegroundWindow(), app);
  client.Focus(widget);
  EXPECT_EQ(windows.GetForegroundWindow(), app);
  EXPECT_EQ(windows.GetWindowText(app), "Editor");
  // The frame's content changes while the focus stays where it is.
  client.Focus(frame);
  EXPECT_EQ(windows.GetForegroundWindow(), app);
  // Once app loses WM_STATE the frame itself is answered; a new child carrying WM_STATE is then
  // found though never mapped, and destroying it returns the answer to the frame.
  client.DeleteProperty(app, "WM_STATE");
  EXPECT_EQ(windows.GetForegroundWindow(), frame);
  const auto other = client.CreateWindow("Other", TitleKind::kNetWmName, frame);
  client.SetCardinals(other, "WM_STATE", "WM_STATE", {XTestClient::kNormal, 0});
  EXPECT_EQ(windows.GetForegroundWindow(), other);
  client.Destroy(other);
  EXPECT_EQ(windows.GetForegroundWindow(), frame);
}

TEST_F(X11FocusTest, StaleWindowManagerPropertiesAreIgnored) {
  const auto focused = client.ShowWindow("Focused");
  const auto claimed = client.ShowWindow("Claimed");
  const auto later = client.ShowWindow("Later");
  const auto check = client.CreateWindow("", TitleKind::kWmNameOnly);  // does not name itself
  // The root advertises an EWMH manager through a check window that does not yet point at itself,
  // so _NET_ACTIVE_WINDOW is distrusted and the input focus answers.
  client.SetCardinals(client.Root(), "_NET_SUPPORTING_WM_CHECK", "WINDOW", {check});
  client.SetCardinals(client.Root(), "_NET_SUPPORTED", "ATOM", {client.Atom("_NET_ACTIVE_WINDOW")});
  client.SetCardinals(client.Root(), "_NET_ACTIVE_WINDOW", "WINDOW", {claimed});
  client.Focus(focused);
  EXPECT_EQ(windows.GetForegroundWindow(), focused);
  // Once the check window names itself, the properties are believed.
  client.SetCardinals(check, "_NET_SUPPORTING_WM_CHECK", "WINDOW", {check});
  EXPECT_EQ(windows.GetForegroundWindow(), claimed);
  client.SetCardinals(client.Root(), "_NET_ACTIVE_WINDOW", "WINDOW", {later});
  EXPECT_EQ(windows.GetForegroundWindow(), later);
  // A manager that has gone leaves its properties behind.
  client.Destroy(check);
  // With the check window destroyed, the root's properties are stale and the input focus answers
  // again.
  EXPECT_EQ(windows.GetForegroundWindow(), focused);
}

TEST_F(X11FocusTest, WmStateDecidesVisibilityOverMapping) {
  struct Case {
    std::uint32_t state;
    bool mapped;
    bool visible;
  };
  // Each row gets a fresh window: iconic though unmapped is visible, withdrawn though mapped is
  // not.
  for (const Case& c : {Case{XTestClient::kNormal, true, true}, Case{XTestClient::kIconic, false, true},
                        Case{XTestClient::kWithdrawn, true, false}}) {
    const auto wnd = client.CreateWindow("Editor");
    client.SetCardinals(wnd, "WM_STATE", "WM_STATE", {c.state, 0});
    if (c.mapped) client.Map(wnd);
    EXPECT_EQ(windows.IsWindowVisible(wnd), c.visible) << "state " << c.state;
  }
}

TEST(X11ConnectionTest, WithoutADisplayEveryOperationAnswersNothing) {
  // Open is never called and nothing listens at the address: every query answers empty, kNoWindow,
  // kGone or false, and nothing throws, not even CheckConnection.
  X11Desktop windows(kNowhere);
  EXPECT_EQ(windows.GetForegroundWindow(), kNoWindow);
  EXPECT_FALSE(windows.IsWindowVisible(0x200001));
  EXPECT_EQ(windows.GetWindowText(0x200001), "");
  EXPECT_NO_THROW(windows.SetWindowText(0x200001, "x"));
  EXPECT_EQ(windows.SetWindowTextIf(0x200001, "", "x"), TitleWrite::kGone);
  EXPECT_EQ(windows.SetSplicedWindowTextIf(0x200001, "", "", "x", ""), TitleWrite::kGone);
  EXPECT_NO_THROW(windows.RepairTitles());
  EXPECT_FALSE(windows.FollowsEwmhManager());
  EXPECT_FALSE(windows.TakeWindowChanges());
  EXPECT_NO_THROW(windows.ProcessMessages());
  EXPECT_NO_THROW(windows.CheckConnection());
  EXPECT_FALSE(windows.IsOpen());
  EXPECT_EQ(windows.ConnectionFd(), -1);
}

TEST(X11ConnectionTest, OpenFailureNamesTheDisplay) {
  X11Desktop windows(kNowhere);
  try {
    // An explicit Open does throw, with the display name inside the brackets of the message.
    windows.Open();
    FAIL() << "opened " << kNowhere;
  } catch (const PlatformError& e) {
    EXPECT_STREQ(e.what(), "ディスプレイ[:4093]を開けません");
  }
}

TEST(X11ConnectionTest, OpenFailureWithoutDisplaySetSaysSo) {
  // With DISPLAY unset, the default-constructed desktop has an empty display name, which shows as
  // empty brackets in the error.
  unsetenv("DISPLAY");
  X11Desktop windows;
  EXPECT_EQ(windows.GetForegroundWindow(), kNoWindow);
  try {
    windows.Open();
    FAIL() << "opened a display without DISPLAY";
  } catch (const PlatformError& e) {
    EXPECT_STREQ(e.what(), "ディスプレイ[]を開けません");
  }
}

TEST(X11ConnectionTest, OpenUsesDisplayFromTheEnvironment) {
  PrivateXServer server;
  // Sets DISPLAY for the default constructor and removes it at the end so later tests start
  // without it.
  setenv("DISPLAY", server.Display().c_str(), 1);
  X11Desktop windows;
  EXPECT_NO_THROW(windows.Open());
  EXPECT_EQ(windows.DisplayName(), server.Display());
  EXPECT_GE(windows.ConnectionFd(), 0);
  unsetenv("DISPLAY");
}

TEST(X11ConnectionTest, LostServerIsNoticedWhileIdleAndByEveryOperation) {
  PrivateXServer server;
  X11Desktop windows(server.Display());
  // Unlike the unreachable display, an opened connection that dies makes every operation throw
  // PlatformError, and CheckConnection notices it while nothing else runs.
  windows.Open();
  EXPECT_NO_THROW(windows.CheckConnection());
  server.Kill();
  EXPECT_THROW(windows.CheckConnection(), PlatformError);
  EXPECT_THROW(windows.GetForegroundWindow(), PlatformError);
  EXPECT_THROW(windows.IsWindowVisible(0x200001), PlatformError);
  EXPECT_THROW(windows.GetWindowText(0x200001), PlatformError);
  EXPECT_THROW(windows.SetWindowText(0x200001, "x"), PlatformError);
  EXPECT_THROW(windows.SetWindowTextIf(0x200001, "", "x"), PlatformError);
  EXPECT_THROW(windows.RepairTitles(), PlatformError);
  EXPECT_THROW(windows.FollowsEwmhManager(), PlatformError);
  EXPECT_THROW(windows.TakeWindowChanges(), PlatformError);
  EXPECT_THROW(windows.ProcessMessages(), PlatformError);
}

// The first request after the server died goes out on a closed socket: that must end in an error,
// not in SIGPIPE.
TEST(X11ConnectionTest, LostServerFoundByARequestNamesTheDisplay) {
  PrivateXServer server;
  XTestClient client(server.Display());
  const auto wnd = client.ShowWindow("Editor");
  X11Desktop windows(server.Display());
  // Open is never called, yet this first read reaches the server.
  EXPECT_EQ(windows.GetWindowText(wnd), "Editor");
  server.Kill();
  try {
    // A 100000-byte title makes a large request on the dead socket; if that write does not raise,
    // the foreground query must, and either way the message says the connection to the display was
    // lost.
    windows.SetWindowText(wnd, std::string(100000, 'x'));
    windows.GetForegroundWindow();
    FAIL() << "no error after the server died";
  } catch (const PlatformError& e) {
    EXPECT_EQ(std::string(e.what()), "ディスプレイ[" + server.Display() + "]との接続が切れました");
  }
}

}  // namespace
}  // namespace tavrel::platform
