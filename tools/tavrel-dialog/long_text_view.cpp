#include "tools/tavrel-dialog/long_text_view.h"

#include <algorithm>

namespace tavrel::dialog {

namespace {

// Beyond these a label becomes slow and taller than the screen.
constexpr std::size_t kMaxLabelBytes = 4096;
constexpr long kMaxLabelLines = 30;

}  // namespace

bool NeedsScrolledView(const std::string& text) {
  return text.size() > kMaxLabelBytes || std::count(text.begin(), text.end(), '\n') > kMaxLabelLines;
}

GtkWidget* NewScrolledTextView(const std::string& text) {
  GtkWidget* view = gtk_text_view_new();
  gtk_text_view_set_editable(GTK_TEXT_VIEW(view), FALSE);
  gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(view), FALSE);
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD_CHAR);
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), text.c_str(),
                           static_cast<gint>(std::min<std::size_t>(text.size(), G_MAXINT)));
  // Keys go to the buttons, as in a box with a label.
  gtk_widget_set_can_focus(view, FALSE);
  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_size_request(scrolled, 560, 320);
  gtk_container_add(GTK_CONTAINER(scrolled), view);
  gtk_widget_show_all(scrolled);
  return scrolled;
}

}  // namespace tavrel::dialog
