#pragma once
// The label of a dialog button, from the message catalogue.
#include "messages/messages.h"

namespace tavrel::dialog {

// The catalogue's text in the program's language, NUL-terminated for GTK. The English labels are the
// ones GTK uses for its own buttons ("_OK", "_Cancel", "_Yes", ...), so GTK's translation shows them
// in the user's own language where it has one; a label GTK does not know stays English.
const char* ButtonLabel(messages::MessageId id);

}  // namespace tavrel::dialog
