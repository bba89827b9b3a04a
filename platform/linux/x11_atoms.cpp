/*
 * Interns the desktop's atoms by sending every InternAtom request before awaiting any reply, so
 * the whole set costs one round trip; a single missing reply fails the set.
 */
#include "platform/linux/x11_atoms.h"

#include <cstdint>
#include <cstring>
#include <iterator>

#include "platform/linux/x11_title_record.h"
#include "platform/linux/xcb_reply.h"

namespace tavrel::platform::x11 {

std::optional<Atoms> InternAtoms(xcb_connection_t* c) {
  Atoms atoms;
  struct Wanted {
    const char* name;
    xcb_atom_t* atom;
  };
  const Wanted wanted[] = {
      {"_NET_SUPPORTING_WM_CHECK", &atoms.net_supporting_wm_check},
      {"_NET_SUPPORTED", &atoms.net_supported},
      {"_NET_ACTIVE_WINDOW", &atoms.net_active_window},
      {"_NET_WM_NAME", &atoms.net_wm_name},
      {"UTF8_STRING", &atoms.utf8_string},
      {"COMPOUND_TEXT", &atoms.compound_text},
      {"WM_STATE", &atoms.wm_state},
      {kTitleRecordAtom, &atoms.title_record},
  };
  // One cookie per wanted name, at the same index, so the reply loop can write each atom through
  // its pointer.
  xcb_intern_atom_cookie_t cookies[std::size(wanted)];
  for (std::size_t i = 0; i < std::size(wanted); ++i)
    cookies[i] = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(wanted[i].name)), wanted[i].name);
  // The loop goes on after a failure so that every cookie's reply is still collected.
  bool all = true;
  for (std::size_t i = 0; i < std::size(wanted); ++i) {
    const auto reply = Fetch(xcb_intern_atom_reply, c, cookies[i]);
    if (reply) {
      *wanted[i].atom = reply->atom;
    } else {
      all = false;
    }
  }
  if (!all) return std::nullopt;
  return atoms;
}

}  // namespace tavrel::platform::x11
