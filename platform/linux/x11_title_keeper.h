#pragma once
// Writes titles for the caption overlay so that every window gets its own title back exactly: while
// our text is in a title, the window's own title properties are kept here and in a record on the
// window, which a copy started after a crash uses to repair the title.
#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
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

  // Called in each write and repair step between its read and its write, while the server is held;
  // lets a test act at exactly that point.
  using StepHook = std::function<void(xcb_window_t)>;
  void SetStepHook(StepHook hook) { step_hook_ = std::move(hook); }

  // Writes title on wnd; reading, comparing and writing are one step under a server grab, so no
  // title the window sets can be lost between them. inserted is our text in it; a spliced title is
  // written only once its record is, and with expected only while both title properties are still
  // those the caption expected was read from (Seen), so that neither is written when the window
  // changed either. An empty inserted takes our text out: each property that still holds exactly
  // what was written gets the window's own value back (title, where it was computed from the title
  // written), whatever became of the other one; a property the window replaced stays. That is
  // kWritten (kChanged only for a window this keeper holds nothing of and whose title is not
  // expected), and only then does the record go.
  TitleWrite Write(xcb_window_t wnd, std::optional<std::string_view> expected, std::string_view title,
                   std::string_view inserted);
  // The properties of wnd the caller read its title from; nothing for a read that was not whole.
  void Seen(xcb_window_t wnd, std::optional<TitleProperties> properties);
  // The window has gone (its id may come back).
  void Forget(xcb_window_t wnd) {
    kept_.erase(wnd);
    seen_.erase(wnd);
  }
  // The title properties last written on wnd while our text is in them, or null.
  const TitleProperties* Written(xcb_window_t wnd) const;
  // Every window below root that carries a record loses it; each title property still exactly as the
  // record says it was written gets the window's own value back, in one step under a server grab
  // with reading it, so that a title the window sets meanwhile stays. Works in batches and ends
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
  // Takes the record off wnd after giving back the properties that still hold what it says was
  // written; a record not wholly ours only goes.
  void Repair(xcb_window_t wnd, const std::optional<TitleRecord>& record);
  TitleWrite Restore(xcb_window_t wnd, std::optional<std::string_view> expected, std::string_view title,
                     const Kept& kept);
  // Whether current is what the caption expected was read from.
  bool Shows(xcb_window_t wnd, const TitleProperties& current, std::string_view expected) const;
  void AtStep(xcb_window_t wnd) const {
    if (step_hook_) step_hook_(wnd);
  }

  xcb_connection_t* c_;
  const TextCodec& codec_;
  TitleAtoms atoms_;
  xcb_atom_t record_;
  std::unordered_map<xcb_window_t, Kept> kept_;
  std::unordered_map<xcb_window_t, TitleProperties> seen_;
  StepHook step_hook_;
};

}  // namespace tavrel::platform::x11
