#include "platform/linux/x11_connection.h"

#include <utility>

#include "messages/messages.h"
#include "platform/errors.h"
#include "platform/linux/sigpipe_guard.h"
#include "platform/linux/xcb_reply.h"

namespace tavrel::platform::x11 {

using messages::MessageId;
namespace {

// Selected on every window whose facts are kept: property changes, and its own and its children's
// creation, mapping, reparenting and destruction. One mask for all, since selecting replaces it.
constexpr std::uint32_t kWatchMask =
    XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;

PlatformError OpenFailed(const std::string& display_name) { return {MessageId::DisplayOpen, {display_name}}; }

}  // namespace

std::unique_ptr<Connection> Connection::Open(const std::string& display_name) {
  SigpipeGuard guard;
  std::unique_ptr<SharedDisplay> display = SharedDisplay::Open(display_name);
  if (!display) throw OpenFailed(display_name);
  xcb_connection_t* c = display->Xcb();
  if (xcb_connection_has_error(c)) throw OpenFailed(display_name);
  const int screen_number = display->DefaultScreenNumber();
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screen_number && it.rem > 0; ++i) xcb_screen_next(&it);
  if (it.rem == 0) throw OpenFailed(display_name);
  const std::optional<Atoms> atoms = InternAtoms(c);
  if (!atoms) throw OpenFailed(display_name);
  return std::make_unique<Connection>(std::move(display), display_name, it.data->root, *atoms);
}

Connection::Connection(std::unique_ptr<SharedDisplay> display_link, std::string display_name, xcb_window_t root,
                       const Atoms& atoms)
    : display_link_(std::move(display_link)),
      c_(display_link_->Xcb()),
      display_name_(std::move(display_name)),
      root_(root),
      atoms_(atoms),
      cache_(root_, atoms_),
      codec_(display_link_->Xlib()),
      keeper_(c_, codec_, atoms_.ForTitles(), atoms_.title_record) {
  // The root's properties name the window manager and the active window.
  const std::uint32_t root_mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &root_mask);
}

Connection::~Connection() {
  // Closing flushes what is still queued, perhaps to a server that has gone.
  SigpipeGuard guard;
  display_link_.reset();
}

void Connection::DrainEvents() {
  while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
    const XcbReply<xcb_generic_event_t> owned(event);
    if (cache_.Apply(*event)) changed_ = true;
    if ((event->response_type & 0x7F) == XCB_DESTROY_NOTIFY)
      keeper_.Forget(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
  }
}

void Connection::ThrowIfLost() const {
  if (xcb_connection_has_error(c_)) throw PlatformError(MessageId::DisplayLost, {display_name_});
}

bool Connection::TakeChanges() { return std::exchange(changed_, false); }

void Connection::Watch(xcb_window_t wnd) { xcb_change_window_attributes(c_, wnd, XCB_CW_EVENT_MASK, &kWatchMask); }

}  // namespace tavrel::platform::x11
