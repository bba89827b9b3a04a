#pragma once
// The core the X11 desktop's jobs share: one open connection with its root window and atoms, and what
// has been read and written over it (the property cache, the title keeper), kept true by the events the
// server sends. The jobs themselves (x11_foreground_search, x11_visibility, x11_window_titles) work on it,
// each taking a SigpipeGuard once it is about to send requests; an answer from the cache needs none.
#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/linux/x11_atoms.h"
#include "platform/linux/x11_display.h"
#include "platform/linux/x11_property_cache.h"
#include "platform/linux/x11_text.h"
#include "platform/linux/x11_title_keeper.h"

namespace tavrel::platform::x11 {

class Connection {
 public:
  // display_name as in $DISPLAY; empty means $DISPLAY itself. Throws PlatformError naming the display
  // when it cannot be opened.
  static std::unique_ptr<Connection> Open(const std::string& display_name);
  // Made by Open, once the display is open and the atoms are interned; selects the root's events.
  Connection(std::unique_ptr<SharedDisplay> display_link, std::string display_name, xcb_window_t root,
             const Atoms& atoms);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  xcb_connection_t* Xcb() const { return c_; }
  xcb_window_t root() const { return root_; }
  const Atoms& atoms() const { return atoms_; }
  PropertyCache& cache() { return cache_; }
  const TextCodec& codec() const { return codec_; }
  TitleKeeper& keeper() { return keeper_; }
  // The socket, for poll.
  int Fd() const { return xcb_get_file_descriptor(c_); }

  // Takes in the events the server has sent so far: the kept facts they touch are forgotten. Errors
  // of requests nobody waits for (selecting events on a window that has gone) end here too.
  void DrainEvents();
  // Throws PlatformError naming the display once the connection is lost.
  void ThrowIfLost() const;
  // DrainEvents, then ThrowIfLost: what is answered next is never older than what the server has sent.
  void CatchUp() {
    DrainEvents();
    ThrowIfLost();
  }
  // Whether an event taken in since the last call may change what the overlay sees.
  bool TakeChanges();

  // Selects the events that keep what is read about wnd up to date, before it is first read.
  void WatchOnce(xcb_window_t wnd) {
    if (!cache_.Watches(wnd)) Watch(wnd);
  }
  void Watch(xcb_window_t wnd);
  xcb_get_property_cookie_t GetProperty(xcb_window_t wnd, xcb_atom_t property, xcb_atom_t type,
                                        std::uint32_t longs) const {
    return xcb_get_property(c_, 0, wnd, property, type, 0, longs);
  }

 private:
  std::unique_ptr<SharedDisplay> display_link_;
  xcb_connection_t* c_;
  std::string display_name_;
  xcb_window_t root_;
  Atoms atoms_;
  PropertyCache cache_;
  TextCodec codec_;
  TitleKeeper keeper_;
  // Whether an event taken in since the last TakeChanges may change what the overlay sees.
  bool changed_ = false;
};

}  // namespace tavrel::platform::x11
