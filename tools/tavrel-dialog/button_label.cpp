#include "tools/tavrel-dialog/button_label.h"

#include <gtk/gtk.h>

namespace tavrel::dialog {

namespace {

// The translation domain of GTK 3's own texts.
constexpr char kGtkDomain[] = "gtk30";

}  // namespace

const char* ButtonLabel(messages::MessageId id) {
  const char* text = messages::MessageText(id).data();
  if (messages::MessageLanguage() != messages::Language::English) return text;
  return g_dgettext(kGtkDomain, text);
}

}  // namespace tavrel::dialog
