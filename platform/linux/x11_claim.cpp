#include "platform/linux/x11_claim.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "messages/messages.h"
#include "platform/errors.h"
#include "platform/linux/stop_signal_fd.h"
#include "platform/linux/x11_server_grab.h"
#include "platform/linux/xcb_reply.h"

namespace tavrel::platform::x11 {
namespace {

using messages::MessageId;

constexpr char kSelectionPrefix[] = "_TAVREL_S";
constexpr char kClaimMark[] = "_TAVREL_CLAIM";
constexpr char kBytePrefix[] = "_TAVREL_BLOCK_BYTE_";
constexpr char kManager[] = "MANAGER";
// A claim that finds the selection's owner gone between two looks tries again, a few times.
constexpr int kClaimAttempts = 3;
// How often the holder reads its connection while nothing waits on it (a script running).
constexpr std::int64_t kLookEveryMs = 50;

// A clock read without a system call, for throttling.
std::int64_t CoarseMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

struct Disconnect {
  void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using ConnectionPtr = std::unique_ptr<xcb_connection_t, Disconnect>;

std::string WindowText(xcb_window_t window) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(window));
  return text;
}

class DisplayBlock final : public SharedMemory {
 public:
  DisplayBlock(std::string display_name, std::size_t size, std::string marker_path)
      : display_name_(std::move(display_name)), bytes_(size), known_(size), marker_path_(std::move(marker_path)) {}

  DisplayBlock(const DisplayBlock&) = delete;
  DisplayBlock& operator=(const DisplayBlock&) = delete;

  ~DisplayBlock() override {
    if (window_ != 0 && ClaimFd() == xcb_get_file_descriptor(c_.get())) SetClaimFd(-1);
    if (marker_made_) ::unlink(marker_path_.c_str());
    // The connection's end gives the selection back and takes the window with it.
  }

  std::byte* Data() override { return bytes_.data(); }
  std::size_t Size() const override { return bytes_.size(); }

  bool TryClaim() override {
    if (window_ != 0) return true;
    if (!Connect()) throw PlatformError(MessageId::DisplayOpen, {DisplayText()});
    xcb_connection_t* c = c_.get();
    for (int attempt = 0; attempt < kClaimAttempts; ++attempt) {
      const xcb_timestamp_t time = MarkWindow();
      xcb_window_t owner = XCB_NONE;
      {
        // Looking and taking are one step: SetSelectionOwner alone would take it from a copy that
        // took it a moment ago.
        const ServerGrab grab(c);
        owner = Owner();
        if (owner == XCB_NONE) xcb_set_selection_owner(c, window_, selection_, time);
      }
      owner = Owner();
      ThrowIfLost();
      if (owner == window_) {
        Announce(time);
        MakeMarker();
        SetClaimFd(xcb_get_file_descriptor(c));
        // Whatever came while the claim was taken waits in the connection's queue, where no poll sees it.
        TakeEvents();
        return true;
      }
      xcb_destroy_window(c, window_);
      xcb_flush(c);
      window_ = 0;
      if (owner != XCB_NONE) {
        ThrowUnlessOwnCopy(owner);
        owner_ = owner;
        return false;
      }
    }
    return false;
  }

  bool ClaimedElsewhere() override {
    if (window_ != 0 || !Connect()) return false;
    owner_ = Owner();
    if (owner_ == XCB_NONE) return false;
    ThrowUnlessOwnCopy(owner_);
    return true;
  }

  // The bytes a launch writes (Store) reach the holder's window, whose connection wakes it.
  bool WakeClaimHolder() override { return window_ == 0 && owner_ != XCB_NONE; }

  void Load() override {
    if (window_ != 0) {
      // The stop request is asked at every statement of a script: the connection is read when a wait saw
      // it readable, else at most every kLookEveryMs, so that a busy script still sees a request soon.
      const std::int64_t now = CoarseMs();
      if (TakeClaimReadable() || now - last_look_ms_ >= kLookEveryMs) {
        last_look_ms_ = now;
        TakeEvents();
      }
      return;
    }
    std::fill(bytes_.begin(), bytes_.end(), std::byte{0});
    known_ = bytes_;
    if (!Connect()) return;
    const xcb_window_t owner = Owner();
    if (owner != XCB_NONE && IsOwnCopy(owner)) ReadBytes(owner);
  }

  void Store() override {
    const xcb_window_t target = window_ != 0 ? window_ : owner_;
    if (target == XCB_NONE || !c_) {
      known_ = bytes_;
      return;
    }
    std::vector<xcb_void_cookie_t> writes;
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
      if (bytes_[i] == known_[i]) continue;
      writes.push_back(xcb_change_property_checked(c_.get(), XCB_PROP_MODE_REPLACE, target, byte_atoms_[i],
                                                   XCB_ATOM_CARDINAL, 8, 1, &bytes_[i]));
    }
    // A window that went meanwhile went with its copy: nobody is left to tell.
    for (const xcb_void_cookie_t cookie : writes) Succeeded(c_.get(), cookie);
    known_ = bytes_;
    // The holder's own connection: what came while the replies were awaited is taken now (as above).
    if (window_ != 0 && !writes.empty()) TakeEvents();
  }

 private:
  std::string DisplayText() const {
    if (!display_name_.empty()) return display_name_;
    const char* display = std::getenv("DISPLAY");
    return display != nullptr ? display : "";
  }

  // Connects on first use; false when the display cannot be reached.
  bool Connect() {
    if (c_) return !xcb_connection_has_error(c_.get());
    if (connect_failed_) return false;
    int screen = 0;
    ConnectionPtr c(xcb_connect(display_name_.empty() ? nullptr : display_name_.c_str(), &screen));
    if (xcb_connection_has_error(c.get())) {
      connect_failed_ = true;
      return false;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c.get()));
    for (int i = 0; i < screen && it.rem > 0; ++i) xcb_screen_next(&it);
    if (it.rem == 0) {
      connect_failed_ = true;
      return false;
    }
    root_ = it.data->root;
    std::vector<std::string> names = {kSelectionPrefix + std::to_string(screen), kClaimMark, kManager};
    for (std::size_t i = 0; i < bytes_.size(); ++i) names.push_back(kBytePrefix + std::to_string(i));
    std::vector<xcb_intern_atom_cookie_t> cookies;
    for (const std::string& name : names)
      cookies.push_back(xcb_intern_atom(c.get(), 0, static_cast<std::uint16_t>(name.size()), name.c_str()));
    std::vector<xcb_atom_t> atoms;
    for (const xcb_intern_atom_cookie_t cookie : cookies) {
      const auto reply = Fetch(xcb_intern_atom_reply, c.get(), cookie);
      if (!reply) {
        connect_failed_ = true;
        return false;
      }
      atoms.push_back(reply->atom);
    }
    selection_name_ = names[0];
    selection_ = atoms[0];
    claim_mark_ = atoms[1];
    manager_ = atoms[2];
    byte_atoms_.assign(atoms.begin() + 3, atoms.end());
    c_ = std::move(c);
    return true;
  }

  void ThrowIfLost() const {
    if (xcb_connection_has_error(c_.get())) throw PlatformError(MessageId::DisplayLost, {DisplayText()});
  }

  xcb_window_t Owner() {
    const auto reply = Fetch(xcb_get_selection_owner_reply, c_.get(), xcb_get_selection_owner(c_.get(), selection_));
    return reply ? reply->owner : XCB_NONE;
  }

  // A copy of this user owns the selection with window: the window bears its mark.
  bool IsOwnCopy(xcb_window_t window) {
    const PropertyReply mark = Fetch(xcb_get_property_reply, c_.get(),
                                     xcb_get_property(c_.get(), 0, window, claim_mark_, XCB_ATOM_CARDINAL, 0, 2));
    return mark && mark->type == XCB_ATOM_CARDINAL && mark->format == 32 &&
           xcb_get_property_value_length(mark.get()) == 8 && FirstCardinal(mark, XCB_ATOM_CARDINAL) == ::geteuid();
  }

  void ThrowUnlessOwnCopy(xcb_window_t owner) {
    if (!IsOwnCopy(owner))
      throw PlatformError(MessageId::DisplayClaimForeign, {DisplayText(), selection_name_, WindowText(owner)});
  }

  // Makes the claim's window, marks it, and answers the server time of the mark, which the selection
  // is taken with (a real time, never CurrentTime).
  xcb_timestamp_t MarkWindow() {
    xcb_connection_t* c = c_.get();
    window_ = xcb_generate_id(c);
    const std::uint32_t values[] = {1, XCB_EVENT_MASK_PROPERTY_CHANGE};  // override-redirect, events
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, root_, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    const std::uint32_t mark[2] = {static_cast<std::uint32_t>(::geteuid()), static_cast<std::uint32_t>(::getpid())};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, claim_mark_, XCB_ATOM_CARDINAL, 32, 2, mark);
    xcb_flush(c);
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
      const XcbReply<xcb_generic_event_t> owned(event);
      if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) continue;
      const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
      if (notify->window == window_ && notify->atom == claim_mark_) return notify->time;
    }
    ThrowIfLost();
    throw PlatformError(MessageId::DisplayLost, {DisplayText()});
  }

  // Tells the clients that follow manager selections that the claim has a new owner.
  void Announce(xcb_timestamp_t time) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = root_;
    message.type = manager_;
    message.data.data32[0] = time;
    message.data.data32[1] = selection_;
    message.data.data32[2] = window_;
    xcb_send_event(c_.get(), 0, root_, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&message));
    xcb_flush(c_.get());
  }

  // The claim holds no data: a client asking for it is told so at once (property None), as the
  // conventions ask, instead of waiting for an answer that never comes.
  void Refuse(const xcb_selection_request_event_t& request) {
    xcb_selection_notify_event_t refusal{};
    refusal.response_type = XCB_SELECTION_NOTIFY;
    refusal.time = request.time;
    refusal.requestor = request.requestor;
    refusal.selection = request.selection;
    refusal.target = request.target;
    refusal.property = XCB_NONE;
    xcb_send_event(c_.get(), 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&refusal));
    xcb_flush(c_.get());
  }

  void MakeMarker() {
    if (marker_path_.empty()) return;
    const int fd = ::open(marker_path_.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) return;  // a launch without a display then does not find this copy; the display still does
    ::close(fd);
    marker_made_ = true;
  }

  void ReadBytes(xcb_window_t from) {
    std::vector<xcb_get_property_cookie_t> cookies;
    for (const xcb_atom_t atom : byte_atoms_)
      cookies.push_back(xcb_get_property(c_.get(), 0, from, atom, XCB_ATOM_CARDINAL, 0, 1));
    for (std::size_t i = 0; i < cookies.size(); ++i) {
      const PropertyReply reply = Fetch(xcb_get_property_reply, c_.get(), cookies[i]);
      std::byte value{0};
      if (reply && reply->type == XCB_ATOM_CARDINAL && reply->format == 8 &&
          xcb_get_property_value_length(reply.get()) >= 1)
        value = *static_cast<const std::byte*>(xcb_get_property_value(reply.get()));
      bytes_[i] = known_[i] = value;
    }
  }

  // The holder's look: a byte written to its window is read again; a claim taken away (another
  // client's SetSelectionOwner) or a connection gone counts as a stop request, since another copy may
  // start on the display now.
  void TakeEvents() {
    for (;;) {
      bool written = false;
      bool lost = false;
      while (xcb_generic_event_t* event = xcb_poll_for_event(c_.get())) {
        const XcbReply<xcb_generic_event_t> owned(event);
        const std::uint8_t type = event->response_type & 0x7F;
        if (type == XCB_PROPERTY_NOTIFY) {
          const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
          written = written || (notify->window == window_ &&
                                std::find(byte_atoms_.begin(), byte_atoms_.end(), notify->atom) != byte_atoms_.end());
        } else if (type == XCB_SELECTION_REQUEST) {
          Refuse(*reinterpret_cast<const xcb_selection_request_event_t*>(event));
        } else if (type == XCB_SELECTION_CLEAR) {
          const auto* clear = reinterpret_cast<const xcb_selection_clear_event_t*>(event);
          lost = lost || (clear->selection == selection_ && clear->owner == window_);
        }
      }
      if (xcb_connection_has_error(c_.get())) lost = true;
      if (lost && !lost_) {
        lost_ = true;
        SetClaimFd(-1);
        StopAsSignalled();
      }
      if (!written || lost_) return;
      // Reading the bytes waits for replies, and events that come meanwhile go to the connection's queue,
      // where no poll of the connection sees them: they are taken here, before any wait.
      ReadBytes(window_);
    }
  }

  std::string display_name_;
  std::vector<std::byte> bytes_;  // the block as this process sees it
  std::vector<std::byte> known_;  // the bytes as last read or written, so Store sends only changes
  std::string marker_path_;
  bool marker_made_ = false;
  ConnectionPtr c_;
  bool connect_failed_ = false;
  xcb_window_t root_ = XCB_NONE;
  std::string selection_name_;
  xcb_atom_t selection_ = XCB_NONE;
  xcb_atom_t claim_mark_ = XCB_NONE;
  xcb_atom_t manager_ = XCB_NONE;
  std::vector<xcb_atom_t> byte_atoms_;
  xcb_window_t window_ = XCB_NONE;  // this copy's, while it holds the claim
  xcb_window_t owner_ = XCB_NONE;   // another copy's, as last found
  bool lost_ = false;
  std::int64_t last_look_ms_ = 0;
};

}  // namespace

std::unique_ptr<SharedMemory> OpenDisplayBlock(const std::string& display_name, std::size_t size,
                                               const std::string& marker_path) {
  return std::make_unique<DisplayBlock>(display_name, size, marker_path);
}

}  // namespace tavrel::platform::x11
