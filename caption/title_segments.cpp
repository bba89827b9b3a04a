/*
 * Keeps the three caption slots in a fixed array, indexed by kPrefix, kInserted and kSuffix, and
 * joins them in that order.
 */
#include "caption/title_segments.h"

#include <cassert>
#include <utility>

namespace tavrel::caption {

void TLiStr::Clear() {
  for (std::string& item : FItems) item.clear();
}

std::string TLiStr::Join() const {
  std::string joined;
  // Reserving the three sizes up front lets the loop append without regrowing the string.
  joined.reserve(FItems[0].size() + FItems[1].size() + FItems[2].size());
  for (const std::string& item : FItems) joined += item;
  return joined;
}

const std::string& TLiStr::GetItem(int index) const {
  assert(index >= 0 && index < FCount);
  return FItems[static_cast<std::size_t>(index)];
}

void TLiStr::SetItem(int index, std::string text) {
  assert(index >= 0 && index < FCount);
  FItems[static_cast<std::size_t>(index)] = std::move(text);
}

}  // namespace tavrel::caption
