/*
 * Runs a modal GTK input dialog with OK and Cancel, and returns the entry's text on OK and nothing
 * on Cancel or close. A prompt that NeedsScrolledView judges too long goes into a scrolled text
 * view below an empty label.
 */
#include "tools/tavrel-dialog/input_box.h"

#include <gtk/gtk.h>

#include <algorithm>

#include "messages/messages.h"
#include "tools/tavrel-dialog/button_label.h"
#include "tools/tavrel-dialog/long_text_view.h"

namespace tavrel::dialog {

namespace {

constexpr gint kMaxLength = 255;  // characters

void SelectAll(GtkWidget* entry, gpointer) { gtk_editable_select_region(GTK_EDITABLE(entry), 0, -1); }

}  // namespace

std::optional<std::string> RunInputBox(const std::string& title, const std::string& prompt,
                                       const std::string& default_text) {
  using messages::MessageId;
  GtkWidget* dialog =
      gtk_dialog_new_with_buttons(title.c_str(), nullptr, GTK_DIALOG_MODAL, ButtonLabel(MessageId::ButtonOk),
                                  GTK_RESPONSE_OK, ButtonLabel(MessageId::ButtonCancel), GTK_RESPONSE_CANCEL, nullptr);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
  gtk_window_set_default_size(GTK_WINDOW(dialog), 360, -1);
  // Together with the entry's activates-default below, Enter in the entry answers OK.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);

  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  gtk_container_set_border_width(GTK_CONTAINER(content), 12);
  gtk_box_set_spacing(GTK_BOX(content), 6);

  const bool scrolled = NeedsScrolledView(prompt);
  GtkWidget* label = gtk_label_new(scrolled ? "" : prompt.c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_box_pack_start(GTK_BOX(content), label, FALSE, FALSE, 0);
  if (scrolled) gtk_box_pack_start(GTK_BOX(content), NewScrolledTextView(prompt), TRUE, TRUE, 0);

  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_text(GTK_ENTRY(entry), default_text.c_str());
  // The limit holds for typing; a longer default is shown whole rather than cut.
  const auto default_length = static_cast<gint>(g_utf8_strlen(default_text.c_str(), -1));
  gtk_entry_set_max_length(GTK_ENTRY(entry), std::max(kMaxLength, default_length));
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  gtk_label_set_mnemonic_widget(GTK_LABEL(label), entry);
  gtk_box_pack_start(GTK_BOX(content), entry, FALSE, FALSE, 0);
  // The selection is set now and again when the entry is realized, which happens when
  // gtk_dialog_run shows the dialog, so the default text is selected when it appears.
  g_signal_connect(entry, "realize", G_CALLBACK(SelectAll), nullptr);

  gtk_widget_show_all(content);
  gtk_widget_grab_focus(entry);
  SelectAll(entry, nullptr);

  std::optional<std::string> answer;
  // The entry's text is copied into answer before the dialog is destroyed, since GTK owns that
  // string.
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK) answer = gtk_entry_get_text(GTK_ENTRY(entry));
  gtk_widget_destroy(dialog);
  return answer;
}

}  // namespace tavrel::dialog
