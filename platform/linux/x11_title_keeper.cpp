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

// Read limits of exactly the lengths written: a longer property is not what was written anyway.
TitleLimits LimitsOf(const TitleProperties& written) {
  return {static_cast<std::uint32_t>(written.net_wm_name.bytes.size()),
          static_cast<std::uint32_t>(written.wm_name.bytes.size())};
}

}  // namespace

TitleKeeper::TitleKeeper(xcb_connection_t* c, const TextCodec& codec, const TitleAtoms& atoms, xcb_atom_t record)
    : c_(c), codec_(codec), atoms_(atoms), record_(record) {}

TitleWrite TitleKeeper::Write(xcb_window_t wnd, std::optional<std::string_view> expected, std::string_view title,
                              std::string_view inserted) {
  // Held only from the read to the last write; other clients wait meanwhile.
  const ServerGrab grab(c_);
  if (inserted.empty()) {
    if (const auto it = kept_.find(wnd); it != kept_.end()) return Restore(wnd, expected, title, it->second);
  }
  const std::optional<TitleRead> read = ReadTitleProperties(c_, wnd, atoms_);
  if (!read) {
    Forget(wnd);  // gone
    return TitleWrite::kGone;
  }
  AtStep(wnd);
  // Changing while read: the change event brings the overlay back to write again.
  if (!read->whole) return TitleWrite::kChanged;
  const TitleProperties& current = read->properties;
  // The title was computed from other properties than the window holds now: whatever it set since
  // is its own and stays.
  if (expected && !Shows(wnd, current, *expected)) return TitleWrite::kChanged;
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
    seen_[wnd] = wanted;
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
    // later copy gives back what it finds as written, and leaves the rest.
    kept_.erase(wnd);
    return TitleWrite::kGone;
  }
  kept_[wnd] = Kept{std::move(own), wanted};
  seen_[wnd] = wanted;
  return TitleWrite::kWritten;
}

TitleWrite TitleKeeper::Restore(xcb_window_t wnd, std::optional<std::string_view> expected, std::string_view title,
                                const Kept& kept) {
  // A property longer than both what we wrote and any caption compared is the window's own, however
  // long: it is read only as far as it takes to tell.
  const TitleProperties& written = kept.written;
  const TitleLimits limits = LimitsOf(written);
  constexpr auto kCaptionBytes = static_cast<std::uint32_t>(kMaxTitleBytes);
  const std::optional<TitleRead> read = ReadTitleProperties(
      c_, wnd, atoms_,
      TitleLimits{std::max(limits.net_wm_name, kCaptionBytes), std::max(limits.wm_name, kCaptionBytes)});
  if (!read) {
    Forget(wnd);
    return TitleWrite::kGone;
  }
  AtStep(wnd);
  const TitleProperties& current = read->properties;
  // Each property on its own: one that still holds exactly what we wrote stands for the window's own
  // value; one the window replaced is its own now.
  const bool net_ours = read->net_wm_name_whole && current.net_wm_name == written.net_wm_name;
  const bool legacy_ours = read->wm_name_whole && current.wm_name == written.wm_name;
  TitleProperties own = current;
  if (net_ours) own.net_wm_name = kept.own.net_wm_name;
  if (legacy_ours) own.wm_name = kept.own.wm_name;
  // The title asked for counts only while the window shows the caption it was computed from (it
  // takes out our text the window kept in a title of its own); a property read in part is never
  // written.
  TitleProperties wanted = own;
  if ((!expected || *expected == TitleText(current, atoms_, codec_)) && title != TitleText(own, atoms_, codec_))
    wanted = SplicedProperties(own, title, atoms_, codec_);
  if (!read->net_wm_name_whole) wanted.net_wm_name = current.net_wm_name;
  if (!read->wm_name_whole) wanted.wm_name = current.wm_name;
  if (!WriteTitleProperties(c_, wnd, atoms_, wanted, current)) {
    // Gone (the record with it), or not taken: then our text may still be there, and so stays the
    // record that lets a later copy take it out.
    Forget(wnd);
    return TitleWrite::kGone;
  }
  // Our text is out of both properties now; waited for, so that whoever looks next sees the title
  // back without the record.
  static_cast<void>(Succeeded(c_, xcb_delete_property_checked(c_, wnd, record_)));
  kept_.erase(wnd);
  seen_.erase(wnd);
  return TitleWrite::kWritten;
}

bool TitleKeeper::Shows(xcb_window_t wnd, const TitleProperties& current, std::string_view expected) const {
  // Both properties as they were read, when the caption was read from them: the title shown comes
  // from one, but a write replaces both, and a window may have set either since (most set WM_NAME
  // first).
  if (const auto it = seen_.find(wnd); it != seen_.end() && TitleText(it->second, atoms_, codec_) == expected)
    return current == it->second;
  return TitleText(current, atoms_, codec_) == expected;
}

void TitleKeeper::Seen(xcb_window_t wnd, std::optional<TitleProperties> properties) {
  if (properties) {
    seen_[wnd] = std::move(*properties);
  } else {
    seen_.erase(wnd);
  }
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
      Repair(carriers[i].wnd, records[i - start]);
    }
    start = end;
  }
  return true;
}

void TitleKeeper::Repair(xcb_window_t wnd, const std::optional<TitleRecord>& record) {
  // Read, compared and written as one step, like any other write.
  const ServerGrab grab(c_);
  if (record) {
    const TitleProperties& written = record->written_properties;
    const std::optional<TitleRead> read = ReadTitleProperties(c_, wnd, atoms_, LimitsOf(written));
    if (read) {
      AtStep(wnd);
      // A property the window changed since (its type, format or bytes, even to the same text) is its
      // own: it stays as it is.
      const TitleProperties& current = read->properties;
      TitleProperties wanted = current;
      if (read->net_wm_name_whole && current.net_wm_name == written.net_wm_name)
        wanted.net_wm_name = record->own.net_wm_name;
      if (read->wm_name_whole && current.wm_name == written.wm_name) wanted.wm_name = record->own.wm_name;
      WriteTitleProperties(c_, wnd, atoms_, wanted, current);
    }
  }
  // A record that is not wholly ours (cut, malformed) is never trusted: it only goes. Sent after the
  // title's writes, within the grab.
  xcb_delete_property(c_, wnd, record_);
}

}  // namespace tavrel::platform::x11
