#pragma once
// Writes titles for the caption overlay so that every window gets its own title back exactly: while
// our text is in a title, the window's own title properties are kept here and in a record on the
// window, which a copy started after a crash uses to repair the title.
#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/linux/x11_text.h"
#include "platform/linux/x11_title_properties.h"
#include "platform/linux/x11_title_record.h"
#include "platform/window_system.h"

namespace tavrel::platform::x11 {

class TitleKeeper {
 public:
  // c and codec must outlive the keeper; record is the interned kTitleRecordAtom.
  TitleKeeper(xcb_connection_t* c, const TextCodec& codec, const TitleAtoms& atoms, xcb_atom_t record);

  // Writes title on wnd. inserted is our text in it; empty means the title is the window's own again:
  // when it is the one kept, its properties go back exactly, and the record goes. With expected, the
  // title is written only while the window shows exactly that text: reading, comparing and writing
  // are one step under a server grab, so no title the window sets can be lost between them. A
  // spliced title is written only once its record is.
  TitleWrite Write(xcb_window_t wnd, std::optional<std::string_view> expected, std::string_view title,
                   std::string_view inserted);
  // The window has gone (its id may come back).
  void Forget(xcb_window_t wnd) { kept_.erase(wnd); }
  // The title properties last written on wnd while our text is in them, or null.
  const TitleProperties* Written(xcb_window_t wnd) const;
  // Every window below root that carries a record loses it; one whose title properties are both still
  // exactly as the record says they were written gets its own title back. Works in batches and ends
  // early once a stop is requested (platform::StopRequested): the records not reached stay.
  void RepairAll(xcb_window_t root);

 private:
  struct Kept {
    TitleProperties own;
    TitleProperties written;
  };
  struct Carrier {
    xcb_window_t wnd;
    std::uint32_t bytes;  // the record's length
  };

  // Every window of the tree below root, root first; nothing when a stop came meanwhile.
  std::optional<std::vector<xcb_window_t>> WindowsBelow(xcb_window_t root);
  // Reads and repairs the records of carriers; false when a stop came meanwhile.
  bool RepairRecords(const std::vector<Carrier>& carriers);
  void Repair(xcb_window_t wnd, const TitleRecord& record);

  xcb_connection_t* c_;
  const TextCodec& codec_;
  TitleAtoms atoms_;
  xcb_atom_t record_;
  std::unordered_map<xcb_window_t, Kept> kept_;
};

}  // namespace tavrel::platform::x11
