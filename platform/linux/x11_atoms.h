#pragma once
// The atoms the X11 desktop works with, interned once when the connection opens.
#include <xcb/xcb.h>

#include <optional>

#include "platform/linux/x11_title_properties.h"

namespace tavrel::platform::x11 {

struct Atoms {
  xcb_atom_t net_supporting_wm_check = XCB_ATOM_NONE;
  xcb_atom_t net_supported = XCB_ATOM_NONE;
  xcb_atom_t net_active_window = XCB_ATOM_NONE;
  xcb_atom_t net_wm_name = XCB_ATOM_NONE;
  xcb_atom_t utf8_string = XCB_ATOM_NONE;
  xcb_atom_t compound_text = XCB_ATOM_NONE;
  xcb_atom_t wm_state = XCB_ATOM_NONE;
  xcb_atom_t title_record = XCB_ATOM_NONE;  // kTitleRecordAtom

  // The ones the title properties are read and written with.
  TitleAtoms ForTitles() const { return {net_wm_name, utf8_string, compound_text}; }
};

// Every atom in one round trip; nothing when the server did not answer for each.
std::optional<Atoms> InternAtoms(xcb_connection_t* c);

}  // namespace tavrel::platform::x11
