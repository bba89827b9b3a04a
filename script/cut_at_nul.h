#pragma once
// A text stored in an interpreter record ends at its first NUL byte.
#include <string>

#include "platform/nul_end.h"

namespace korvo {

using tavrel::platform::UpToNul;

inline void CutAtNul(std::string& text) { text.resize(UpToNul(text).size()); }

}  // namespace korvo
