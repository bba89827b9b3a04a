#pragma once
// The language the user reads, which the programs' own texts are shown in.
#include "messages/messages.h"

namespace tavrel::platform {

// Original for a Japanese user (on Linux also in the C and POSIX locales), English for everyone else.
messages::Language UserLanguage();

}  // namespace tavrel::platform
