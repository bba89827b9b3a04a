#include "platform/linux/x11_title_keeper.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/x11_server_grab.h"
#include "platform/linux/x11_title_record.h"
#include "platform/linux/xcb_reply.h"

namespace tavrel::platform::x11 {
namespace {

// Windows looked at when searching the tree for records.
constexpr std::size_t kMaxWindowsSearched = 1 << 16;
// Record reads sent before their replies are taken.
constexpr std::size_t kBatch = 256;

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
  const std::string record = EncodeTitleRecord({own, std::string(inserted), std::string(title)});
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

void TitleKeeper::RepairAll(xcb_window_t root) {
  // Every window of the tree: clients sit below the frames a window manager gives them.
  std::vector<xcb_window_t> windows;
  std::deque<xcb_window_t> queue{root};
  while (!queue.empty() && windows.size() < kMaxWindowsSearched) {
    const xcb_window_t wnd = queue.front();
    queue.pop_front();
    windows.push_back(wnd);
    const auto tree = Fetch(xcb_query_tree_reply, c_, xcb_query_tree(c_, wnd));
    if (!tree) continue;  // gone meanwhile
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    queue.insert(queue.end(), children, children + xcb_query_tree_children_length(tree.get()));
  }
  // Asked for without a size limit of their own, but only up to one longer than any record of ours:
  // a longer one is not ours.
  constexpr auto kLongs = static_cast<std::uint32_t>(kMaxTitleRecordBytes / 4 + 1);
  for (std::size_t start = 0; start < windows.size(); start += kBatch) {
    const std::size_t end = std::min(windows.size(), start + kBatch);
    std::vector<xcb_get_property_cookie_t> cookies;
    for (std::size_t i = start; i < end; ++i)
      cookies.push_back(xcb_get_property(c_, 0, windows[i], record_, XCB_GET_PROPERTY_TYPE_ANY, 0, kLongs));
    std::vector<std::size_t> carrying;
    std::vector<PropertyRead> records;
    for (std::size_t i = start; i < end; ++i) {
      const auto reply = Fetch(xcb_get_property_reply, c_, cookies[i - start]);
      if (!reply || reply->type == XCB_ATOM_NONE) continue;
      PropertyRead read;
      read.value.type = reply->type;
      read.value.format = reply->format;
      const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
      read.value.bytes.assign(data, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
      read.whole = reply->bytes_after == 0;
      carrying.push_back(i);
      records.push_back(std::move(read));
    }
    for (std::size_t k = 0; k < carrying.size(); ++k) Repair(windows[carrying[k]], records[k]);
  }
  // Once the reply is in, the server has carried out every removal sent before it.
  static_cast<void>(Fetch(xcb_get_input_focus_reply, c_, xcb_get_input_focus(c_)));
}

void TitleKeeper::Repair(xcb_window_t wnd, const std::optional<PropertyRead>& record) {
  // A record that is not wholly ours (another type, cut, malformed) is never trusted: it only goes.
  std::optional<TitleRecord> decoded;
  if (record && record->whole && record->value.type == record_ && record->value.format == 8)
    decoded = DecodeTitleRecord(record->value.bytes);
  if (decoded) {
    const std::optional<TitleRead> read = ReadTitleProperties(c_, wnd, atoms_);
    // A title the window changed since is its own: it stays as it is.
    if (read && read->whole && TitleText(read->properties, atoms_, codec_) == decoded->written)
      WriteTitleProperties(c_, wnd, atoms_, decoded->own, read->properties);
  }
  xcb_delete_property(c_, wnd, record_);
}

}  // namespace tavrel::platform::x11
