#include "platform/linux/x11_title_keeper.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/linux/x11_server_grab.h"
#include "platform/linux/x11_title_record.h"
#include "platform/linux/xcb_reply.h"
#include "platform/stop_signals.h"

namespace tavrel::platform::x11 {
namespace {

// Windows looked at when searching the tree for records.
constexpr std::size_t kMaxWindowsSearched = 1 << 16;
// Requests sent before their replies are taken, while searching the tree and asking for records'
// shapes; a stop is looked for between two batches.
constexpr std::size_t kBatch = 256;
// The record bytes asked for before their replies are taken (at least one record).
constexpr std::size_t kBatchBytes = 1024 * 1024;

}  // namespace

TitleKeeper::TitleKeeper(xcb_connection_t* c, const TextCodec& codec, const TitleAtoms& atoms, xcb_atom_t record)
    : c_(c), codec_(codec), atoms_(atoms), record_(record) {}

TitleWrite TitleKeeper::Write(xcb_window_t wnd, std::optional<std::string_view> expected, std::string_view title,
                              std::string_view inserted) {
  // Held only from the read to the last write; other clients wait meanwhile.
  const ServerGrab grab(c_);
  const std::optional<TitleRead> read = ReadTitleProperties(c_, wnd, atoms_);
  if (!read) {
    kept_.erase(wnd);  // gone
    return TitleWrite::kGone;
  }
  // Changing while read: the change event brings the overlay back to write again.
  if (!read->whole) return TitleWrite::kChanged;
  const TitleProperties& current = read->properties;
  // The title was computed from another caption than the window shows now: whatever it set since
  // is its own and stays.
  if (expected && TitleText(current, atoms_, codec_) != *expected) return TitleWrite::kChanged;
  // A property that still holds the bytes we wrote stands for the window's own value kept before;
  // one the window changed since is its own title now.
  TitleProperties own = current;
  if (const auto it = kept_.find(wnd); it != kept_.end()) {
    if (current.net_wm_name == it->second.written.net_wm_name) own.net_wm_name = it->second.own.net_wm_name;
    if (current.wm_name == it->second.written.wm_name) own.wm_name = it->second.own.wm_name;
  }

  if (inserted.empty()) {
    const TitleProperties wanted =
        title == TitleText(own, atoms_, codec_) ? own : SplicedProperties(own, title, atoms_, codec_);
    const bool written = WriteTitleProperties(c_, wnd, atoms_, wanted, current);
    // Waited for, so that whoever looks next sees the title back without the record.
    static_cast<void>(Succeeded(c_, xcb_delete_property_checked(c_, wnd, record_)));
    kept_.erase(wnd);
    return written ? TitleWrite::kWritten : TitleWrite::kGone;
  }

  const TitleProperties wanted = SplicedProperties(own, title, atoms_, codec_);
  // The record goes first and must have been taken before the title is written, so that no moment
  // has our text in the title without it. A title whose record cannot be written is left alone.
  const std::string record = EncodeTitleRecord({own, std::string(inserted), std::string(title), wanted});
  if (record.size() > kMaxTitleRecordBytes) return TitleWrite::kGone;
  const std::optional<xcb_void_cookie_t> record_cookie = WriteProperty(c_, wnd, record_, {record_, 8, record});
  if (!record_cookie || !Succeeded(c_, *record_cookie)) return TitleWrite::kGone;
  if (!WriteTitleProperties(c_, wnd, atoms_, wanted, current)) {
    // Gone, or too long for one request. The record stays: should a part be written after all, a
    // later copy finds what to repair; otherwise it finds a title that is not ours and drops it.
    kept_.erase(wnd);
    return TitleWrite::kGone;
  }
  kept_[wnd] = Kept{std::move(own), wanted};
  return TitleWrite::kWritten;
}

const TitleProperties* TitleKeeper::Written(xcb_window_t wnd) const {
  const auto it = kept_.find(wnd);
  return it != kept_.end() ? &it->second.written : nullptr;
}

void TitleKeeper::RepairAll(xcb_window_t root) {
  const std::optional<std::vector<xcb_window_t>> windows = WindowsBelow(root);
  if (!windows) return;
  // Each record's shape first: only one that can be ours (our type, 8 bits, not longer than ours
  // get) is read; any other only goes.
  for (std::size_t start = 0; start < windows->size(); start += kBatch) {
    if (StopRequested()) return;
    const std::size_t end = std::min(windows->size(), start + kBatch);
    std::vector<xcb_get_property_cookie_t> cookies;
    cookies.reserve(end - start);
    for (std::size_t i = start; i < end; ++i)
      cookies.push_back(xcb_get_property(c_, 0, (*windows)[i], record_, XCB_GET_PROPERTY_TYPE_ANY, 0, 0));
    std::vector<Carrier> carriers;
    for (std::size_t i = start; i < end; ++i) {
      const xcb_window_t wnd = (*windows)[i];
      const auto shape = Fetch(xcb_get_property_reply, c_, cookies[i - start]);
      if (!shape || shape->type == XCB_ATOM_NONE) continue;
      if (shape->type == record_ && shape->format == 8 && shape->bytes_after > 0 &&
          shape->bytes_after <= kMaxTitleRecordBytes) {
        carriers.push_back({wnd, shape->bytes_after});
      } else {
        xcb_delete_property(c_, wnd, record_);
      }
    }
    if (!RepairRecords(carriers)) return;
  }
  // Once the reply is in, the server has carried out every removal sent before it.
  static_cast<void>(Fetch(xcb_get_input_focus_reply, c_, xcb_get_input_focus(c_)));
}

std::optional<std::vector<xcb_window_t>> TitleKeeper::WindowsBelow(xcb_window_t root) {
  // Level by level, a batch of a level's windows asked for their children at once: clients sit below
  // the frames a window manager gives them.
  std::vector<xcb_window_t> windows{root};
  for (std::size_t level = 0; level < windows.size() && windows.size() < kMaxWindowsSearched;) {
    const std::size_t level_end = windows.size();
    for (std::size_t start = level; start < level_end; start += kBatch) {
      if (StopRequested()) return std::nullopt;
      const std::size_t end = std::min(level_end, start + kBatch);
      std::vector<xcb_query_tree_cookie_t> cookies;
      cookies.reserve(end - start);
      for (std::size_t i = start; i < end; ++i) cookies.push_back(xcb_query_tree(c_, windows[i]));
      for (const xcb_query_tree_cookie_t cookie : cookies) {
        const auto tree = Fetch(xcb_query_tree_reply, c_, cookie);
        if (!tree) continue;  // gone meanwhile
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        const auto count = std::min(static_cast<std::size_t>(xcb_query_tree_children_length(tree.get())),
                                    kMaxWindowsSearched - std::min(kMaxWindowsSearched, windows.size()));
        windows.insert(windows.end(), children, children + count);
      }
    }
    level = level_end;
  }
  return windows;
}

bool TitleKeeper::RepairRecords(const std::vector<Carrier>& carriers) {
  for (std::size_t start = 0; start < carriers.size();) {
    if (StopRequested()) return false;
    // A batch of reads never asks for much more than kBatchBytes, so the replies held at once stay
    // small whatever other clients put on their windows. Each read asks for exactly the length the
    // shape said, of our type only.
    std::size_t end = start;
    std::size_t bytes = 0;
    std::vector<xcb_get_property_cookie_t> cookies;
    while (end < carriers.size() && (end == start || bytes + carriers[end].bytes <= kBatchBytes)) {
      const Carrier& carrier = carriers[end];
      cookies.push_back(xcb_get_property(c_, 0, carrier.wnd, record_, record_, 0, (carrier.bytes + 3) / 4));
      bytes += carrier.bytes;
      ++end;
    }
    std::vector<std::optional<TitleRecord>> records;
    records.reserve(end - start);
    for (std::size_t i = start; i < end; ++i) {
      const auto reply = Fetch(xcb_get_property_reply, c_, cookies[i - start]);
      std::optional<TitleRecord> decoded;
      // A record that changed since its shape was asked for is not trusted either.
      if (reply && reply->type == record_ && reply->format == 8 && reply->bytes_after == 0) {
        const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
        decoded = DecodeTitleRecord(
            std::string_view(data, static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))));
      }
      records.push_back(std::move(decoded));
    }
    for (std::size_t i = start; i < end; ++i) {
      if (StopRequested()) return false;
      // A record that is not wholly ours (cut, malformed) is never trusted: it only goes.
      if (const std::optional<TitleRecord>& record = records[i - start]) Repair(carriers[i].wnd, *record);
      xcb_delete_property(c_, carriers[i].wnd, record_);
    }
    start = end;
  }
  return true;
}

void TitleKeeper::Repair(xcb_window_t wnd, const TitleRecord& record) {
  // Each property is read up to the length written: a longer one is not what was written anyway.
  const TitleProperties& written = record.written_properties;
  const TitleLimits limits{static_cast<std::uint32_t>(written.net_wm_name.bytes.size()),
                           static_cast<std::uint32_t>(written.wm_name.bytes.size())};
  const std::optional<TitleRead> read = ReadTitleProperties(c_, wnd, atoms_, limits);
  // A property the window changed since (its type, format or bytes, even to the same text) makes the
  // title its own: it stays as it is.
  if (read && read->whole && read->properties == written)
    WriteTitleProperties(c_, wnd, atoms_, record.own, read->properties);
}

}  // namespace tavrel::platform::x11
