#pragma once
// Owning XCB replies. Errors come back with the reply they belong to and are dropped here: the caller
// sees a null reply, and tells a vanished window from a lost connection by xcb_connection_has_error.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>

namespace tavrel::platform::x11 {

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};

template <class Reply>
using XcbReply = std::unique_ptr<Reply, FreeDeleter>;

// Waits for the reply of cookie; null when the request failed (BadWindow, ...) or the connection is gone.
template <class ReplyFn, class Cookie>
auto Fetch(ReplyFn reply_fn, xcb_connection_t* c, Cookie cookie) {
  using Reply = std::remove_pointer_t<decltype(reply_fn(c, cookie, nullptr))>;
  xcb_generic_error_t* error = nullptr;
  XcbReply<Reply> reply(reply_fn(c, cookie, &error));
  std::free(error);
  return reply;
}

// Waits for the outcome of a checked request without a reply; false when it failed.
inline bool Succeeded(xcb_connection_t* c, xcb_void_cookie_t cookie) {
  XcbReply<xcb_generic_error_t> error(xcb_request_check(c, cookie));
  return error == nullptr && !xcb_connection_has_error(c);
}

using PropertyReply = XcbReply<xcb_get_property_reply_t>;

// The first 32-bit item of a property of the given type, or 0 (also for a null reply).
inline std::uint32_t FirstCardinal(const PropertyReply& reply, xcb_atom_t type) {
  if (!reply || reply->type != type || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) return 0;
  std::uint32_t value = 0;
  std::memcpy(&value, xcb_get_property_value(reply.get()), sizeof value);
  return value;
}

}  // namespace tavrel::platform::x11
