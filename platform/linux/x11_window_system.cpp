#include "platform/linux/x11_window_system.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <optional>
#include <utility>

#include "messages/messages.h"
#include "platform/errors.h"
#include "platform/linux/sigpipe_guard.h"
#include "platform/linux/x11_display.h"
#include "platform/linux/x11_property_cache.h"
#include "platform/linux/x11_text.h"
#include "platform/linux/x11_title_keeper.h"
#include "platform/linux/x11_title_properties.h"
#include "platform/linux/x11_title_record.h"
#include "platform/linux/xcb_reply.h"

namespace tavrel::platform {
namespace {

using x11::Fetch;
using x11::XcbReply;
using PropertyReply = XcbReply<xcb_get_property_reply_t>;

// Windows looked at when searching a frame for its client.
constexpr int kMaxFrameSearch = 1024;
// Ancestors walked from the focus up to the top level.
constexpr int kMaxDepth = 256;

// Selected on every window whose facts are kept: property changes, and its own and its children's
// creation, mapping, reparenting and destruction. One mask for all, since selecting replaces it.
constexpr std::uint32_t kWatchMask =
    XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;

constexpr std::uint32_t kNormalState = 1;
constexpr std::uint32_t kIconicState = 3;

struct Atoms {
  xcb_atom_t net_supporting_wm_check = XCB_ATOM_NONE;
  xcb_atom_t net_supported = XCB_ATOM_NONE;
  xcb_atom_t net_active_window = XCB_ATOM_NONE;
  xcb_atom_t net_wm_name = XCB_ATOM_NONE;
  xcb_atom_t utf8_string = XCB_ATOM_NONE;
  xcb_atom_t compound_text = XCB_ATOM_NONE;
  xcb_atom_t wm_state = XCB_ATOM_NONE;
  xcb_atom_t title_record = XCB_ATOM_NONE;
};

PlatformError OpenFailedMessage(const std::string& display) { return {MessageId::DisplayOpen, {display}}; }
PlatformError LostMessage(const std::string& display) { return {MessageId::DisplayLost, {display}}; }

// The X id of a handle, or XCB_WINDOW_NONE for none or a value no X window can have.
xcb_window_t ToXid(WindowHandle wnd) {
  if (wnd > std::numeric_limits<xcb_window_t>::max()) return XCB_WINDOW_NONE;
  return static_cast<xcb_window_t>(wnd);
}

// The length of a property's value, as a read limit.
std::uint32_t ByteCount(const x11::PropertyValue& value) {
  return static_cast<std::uint32_t>(std::min<std::size_t>(value.bytes.size(), x11::kMaxTitlePropertyBytes));
}

// The first 32-bit item of a property, or 0.
std::uint32_t FirstCardinal(const PropertyReply& reply, xcb_atom_t type) {
  if (!reply || reply->type != type || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) return 0;
  std::uint32_t value = 0;
  std::memcpy(&value, xcb_get_property_value(reply.get()), sizeof value);
  return value;
}

}  // namespace

class X11WindowSystem::Connection {
 public:
  static std::unique_ptr<Connection> Connect(const std::string& display_name) {
    std::unique_ptr<x11::SharedDisplay> display = x11::SharedDisplay::Open(display_name);
    if (!display) throw PlatformError(OpenFailedMessage(display_name));
    const int screen_number = display->DefaultScreenNumber();
    auto connection = std::make_unique<Connection>(std::move(display), display_name);
    xcb_connection_t* c = connection->c_;
    if (xcb_connection_has_error(c)) throw PlatformError(OpenFailedMessage(display_name));
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen_number && it.rem > 0; ++i) xcb_screen_next(&it);
    if (it.rem == 0) throw PlatformError(OpenFailedMessage(display_name));
    connection->root_ = it.data->root;
    if (!connection->InternAtoms()) throw PlatformError(OpenFailedMessage(display_name));
    const Atoms& atoms = connection->atoms_;
    connection->cache_.emplace(connection->root_,
                               x11::PropertyCache::Atoms{atoms.net_supporting_wm_check, atoms.net_supported,
                                                         atoms.net_active_window, atoms.net_wm_name, atoms.wm_state});
    connection->codec_.emplace(connection->display_link_->Xlib());
    connection->keeper_.emplace(c, *connection->codec_, connection->TitleAtoms(), atoms.title_record);
    // The root's properties name the window manager and the active window.
    const std::uint32_t root_mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, connection->root_, XCB_CW_EVENT_MASK, &root_mask);
    return connection;
  }

  Connection(std::unique_ptr<x11::SharedDisplay> display_link, std::string display)
      : display_link_(std::move(display_link)), c_(display_link_->Xcb()), display_(std::move(display)) {}
  ~Connection() {
    SigpipeGuard guard;
    keeper_.reset();
    codec_.reset();
    display_link_.reset();
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void ThrowIfLost() const {
    if (xcb_connection_has_error(c_)) throw PlatformError(LostMessage(display_));
  }

  int Fd() const { return xcb_get_file_descriptor(c_); }

  // Takes in the events the server has sent so far: the kept facts they touch are forgotten. Errors
  // of requests nobody waits for (selecting events on a window that has gone) end here too.
  void DrainEvents() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
      const x11::XcbReply<xcb_generic_event_t> owned(event);
      if (cache_->Apply(*event)) changed_ = true;
      if ((event->response_type & 0x7F) == XCB_DESTROY_NOTIFY)
        keeper_->Forget(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
    }
  }

  // Whether an event taken in since the last call may change what the overlay sees.
  bool TakeChanges() { return std::exchange(changed_, false); }

  bool EwmhRuns() {
    if (!cache_->EwmhManagerRuns()) {
      SigpipeGuard guard;
      ReadWindowManager();
    }
    return *cache_->EwmhManagerRuns();
  }

  // Each operation takes a SigpipeGuard once it is about to send requests; an answer from the cache
  // needs none.
  WindowHandle Foreground() {
    if (cache_->EwmhManagerRuns() == true && cache_->ActiveWindow()) return *cache_->ActiveWindow();
    SigpipeGuard guard;
    if (!cache_->EwmhManagerRuns()) ReadWindowManager();
    if (*cache_->EwmhManagerRuns()) {
      if (!cache_->ActiveWindow()) ReadActiveWindow();
      return *cache_->ActiveWindow();
    }
    // Without such a window manager the focus moves without any property change, so it is asked
    // for; once the reply is in, so is every event sent before it.
    const auto focus = Fetch(xcb_get_input_focus_reply, c_, xcb_get_input_focus(c_));
    if (!focus) return kNoWindow;
    DrainEvents();
    if (const auto known = cache_->FocusClient(focus->focus)) return *known;
    const WindowHandle client = ClientOfFocus(focus->focus);
    // A walk that found nothing may have met a window going away: not kept.
    if (client != kNoWindow) cache_->SetFocusClient(focus->focus, static_cast<xcb_window_t>(client));
    return client;
  }

  bool Visible(xcb_window_t wnd) {
    if (wnd == XCB_WINDOW_NONE) return false;
    if (const auto known = cache_->Visible(wnd)) return *known;
    SigpipeGuard guard;
    WatchOnce(wnd);
    const auto attributes_cookie = xcb_get_window_attributes(c_, wnd);
    const auto state_cookie = GetProperty(wnd, atoms_.wm_state, atoms_.wm_state, 2);
    const auto attributes = Fetch(xcb_get_window_attributes_reply, c_, attributes_cookie);
    const PropertyReply state = Fetch(xcb_get_property_reply, c_, state_cookie);
    if (!attributes) return false;  // gone, and not kept: the id may come back
    bool visible = false;
    if (state && state->type == atoms_.wm_state) {
      // Withdrawn (or a malformed state) is not visible; an iconified window still counts.
      const std::uint32_t value = FirstCardinal(state, atoms_.wm_state);
      visible = value == kNormalState || value == kIconicState;
    } else {
      // No window manager has taken the window on: it shows when it is mapped.
      visible = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    }
    cache_->SetVisible(wnd, visible);
    return visible;
  }

  std::string Title(xcb_window_t wnd) {
    if (wnd == XCB_WINDOW_NONE) return {};
    if (const x11::PropertyCache::Title* known = cache_->FindTitle(wnd)) return known->text;
    SigpipeGuard guard;
    WatchOnce(wnd);
    // A title longer than the limit is read only as far as needed to tell, unless it is the length we
    // wrote: ours may pass the limit by our text.
    constexpr auto kLimit = static_cast<std::uint32_t>(kMaxTitleBytes);
    x11::TitleLimits limits{kLimit, kLimit};
    if (const x11::TitleProperties* written = keeper_->Written(wnd)) {
      limits.net_wm_name = std::max(limits.net_wm_name, ByteCount(written->net_wm_name));
      limits.wm_name = std::max(limits.wm_name, ByteCount(written->wm_name));
    }
    const std::optional<x11::TitleRead> read = x11::ReadTitleProperties(c_, wnd, TitleAtoms(), limits);
    if (!read) return {};  // gone, and not kept: the id may come back
    x11::PropertyCache::Title title{x11::TitleText(read->properties, TitleAtoms(), *codec_),
                                    read->properties.net_wm_name.Present()};
    // A title too long or changing while its pieces were read is not kept: the change event of one
    // that changed has it read again.
    if (read->whole) {
      cache_->SetTitle(wnd, title);
    } else if (title.text.size() > kMaxTitleBytes + 1) {
      title.text.resize(kMaxTitleBytes + 1);
    }
    return title.text;
  }

  // inserted: our text in the title, empty for the window's own title; expected: the caption the
  // window must still show for the write to be made.
  TitleWrite SetTitle(xcb_window_t wnd, std::optional<std::string_view> expected, std::string_view text,
                      std::string_view inserted) {
    if (wnd == XCB_WINDOW_NONE) return TitleWrite::kGone;
    SigpipeGuard guard;
    // The title read next is the one the server holds after this step, written or not.
    cache_->ForgetTitle(wnd);
    return keeper_->Write(wnd, expected, text, inserted);
  }

  void RepairTitles() {
    SigpipeGuard guard;
    keeper_->RepairAll(root_);
  }

 private:
  bool InternAtoms() {
    struct Wanted {
      const char* name;
      xcb_atom_t* atom;
    };
    const Wanted wanted[] = {
        {"_NET_SUPPORTING_WM_CHECK", &atoms_.net_supporting_wm_check},
        {"_NET_SUPPORTED", &atoms_.net_supported},
        {"_NET_ACTIVE_WINDOW", &atoms_.net_active_window},
        {"_NET_WM_NAME", &atoms_.net_wm_name},
        {"UTF8_STRING", &atoms_.utf8_string},
        {"COMPOUND_TEXT", &atoms_.compound_text},
        {"WM_STATE", &atoms_.wm_state},
        {x11::kTitleRecordAtom, &atoms_.title_record},
    };
    xcb_intern_atom_cookie_t cookies[std::size(wanted)];
    for (std::size_t i = 0; i < std::size(wanted); ++i)
      cookies[i] = xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(wanted[i].name)), wanted[i].name);
    bool all = true;
    for (std::size_t i = 0; i < std::size(wanted); ++i) {
      const auto reply = Fetch(xcb_intern_atom_reply, c_, cookies[i]);
      if (reply) {
        *wanted[i].atom = reply->atom;
      } else {
        all = false;
      }
    }
    return all;
  }

  // Selects the events that keep what is read about wnd up to date, before it is first read.
  void WatchOnce(xcb_window_t wnd) {
    if (!cache_->Watches(wnd)) Watch(wnd);
  }
  void Watch(xcb_window_t wnd) { xcb_change_window_attributes(c_, wnd, XCB_CW_EVENT_MASK, &kWatchMask); }

  x11::TitleAtoms TitleAtoms() const { return {atoms_.net_wm_name, atoms_.utf8_string, atoms_.compound_text}; }

  // Reads the root's window manager properties; the active window comes along while trusted.
  void ReadWindowManager() {
    const auto check_cookie = GetProperty(root_, atoms_.net_supporting_wm_check, XCB_ATOM_WINDOW, 1);
    const auto supported_cookie = GetProperty(root_, atoms_.net_supported, XCB_ATOM_ATOM, 4096);
    const auto active_cookie = GetProperty(root_, atoms_.net_active_window, XCB_ATOM_WINDOW, 1);
    const PropertyReply check = Fetch(xcb_get_property_reply, c_, check_cookie);
    const PropertyReply supported = Fetch(xcb_get_property_reply, c_, supported_cookie);
    const PropertyReply active = Fetch(xcb_get_property_reply, c_, active_cookie);
    const xcb_window_t check_window = FirstCardinal(check, XCB_ATOM_WINDOW);
    const bool runs = EwmhManagerRuns(check_window) && Supports(supported, atoms_.net_active_window);
    cache_->SetEwmhManagerRuns(runs, check_window);
    if (runs) cache_->SetActiveWindow(FirstCardinal(active, XCB_ATOM_WINDOW));
  }

  void ReadActiveWindow() {
    const PropertyReply active =
        Fetch(xcb_get_property_reply, c_, GetProperty(root_, atoms_.net_active_window, XCB_ATOM_WINDOW, 1));
    cache_->SetActiveWindow(FirstCardinal(active, XCB_ATOM_WINDOW));
  }

  xcb_get_property_cookie_t GetProperty(xcb_window_t wnd, xcb_atom_t property, xcb_atom_t type, std::uint32_t longs) {
    return xcb_get_property(c_, 0, wnd, property, type, 0, longs);
  }

  // A window manager that speaks EWMH names a check window on the root, and that window names itself;
  // a stale property left behind by a manager that has gone fails the second test.
  bool EwmhManagerRuns(xcb_window_t check) {
    if (check == XCB_WINDOW_NONE) return false;
    // Watched first, so that a later change of its own property, or its end, arrives as an event.
    Watch(check);
    const PropertyReply self =
        Fetch(xcb_get_property_reply, c_, GetProperty(check, atoms_.net_supporting_wm_check, XCB_ATOM_WINDOW, 1));
    return FirstCardinal(self, XCB_ATOM_WINDOW) == check;
  }

  static bool Supports(const PropertyReply& supported, xcb_atom_t atom) {
    if (!supported || supported->type != XCB_ATOM_ATOM || supported->format != 32) return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(supported.get()));
    const auto count = static_cast<std::size_t>(xcb_get_property_value_length(supported.get())) / sizeof(xcb_atom_t);
    return std::find(atoms, atoms + count, atom) != atoms + count;
  }

  bool HasWmState(xcb_window_t wnd) {
    const PropertyReply state =
        Fetch(xcb_get_property_reply, c_, GetProperty(wnd, atoms_.wm_state, XCB_GET_PROPERTY_TYPE_ANY, 0));
    return state && state->type != XCB_ATOM_NONE;
  }

  // The client window the focus belongs to: the focus or its nearest ancestor carrying WM_STATE; when
  // the focus sits on a frame, the frame's client below it; else the top-level window itself.
  WindowHandle ClientOfFocus(xcb_window_t focus) {
    if (focus == XCB_WINDOW_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT || focus == root_) return kNoWindow;
    xcb_window_t wnd = focus;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
      Watch(wnd);
      if (HasWmState(wnd)) return wnd;
      const auto tree = Fetch(xcb_query_tree_reply, c_, xcb_query_tree(c_, wnd));
      if (!tree) return kNoWindow;  // gone
      if (tree->parent == root_ || tree->parent == XCB_WINDOW_NONE) {
        const xcb_window_t client = ClientBelow(wnd);
        return client != XCB_WINDOW_NONE ? client : wnd;
      }
      wnd = tree->parent;
    }
    return kNoWindow;
  }

  // Breadth first below top, the first window carrying WM_STATE, or none.
  xcb_window_t ClientBelow(xcb_window_t top) {
    std::deque<xcb_window_t> queue{top};
    for (int seen = 0; !queue.empty() && seen < kMaxFrameSearch; ++seen) {
      const xcb_window_t wnd = queue.front();
      queue.pop_front();
      Watch(wnd);
      if (wnd != top && HasWmState(wnd)) return wnd;
      const auto tree = Fetch(xcb_query_tree_reply, c_, xcb_query_tree(c_, wnd));
      if (!tree) continue;
      const xcb_window_t* children = xcb_query_tree_children(tree.get());
      queue.insert(queue.end(), children, children + xcb_query_tree_children_length(tree.get()));
    }
    return XCB_WINDOW_NONE;
  }

  std::unique_ptr<x11::SharedDisplay> display_link_;
  xcb_connection_t* c_;
  std::string display_;
  xcb_window_t root_ = XCB_WINDOW_NONE;
  Atoms atoms_;
  std::optional<x11::PropertyCache> cache_;
  std::optional<x11::TextCodec> codec_;
  std::optional<x11::TitleKeeper> keeper_;
  // Whether an event taken in since the last TakeChanges may change what the overlay sees.
  bool changed_ = false;
};

X11WindowSystem::X11WindowSystem(std::string display) : display_(std::move(display)) {}

X11WindowSystem::~X11WindowSystem() = default;

std::string X11WindowSystem::DisplayName() const {
  if (!display_.empty()) return display_;
  const char* env = std::getenv("DISPLAY");
  return env ? env : "";
}

void X11WindowSystem::Open() {
  if (connection_) return;
  SigpipeGuard guard;
  connection_ = Connection::Connect(DisplayName());
  open_failed_ = false;
}

bool X11WindowSystem::IsOpen() const { return connection_ != nullptr; }

int X11WindowSystem::ConnectionFd() const { return connection_ ? connection_->Fd() : -1; }

X11WindowSystem::Connection* X11WindowSystem::Use() {
  if (!connection_ && !open_failed_) {
    try {
      Open();
    } catch (const PlatformError&) {
      // A launch that only signals the running copy works without a display.
      open_failed_ = true;
    }
  }
  if (connection_) {
    // Answers are never older than what the server has sent.
    connection_->DrainEvents();
    connection_->ThrowIfLost();
  }
  return connection_.get();
}

void X11WindowSystem::CheckConnection() {
  if (!connection_) return;
  connection_->DrainEvents();
  connection_->ThrowIfLost();
}

void X11WindowSystem::ProcessMessages() { CheckConnection(); }

bool X11WindowSystem::TakeWindowChanges() {
  if (!connection_) return false;
  connection_->DrainEvents();
  connection_->ThrowIfLost();
  return connection_->TakeChanges();
}

bool X11WindowSystem::FollowsEwmhManager() {
  Connection* connection = Use();
  if (!connection) return false;
  const bool runs = connection->EwmhRuns();
  connection->ThrowIfLost();
  return runs;
}

WindowHandle X11WindowSystem::GetForegroundWindow() {
  Connection* connection = Use();
  if (!connection) return kNoWindow;
  const WindowHandle wnd = connection->Foreground();
  connection->ThrowIfLost();
  return wnd;
}

bool X11WindowSystem::IsWindowVisible(WindowHandle wnd) {
  Connection* connection = Use();
  if (!connection) return false;
  const bool visible = connection->Visible(ToXid(wnd));
  connection->ThrowIfLost();
  return visible;
}

std::string X11WindowSystem::GetWindowText(WindowHandle wnd) {
  Connection* connection = Use();
  if (!connection) return {};
  std::string title = connection->Title(ToXid(wnd));
  connection->ThrowIfLost();
  return title;
}

void X11WindowSystem::SetWindowText(WindowHandle wnd, std::string_view text) {
  static_cast<void>(WriteTitle(wnd, std::nullopt, text, {}));
}

void X11WindowSystem::SetSplicedWindowText(WindowHandle wnd, std::string_view prefix, std::string_view inserted,
                                           std::string_view suffix) {
  static_cast<void>(WriteTitle(wnd, std::nullopt, std::string(prefix).append(inserted).append(suffix), inserted));
}

TitleWrite X11WindowSystem::SetWindowTextIf(WindowHandle wnd, std::string_view expected, std::string_view text) {
  return WriteTitle(wnd, expected, text, {});
}

TitleWrite X11WindowSystem::SetSplicedWindowTextIf(WindowHandle wnd, std::string_view expected, std::string_view prefix,
                                                   std::string_view inserted, std::string_view suffix) {
  return WriteTitle(wnd, expected, std::string(prefix).append(inserted).append(suffix), inserted);
}

TitleWrite X11WindowSystem::WriteTitle(WindowHandle wnd, std::optional<std::string_view> expected,
                                       std::string_view text, std::string_view inserted) {
  Connection* connection = Use();
  if (!connection) return TitleWrite::kGone;
  const TitleWrite result = connection->SetTitle(ToXid(wnd), expected, text, inserted);
  connection->ThrowIfLost();
  return result;
}

void X11WindowSystem::RepairTitles() {
  Connection* connection = Use();
  if (!connection) return;
  connection->RepairTitles();
  connection->ThrowIfLost();
}

}  // namespace tavrel::platform
