// Titles the backend changes come back exactly (type, format, bytes), keep the window's own type
// while our text is in them, and are repaired by a later copy after a crash.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/x11_desktop.h"
#include "platform/linux/x11_display.h"
#include "platform/linux/x11_text.h"
#include "platform/linux/x11_title_keeper.h"
#include "platform/linux/x11_title_record.h"
#include "platform/linux/xcb_reply.h"
#include "platform/stop_signals.h"
#include "tests/support/private_x_server.h"
#include "tests/support/x_test_client.h"

namespace tavrel::platform {
namespace {

using testing::PrivateXServer;
using testing::XTestClient;
using Property = XTestClient::Property;
using TitleKind = XTestClient::TitleKind;
using WindowManager = PrivateXServer::WindowManager;

const std::string kText = "  - AC 87%";

// A property as a test sets it; nothing means the window does not have it.
struct Raw {
  const char* type;
  int format;
  std::string bytes;
};

std::string Name(WindowManager wm) { return wm == WindowManager::kOpenbox ? "Openbox" : "NoWindowManager"; }

class TitleKeepingTest : public ::testing::TestWithParam<WindowManager> {
 protected:
  xcb_window_t WindowWith(const std::optional<Raw>& net_wm_name, const std::optional<Raw>& wm_name) {
    const auto wnd = client.CreateWindow("", TitleKind::kWmNameOnly);
    client.DeleteProperty(wnd, "WM_NAME");
    if (net_wm_name)
      client.SetProperty(wnd, "_NET_WM_NAME", net_wm_name->type, net_wm_name->format, net_wm_name->bytes);
    if (wm_name) client.SetProperty(wnd, "WM_NAME", wm_name->type, wm_name->format, wm_name->bytes);
    client.Map(wnd);
    return wnd;
  }
  void ExpectHolds(xcb_window_t wnd, const char* property, const std::optional<Raw>& expected) {
    SCOPED_TRACE(property);
    const std::optional<Property> actual = client.GetProperty(wnd, property);
    ASSERT_EQ(actual.has_value(), expected.has_value());
    if (!expected) return;
    EXPECT_EQ(actual->type, expected->type);
    EXPECT_EQ(actual->format, expected->format);
    EXPECT_EQ(actual->value, expected->bytes);
  }
  bool HasRecord(xcb_window_t wnd) { return client.GetProperty(wnd, x11::kTitleRecordAtom).has_value(); }

  PrivateXServer server{GetParam()};
  XTestClient client{server.Display()};
  std::unique_ptr<X11Desktop> windows = std::make_unique<X11Desktop>(server.Display());
};

INSTANTIATE_TEST_SUITE_P(Servers, TitleKeepingTest, ::testing::Values(WindowManager::kNone, WindowManager::kOpenbox),
                         [](const auto& param_info) { return Name(param_info.param); });

struct KeepCase {
  const char* name;
  std::optional<Raw> net_wm_name;
  std::optional<Raw> wm_name;
  std::string read;          // the title as the overlay sees it
  std::string text;          // what is inserted
  const char* spliced_type;  // WM_NAME's type while spliced
};

TEST_P(TitleKeepingTest, RestoreGivesBackTypeFormatAndBytesAndSplicesKeepTheType) {
  const std::string nul_title("abc\0def", 7);
  const std::string words16("\x41\x00\x42\x00", 4);
  const std::string words32("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
  const KeepCase cases[] = {
      {"NulBytes", Raw{"UTF8_STRING", 8, nul_title}, Raw{"UTF8_STRING", 8, nul_title}, "abc", kText, "UTF8_STRING"},
      {"Latin1StringStaysString", std::nullopt, Raw{"STRING", 8, "Caf\xE9"}, "Caf\u00E9", kText, "STRING"},
      {"StringWithTextBeyondLatin1", std::nullopt, Raw{"STRING", 8, "Caf\xE9"}, "Caf\u00E9", "  \u2713 87%",
       "COMPOUND_TEXT"},
      {"Latin2CompoundText", std::nullopt, Raw{"COMPOUND_TEXT", 8, "\x1B-B\xA3\xF3\x64\xBC"}, "\u0141\u00F3d\u017A",
       kText, "COMPOUND_TEXT"},
      {"CyrillicCompoundText", std::nullopt, Raw{"COMPOUND_TEXT", 8, "\x1B-L\xBF\xE0\xD8\xD2\xD5\xE2"},
       "\u041F\u0440\u0438\u0432\u0435\u0442", kText, "COMPOUND_TEXT"},
      {"Utf8WmNameStaysUtf8", std::nullopt, Raw{"UTF8_STRING", 8, "\u30A8\u30C7"}, "\u30A8\u30C7", kText,
       "UTF8_STRING"},
      {"StringBesideNetWmName", Raw{"UTF8_STRING", 8, "Editor \u2713"}, Raw{"STRING", 8, "Editor"}, "Editor \u2713",
       kText, "COMPOUND_TEXT"},
      {"SixteenBitWmName", Raw{"UTF8_STRING", 8, "Editor"}, Raw{"CARDINAL", 16, words16}, "Editor", kText,
       "UTF8_STRING"},
      {"ThirtyTwoBitNetWmName", Raw{"CARDINAL", 32, words32}, Raw{"STRING", 8, "Editor"}, "", kText, "STRING"},
      {"MissingWmNameIsDeletedAgain", Raw{"UTF8_STRING", 8, "Editor"}, std::nullopt, "Editor", kText, "UTF8_STRING"},
      // Texts the legacy conversions do not carry exactly are written as UTF-8 while they stay.
      {"StringWithEnDash", std::nullopt, Raw{"STRING", 8, "xm"}, "xm", "  \u2013 87%", "UTF8_STRING"},
      {"StringWithEmDash", std::nullopt, Raw{"STRING", 8, "Caf\xE9"}, "Caf\u00E9", "  \u2014 87%", "UTF8_STRING"},
      {"StringWithBullet", std::nullopt, Raw{"STRING", 8, "xm"}, "xm", "  \u2022 87%", "UTF8_STRING"},
      {"CompoundTextWithBullet", std::nullopt, Raw{"COMPOUND_TEXT", 8, "\x1B-B\xA3\xF3\x64\xBC"}, "\u0141\u00F3d\u017A",
       "  \u2022 87%", "UTF8_STRING"},
  };
  for (const KeepCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto wnd = WindowWith(c.net_wm_name, c.wm_name);
    ASSERT_EQ(windows->GetWindowText(wnd), c.read);

    const std::string spliced = c.read + c.text;
    windows->SetSplicedWindowText(wnd, c.read, c.text, {});
    EXPECT_EQ(windows->GetWindowText(wnd), spliced);
    const std::optional<Property> wm_name = client.GetProperty(wnd, "WM_NAME");
    ASSERT_TRUE(wm_name);
    EXPECT_EQ(wm_name->type, c.spliced_type);
    if (c.net_wm_name) {
      ExpectHolds(wnd, "_NET_WM_NAME", Raw{"UTF8_STRING", 8, spliced});
    } else {
      EXPECT_FALSE(client.GetProperty(wnd, "_NET_WM_NAME"));
    }
    EXPECT_TRUE(HasRecord(wnd));

    windows->SetWindowText(wnd, c.read);
    ExpectHolds(wnd, "_NET_WM_NAME", c.net_wm_name);
    ExpectHolds(wnd, "WM_NAME", c.wm_name);
    EXPECT_FALSE(HasRecord(wnd));
    EXPECT_EQ(windows->GetWindowText(wnd), c.read);
  }
}

// The window changes one of its properties while our text is in it: that one is its own now, the
// other still comes back as it was before the splice.
TEST_P(TitleKeepingTest, APropertyTheWindowChangesWhileSplicedIsItsOwnAfterwards) {
  const auto wnd = WindowWith(Raw{"UTF8_STRING", 8, "Editor"}, Raw{"STRING", 8, "Editor (legacy)"});
  windows->SetSplicedWindowText(wnd, "Editor", kText, {});
  client.SetProperty(wnd, "_NET_WM_NAME", "UTF8_STRING", 8, "Editor*");
  ASSERT_EQ(windows->GetWindowText(wnd), "Editor*");
  windows->SetSplicedWindowText(wnd, "Editor*", kText, {});
  EXPECT_EQ(client.GetProperty(wnd, "WM_NAME")->type, "STRING");
  windows->SetWindowText(wnd, "Editor*");
  ExpectHolds(wnd, "_NET_WM_NAME", Raw{"UTF8_STRING", 8, "Editor*"});
  ExpectHolds(wnd, "WM_NAME", Raw{"STRING", 8, "Editor (legacy)"});
}

// A title past the limit is read only as far as it takes to tell, unless it is the one this copy wrote,
// which may pass the limit by our text.
TEST_P(TitleKeepingTest, TitlesPastTheLimitAreReadOnlyAsFarAsNeededUnlessWeWroteThem) {
  struct Case {
    const char* name;
    std::size_t bytes;
    std::size_t read;
  };
  const Case cases[] = {{"AtTheLimit", kMaxTitleBytes, kMaxTitleBytes},
                        {"OneOver", kMaxTitleBytes + 1, kMaxTitleBytes + 1},
                        {"FourMiB", std::size_t{4} << 20, kMaxTitleBytes + 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string title(c.bytes, 'a');
    title[0] = 'T';
    const auto wnd = WindowWith(std::nullopt, Raw{"UTF8_STRING", 8, title});
    EXPECT_EQ(windows->GetWindowText(wnd), title.substr(0, c.read));
  }

  const std::string own(kMaxTitleBytes, 'o');
  const auto ours = WindowWith(Raw{"UTF8_STRING", 8, own}, Raw{"UTF8_STRING", 8, own});
  windows->SetSplicedWindowText(ours, own, kText, {});
  EXPECT_EQ(windows->GetWindowText(ours), own + kText);
  client.SetProperty(ours, "_NET_WM_NAME", "UTF8_STRING", 8, std::string(std::size_t{1} << 20, 'z'));
  EXPECT_EQ(windows->GetWindowText(ours), std::string(kMaxTitleBytes + 1, 'z'));
}

// A write computed from a caption the window has replaced since (it retitled itself after the read)
// writes nothing, neither title nor record; one computed from the caption the window shows is made.
TEST_P(TitleKeepingTest, WritesOnlyWhileTheWindowShowsTheCaptionTheyWereComputedFrom) {
  struct Step {
    const char* name;
    bool spliced_first;    // our text is in the title before the step
    std::string retitle;   // what the window sets after the overlay's read ("" for nothing)
    std::string expected;  // the caption the write was computed from
    TitleWrite result;
    Raw after;    // WM_NAME afterwards
    bool record;  // whether the window carries a record afterwards (the earlier splice's, when refused)
  };
  const Step steps[] = {
      {"SpliceOverAnOwnRetitle", false, "B", "A", TitleWrite::kChanged, {"STRING", 8, "B"}, false},
      {"SpliceOverAnUnchangedTitle", false, "", "A", TitleWrite::kWritten, {"STRING", 8, "A" + kText}, true},
      {"NewTextOverAnOwnRetitle", true, "B", "A" + kText, TitleWrite::kChanged, {"STRING", 8, "B"}, true},
      // Nothing of ours is left to take out: the restore is done, and the record goes.
      {"RestoreOverAnOwnRetitle", true, "B", "A" + kText, TitleWrite::kWritten, {"STRING", 8, "B"}, false},
      {"RestoreOverTheTitleWritten", true, "", "A" + kText, TitleWrite::kWritten, {"STRING", 8, "A"}, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const auto wnd = WindowWith(std::nullopt, Raw{"STRING", 8, "A"});
    ASSERT_EQ(windows->GetWindowText(wnd), "A");
    if (step.spliced_first) {
      ASSERT_EQ(windows->SetSplicedWindowTextIf(wnd, "A", "A", kText, {}), TitleWrite::kWritten);
      ASSERT_EQ(windows->GetWindowText(wnd), "A" + kText);
    }
    if (!step.retitle.empty()) client.SetTextProperty(wnd, "WM_NAME", "STRING", step.retitle);
    const bool restore = std::string_view(step.name).starts_with("Restore");
    const TitleWrite result = restore ? windows->SetWindowTextIf(wnd, step.expected, "A")
                                      : windows->SetSplicedWindowTextIf(wnd, step.expected, "A", kText, {});
    EXPECT_EQ(result, step.result);
    ExpectHolds(wnd, "WM_NAME", step.after);
    EXPECT_EQ(HasRecord(wnd), step.record);
    client.Destroy(wnd);
    EXPECT_EQ(windows->SetSplicedWindowTextIf(wnd, step.after.bytes, "A", kText, {}), TitleWrite::kGone);
  }
}

// Programs set WM_NAME and _NET_WM_NAME in separate requests (xterm WM_NAME first): a write computed
// from the title read before the window changed either property writes neither, nor a record.
TEST_P(TitleKeepingTest, AWriteComparesBothPropertiesWithThoseItWasComputedFrom) {
  struct Case {
    const char* name;
    bool spliced_first;    // our text is in the title before the window changes it
    const char* property;  // what the window changes after the read
    Raw change;
  };
  const Case cases[] = {
      {"WmNameRetitledBeforeNetWmName", false, "WM_NAME", {"STRING", 8, "rdB025"}},
      {"WmNameSameTextOtherType", false, "WM_NAME", {"UTF8_STRING", 8, "rdA025"}},
      {"WmNameRetitledOverOurText", true, "WM_NAME", {"STRING", 8, "rdB025"}},
      {"NetWmNameRetitled", false, "_NET_WM_NAME", {"UTF8_STRING", 8, "rdB025"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto wnd = WindowWith(Raw{"UTF8_STRING", 8, "rdA025"}, Raw{"STRING", 8, "rdA025"});
    ASSERT_EQ(windows->GetWindowText(wnd), "rdA025");
    if (c.spliced_first) {
      ASSERT_EQ(windows->SetSplicedWindowTextIf(wnd, "rdA025", "rdA025", kText, {}), TitleWrite::kWritten);
    }
    const std::string caption = windows->GetWindowText(wnd);
    const std::string other = std::string(c.property) == "WM_NAME" ? "_NET_WM_NAME" : "WM_NAME";
    const std::optional<Property> other_before = client.GetProperty(wnd, other);
    ASSERT_TRUE(other_before);
    client.SetProperty(wnd, c.property, c.change.type, c.change.format, c.change.bytes);

    EXPECT_EQ(windows->SetSplicedWindowTextIf(wnd, caption, "rdA025", "  - DC 45%", {}), TitleWrite::kChanged);
    ExpectHolds(wnd, c.property, c.change);
    ExpectHolds(wnd, other.c_str(), Raw{other_before->type.c_str(), other_before->format, other_before->value});
    EXPECT_EQ(HasRecord(wnd), c.spliced_first);
  }
}

// A spliced title is written only once its record is: when the record cannot be written (here a
// record property the server does not know), the title stays exactly as it was.
TEST_P(TitleKeepingTest, NoSpliceWithoutItsRecord) {
  const std::unique_ptr<x11::SharedDisplay> display = x11::SharedDisplay::Open(server.Display());
  ASSERT_TRUE(display);
  const x11::TextCodec codec(display->Xlib());
  const x11::TitleAtoms atoms{client.Atom("_NET_WM_NAME"), client.Atom("UTF8_STRING"), client.Atom("COMPOUND_TEXT")};
  constexpr xcb_atom_t kUnknownAtom = 0x1FFFFFFF;
  x11::TitleKeeper keeper(display->Xcb(), codec, atoms, kUnknownAtom);
  const auto wnd = WindowWith(Raw{"UTF8_STRING", 8, "Editor"}, Raw{"STRING", 8, "Editor"});
  EXPECT_EQ(keeper.Write(wnd, "Editor", "Editor" + kText, kText), TitleWrite::kGone);
  ExpectHolds(wnd, "_NET_WM_NAME", Raw{"UTF8_STRING", 8, "Editor"});
  ExpectHolds(wnd, "WM_NAME", Raw{"STRING", 8, "Editor"});
  EXPECT_FALSE(xcb_connection_has_error(display->Xcb()));
  // The same keeper with a record it can write splices.
  x11::TitleKeeper working(display->Xcb(), codec, atoms, client.Atom(x11::kTitleRecordAtom));
  EXPECT_EQ(working.Write(wnd, "Editor", "Editor" + kText, kText), TitleWrite::kWritten);
  ExpectHolds(wnd, "WM_NAME", Raw{"STRING", 8, "Editor" + kText});
  EXPECT_TRUE(HasRecord(wnd));
}

// A copy that ended without restoring (its connection just closed, as at a crash), then a new copy.
TEST_P(TitleKeepingTest, ANewCopyRepairsTitlesStillHoldingTheTextOfACrashedOne) {
  const auto untouched = WindowWith(Raw{"UTF8_STRING", 8, "Editor"}, Raw{"STRING", 8, "Caf\xE9"});
  const auto retitled = WindowWith(std::nullopt, Raw{"STRING", 8, "Mail"});
  const auto cyrillic = WindowWith(std::nullopt, Raw{"COMPOUND_TEXT", 8, "\x1B-L\xBF\xE0\xD8"});
  windows->SetSplicedWindowText(untouched, "Editor", kText, {});
  windows->SetSplicedWindowText(retitled, "Mail", kText, {});
  windows->SetSplicedWindowText(cyrillic, "\u041F\u0440\u0438", kText, {});
  windows.reset();
  client.SetProperty(retitled, "WM_NAME", "STRING", 8, "Mail (2)");

  X11Desktop next(server.Display());
  next.RepairTitles();
  ExpectHolds(untouched, "_NET_WM_NAME", Raw{"UTF8_STRING", 8, "Editor"});
  ExpectHolds(untouched, "WM_NAME", Raw{"STRING", 8, "Caf\xE9"});
  ExpectHolds(retitled, "WM_NAME", Raw{"STRING", 8, "Mail (2)"});
  ExpectHolds(cyrillic, "WM_NAME", Raw{"COMPOUND_TEXT", 8, "\x1B-L\xBF\xE0\xD8"});
  for (const auto wnd : {untouched, retitled, cyrillic}) EXPECT_FALSE(HasRecord(wnd));
}

struct RepairCase {
  const char* name;
  std::optional<Raw> net_wm_name;
  std::optional<Raw> wm_name;
  std::string read;
  // What the window sets after the crash; no property means it changes nothing.
  const char* changed = nullptr;
  Raw change{};
};

// Each title property still exactly (type, format, bytes) as the crashed copy wrote it gets the window's
// own value back, whatever the window did with the other; one the window rewrote since, even to the same
// text or past the read bound, is its own and stays. A copy cut off between its two title writes leaves
// the second as the window's own: only the first comes back.
TEST_P(TitleKeepingTest, RepairGivesBackEachPropertyStillExactlyAsWritten) {
  const std::string spliced_latin1 = "Mail" + kText;
  const std::string huge(std::size_t{2} << 20, 'w');
  const RepairCase cases[] = {
      {"AsWritten", Raw{"UTF8_STRING", 8, "Editor"}, Raw{"STRING", 8, "Caf\xE9"}, "Editor"},
      {"AsWrittenWmNameOnly", std::nullopt, Raw{"COMPOUND_TEXT", 8, "\x1B-L\xBF\xE0\xD8"}, "\u041F\u0440\u0438"},
      {"WmNameRewrittenBesideNetWmName", Raw{"UTF8_STRING", 8, "Editor"}, Raw{"STRING", 8, "Editor"}, "Editor",
       "WM_NAME", Raw{"STRING", 8, "Editor (2)"}},
      {"WmNameGrownPastTheReadBound", Raw{"UTF8_STRING", 8, "Editor"}, Raw{"STRING", 8, "Editor"}, "Editor", "WM_NAME",
       Raw{"STRING", 8, huge}},
      {"CutOffBeforeWmName", Raw{"UTF8_STRING", 8, "Editor"}, Raw{"STRING", 8, "Editor"}, "Editor", "WM_NAME",
       Raw{"STRING", 8, "Editor"}},
      {"NetWmNameRewrittenBesideWmName", Raw{"UTF8_STRING", 8, "Editor"}, Raw{"STRING", 8, "Editor"}, "Editor",
       "_NET_WM_NAME", Raw{"UTF8_STRING", 8, "Editor $ "}},
      {"SameTextOtherType", std::nullopt, Raw{"STRING", 8, "Mail"}, "Mail", "WM_NAME",
       Raw{"UTF8_STRING", 8, spliced_latin1}},
      {"SameTextOtherBytes", std::nullopt, Raw{"UTF8_STRING", 8, "Mail"}, "Mail", "WM_NAME",
       Raw{"UTF8_STRING", 8, spliced_latin1 + std::string("\0old", 4)}},
      {"NetWmNameSameTextOtherBytes", Raw{"UTF8_STRING", 8, "Editor"}, Raw{"STRING", 8, "Editor"}, "Editor",
       "_NET_WM_NAME", Raw{"UTF8_STRING", 8, "Editor" + kText + std::string("\0old", 4)}},
  };
  std::vector<xcb_window_t> made;
  for (const RepairCase& c : cases) {
    const auto wnd = WindowWith(c.net_wm_name, c.wm_name);
    ASSERT_EQ(windows->GetWindowText(wnd), c.read) << c.name;
    windows->SetSplicedWindowText(wnd, c.read, kText, {});
    ASSERT_TRUE(HasRecord(wnd)) << c.name;
    made.push_back(wnd);
  }
  windows.reset();
  for (std::size_t i = 0; i < std::size(cases); ++i)
    if (cases[i].changed)
      client.SetProperty(made[i], cases[i].changed, cases[i].change.type, cases[i].change.format,
                         cases[i].change.bytes);

  X11Desktop next(server.Display());
  next.RepairTitles();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const RepairCase& c = cases[i];
    SCOPED_TRACE(c.name);
    const xcb_window_t wnd = made[i];
    EXPECT_FALSE(HasRecord(wnd));
    const bool net_changed = c.changed && std::string(c.changed) == "_NET_WM_NAME";
    const bool legacy_changed = c.changed && std::string(c.changed) == "WM_NAME";
    ExpectHolds(wnd, "_NET_WM_NAME", net_changed ? std::optional<Raw>(c.change) : c.net_wm_name);
    ExpectHolds(wnd, "WM_NAME", legacy_changed ? std::optional<Raw>(c.change) : c.wm_name);
  }
}

// The window retitles itself right between the repair's read and its write (a shell prompt after the
// crash): the repair of that window is one step under a server grab, so the title set is the one that
// stays, and the property the window did not touch still gets its own value back.
TEST_P(TitleKeepingTest, ARepairKeepsATitleTheWindowSetsBetweenItsReadAndItsWrite) {
  struct Case {
    const char* name;
    const char* property;
    const char* type;
  };
  const Case cases[] = {{"NetWmName", "_NET_WM_NAME", "UTF8_STRING"}, {"WmName", "WM_NAME", "STRING"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    windows = std::make_unique<X11Desktop>(server.Display());
    const auto wnd = WindowWith(Raw{"UTF8_STRING", 8, "~/src"}, Raw{"STRING", 8, "~/src"});
    ASSERT_EQ(windows->GetWindowText(wnd), "~/src");
    windows->SetSplicedWindowText(wnd, "~/src", kText, {});
    windows.reset();

    const std::unique_ptr<x11::SharedDisplay> display = x11::SharedDisplay::Open(server.Display());
    ASSERT_TRUE(display);
    const x11::TextCodec codec(display->Xlib());
    const x11::TitleAtoms atoms{client.Atom("_NET_WM_NAME"), client.Atom("UTF8_STRING"), client.Atom("COMPOUND_TEXT")};
    x11::TitleKeeper keeper(display->Xcb(), codec, atoms, client.Atom(x11::kTitleRecordAtom));
    // The window's own connection. Its request cannot wait for an answer: while the repair holds the
    // server, it is only queued; without the grab it would be carried out before the repair's write.
    xcb_connection_t* window_side = xcb_connect(server.Display().c_str(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(window_side));
    const std::string prompt = "~/src $ make";
    const xcb_atom_t property = client.Atom(c.property);
    const xcb_atom_t type = client.Atom(c.type);
    int steps = 0;
    keeper.SetStepHook([&](xcb_window_t at) {
      if (at != wnd) return;
      ++steps;
      xcb_change_property(window_side, XCB_PROP_MODE_REPLACE, wnd, property, type, 8,
                          static_cast<std::uint32_t>(prompt.size()), prompt.data());
      xcb_flush(window_side);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    });
    keeper.RepairAll(client.Root());
    // The window's request carried out before it closes (requests still queued at a close are lost).
    static_cast<void>(x11::Fetch(xcb_get_input_focus_reply, window_side, xcb_get_input_focus(window_side)));
    xcb_disconnect(window_side);
    EXPECT_EQ(steps, 1);
    EXPECT_FALSE(HasRecord(wnd));
    const bool net = std::string(c.property) == "_NET_WM_NAME";
    ExpectHolds(wnd, "_NET_WM_NAME", Raw{"UTF8_STRING", 8, net ? prompt : "~/src"});
    ExpectHolds(wnd, "WM_NAME", Raw{"STRING", 8, net ? "~/src" : prompt});
  }
}

// Records that are not wholly ours are removed and never used as a title.
TEST_P(TitleKeepingTest, MalformedForeignOrHugeRecordsAreRemovedUntrusted) {
  // Were it trusted, it would fit the windows' titles exactly and put "Trusted?" in them.
  const x11::TitleRecord lie{{{}, {XCB_ATOM_STRING, 8, "Trusted?"}},
                             kText,
                             "Editor" + kText,
                             {{}, {client.Atom("UTF8_STRING"), 8, "Editor" + kText}}};
  const std::string good = x11::EncodeTitleRecord(lie);
  // The same record in the earlier layout, which did not name the properties as written.
  std::string earlier = x11::EncodeTitleRecord({lie.own, lie.inserted, lie.written, {}});
  earlier.resize(earlier.size() - 2 * (4 + 1 + 4));
  earlier[13] = '1';
  struct BadRecord {
    const char* name;
    const char* type;
    int format;
    std::string bytes;
  };
  const BadRecord bad[] = {
      {"ForeignType", "STRING", 8, good},
      {"ForeignFormat", x11::kTitleRecordAtom, 32, good.substr(0, good.size() / 4 * 4)},
      {"Malformed", x11::kTitleRecordAtom, 8, good.substr(0, good.size() - 1)},
      {"Garbage", x11::kTitleRecordAtom, 8, "not a record"},
      {"EarlierLayout", x11::kTitleRecordAtom, 8, earlier},
      {"Huge", x11::kTitleRecordAtom, 8, good + std::string(x11::kMaxTitleRecordBytes, 'x')},
  };
  std::vector<xcb_window_t> created;
  for (const BadRecord& b : bad) {
    const auto wnd = WindowWith(std::nullopt, Raw{"UTF8_STRING", 8, "Editor" + kText});
    client.SetProperty(wnd, x11::kTitleRecordAtom, b.type, b.format, b.bytes);
    created.push_back(wnd);
  }
  windows->RepairTitles();
  for (std::size_t i = 0; i < created.size(); ++i) {
    SCOPED_TRACE(bad[i].name);
    EXPECT_FALSE(HasRecord(created[i]));
    ExpectHolds(created[i], "WM_NAME", Raw{"UTF8_STRING", 8, "Editor" + kText});
  }
}

// Windows going away while titles are written or records repaired: no error reaches the caller.
TEST_P(TitleKeepingTest, WindowsVanishingDuringWritesAndRepairAreHarmless) {
  const auto gone = WindowWith(std::nullopt, Raw{"STRING", 8, "Gone"});
  windows->SetSplicedWindowText(gone, "Gone", kText, {});
  client.Destroy(gone);
  EXPECT_NO_THROW(windows->SetSplicedWindowText(gone, "Gone", kText, {}));
  EXPECT_NO_THROW(windows->SetWindowText(gone, "Gone"));

  std::vector<xcb_window_t> doomed;
  for (int i = 0; i < 200; ++i) {
    const auto wnd = client.CreateWindow("Doomed", TitleKind::kWmNameOnly);
    windows->SetSplicedWindowText(wnd, "Doomed", kText, {});
    doomed.push_back(wnd);
  }
  const auto survivor = WindowWith(std::nullopt, Raw{"STRING", 8, "Survivor"});
  windows->SetSplicedWindowText(survivor, "Survivor", kText, {});
  windows.reset();
  X11Desktop next(server.Display());
  std::thread destroyer([&] {
    XTestClient other(server.Display());
    for (const auto wnd : doomed) other.Destroy(wnd);
  });
  EXPECT_NO_THROW(next.RepairTitles());
  destroyer.join();
  EXPECT_NO_THROW(next.RepairTitles());
  ExpectHolds(survivor, "WM_NAME", Raw{"STRING", 8, "Survivor"});
  EXPECT_FALSE(HasRecord(survivor));
  EXPECT_EQ(next.GetWindowText(survivor), "Survivor");
}

// A stop asked for while a copy repairs a crowded display ends the repair soon; the next copy finds
// what is left and finishes it.
TEST(TitleRepairStopTest, AStopEndsTheRepairOfManyWindowsEarly) {
  PrivateXServer server(WindowManager::kNone);
  XTestClient client(server.Display());
  const std::string written = "Window" + kText;
  const x11::TitleRecord record{
      {{}, {XCB_ATOM_STRING, 8, "Window"}}, kText, written, {{}, {XCB_ATOM_STRING, 8, written}}};
  const std::vector<xcb_window_t> crowd =
      client.CreateWindows(20000, {{"WM_NAME", "STRING", 8, written},
                                   {x11::kTitleRecordAtom, x11::kTitleRecordAtom, 8, x11::EncodeTitleRecord(record)}});
  const auto holds_record = [&](xcb_window_t wnd) {
    return client.GetProperty(wnd, x11::kTitleRecordAtom).has_value();
  };
  ASSERT_TRUE(holds_record(crowd.front()));

  using Clock = std::chrono::steady_clock;
  std::atomic<bool> stop{false};
  std::atomic<Clock::time_point> stopped_at{};
  SetPolledStopRequest([&] { return stop.load(); });
  // The stop comes once the repair has begun: the first window in the tree has its title back.
  std::thread stopper([&] {
    XTestClient watcher(server.Display());
    testing::WaitUntil([&] { return !watcher.GetProperty(crowd.front(), x11::kTitleRecordAtom); },
                       std::chrono::milliseconds(120000));
    stopped_at = Clock::now();
    stop = true;
  });
  X11Desktop stopped(server.Display());
  stopped.RepairTitles();
  const Clock::time_point returned = Clock::now();
  stopper.join();
  SetPolledStopRequest({});

  ASSERT_TRUE(stop.load());
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(returned - stopped_at.load());
  std::cout << "repair ended " << took.count() << " ms after the stop\n";
  EXPECT_LT(took, std::chrono::seconds(1));
  EXPECT_EQ(client.GetProperty(crowd.front(), "WM_NAME")->value, "Window");
  EXPECT_TRUE(holds_record(crowd.back()));
  EXPECT_EQ(client.GetProperty(crowd.back(), "WM_NAME")->value, written);
  // Each window was repaired whole or not at all: its own title without a record, or the text with it.
  for (std::size_t i = 0; i < crowd.size(); i += 97) {
    const bool carries = holds_record(crowd[i]);
    EXPECT_EQ(client.GetProperty(crowd[i], "WM_NAME")->value, carries ? written : "Window") << i;
  }

  X11Desktop next(server.Display());
  next.RepairTitles();
  EXPECT_FALSE(holds_record(crowd.back()));
  EXPECT_EQ(client.GetProperty(crowd.back(), "WM_NAME")->value, "Window");
}

}  // namespace
}  // namespace tavrel::platform
