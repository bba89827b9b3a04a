#include "platform/linux/x11_window_titles.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/linux/sigpipe_guard.h"
#include "platform/linux/x11_title_properties.h"

namespace tavrel::platform::x11 {
namespace {

// The length of a property's value, as a read limit.
std::uint32_t ByteCount(const PropertyValue& value) {
  return static_cast<std::uint32_t>(std::min<std::size_t>(value.bytes.size(), kMaxTitlePropertyBytes));
}

}  // namespace

std::string ReadWindowTitle(Connection& connection, xcb_window_t wnd) {
  if (wnd == XCB_WINDOW_NONE) return {};
  PropertyCache& cache = connection.cache();
  if (const PropertyCache::Title* known = cache.FindTitle(wnd)) return known->text;
  SigpipeGuard guard;
  connection.WatchOnce(wnd);
  // A title longer than the limit is read only as far as needed to tell, unless it is the length we
  // wrote: ours may pass the limit by our text.
  constexpr auto kLimit = static_cast<std::uint32_t>(kMaxTitleBytes);
  TitleLimits limits{kLimit, kLimit};
  if (const TitleProperties* written = connection.keeper().Written(wnd)) {
    limits.net_wm_name = std::max(limits.net_wm_name, ByteCount(written->net_wm_name));
    limits.wm_name = std::max(limits.wm_name, ByteCount(written->wm_name));
  }
  const TitleAtoms atoms = connection.atoms().ForTitles();
  const std::optional<TitleRead> read = ReadTitleProperties(connection.Xcb(), wnd, atoms, limits);
  if (!read) return {};  // gone, and not kept: the id may come back
  PropertyCache::Title title{TitleText(read->properties, atoms, connection.codec()),
                             read->properties.net_wm_name.Present()};
  // A title too long or changing while its pieces were read is not kept: the change event of one
  // that changed has it read again.
  // The write computed from this title compares both properties with those it was read from.
  connection.keeper().Seen(wnd, read->whole ? std::optional(read->properties) : std::nullopt);
  if (read->whole) {
    cache.SetTitle(wnd, title);
  } else if (title.text.size() > kMaxTitleBytes + 1) {
    title.text.resize(kMaxTitleBytes + 1);
  }
  return title.text;
}

TitleWrite WriteWindowTitle(Connection& connection, xcb_window_t wnd, std::optional<std::string_view> expected,
                            std::string_view text, std::string_view inserted) {
  if (wnd == XCB_WINDOW_NONE) return TitleWrite::kGone;
  SigpipeGuard guard;
  // The title read next is the one the server holds after this step, written or not.
  connection.cache().ForgetTitle(wnd);
  return connection.keeper().Write(wnd, expected, text, inserted);
}

void RepairWindowTitles(Connection& connection) {
  SigpipeGuard guard;
  connection.keeper().RepairAll(connection.root());
}

}  // namespace tavrel::platform::x11
