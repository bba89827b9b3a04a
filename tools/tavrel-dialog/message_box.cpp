/*
 * Builds and runs modal GTK message boxes from one flags word, whose lowest four bits pick the
 * button set, the next four the icon style and the next four the default button. RunMessageBox
 * decodes the flags with ButtonSetFor and IconFor and builds the window with NewMessageDialog. It
 * then adds buttons whose GTK response ids are the button codes themselves, and runs the dialog
 * until a nonzero code comes back. RunErrorBox shares the same builder, with error styling and a
 * single OK.
 */
#include "tools/tavrel-dialog/message_box.h"

#include <gtk/gtk.h>

#include <vector>

#include "messages/messages.h"
#include "tools/tavrel-dialog/button_label.h"
#include "tools/tavrel-dialog/long_text_view.h"

namespace tavrel::dialog {

namespace {

// Button codes as the original platform numbers them.
enum ButtonCode : int {
  kIdOk = 1,
  kIdCancel = 2,
  kIdAbort = 3,
  kIdRetry = 4,
  kIdIgnore = 5,
  kIdYes = 6,
  kIdNo = 7,
  kIdTryAgain = 10,
  kIdContinue = 11,
};

// Flags 0x123 decode to button set 3 (Yes, No, Cancel), icon 0x20 (question) and default index 1
// (No).
constexpr std::uint32_t kButtonSetMask = 0x0000000F;
constexpr std::uint32_t kIconMask = 0x000000F0;
constexpr std::uint32_t kDefaultButtonMask = 0x00000F00;

struct ButtonSet {
  std::vector<int> codes;
  // escape_code is 0 only in sets 2 and 4; in those RunMessageBox makes the window undeletable and
  // refuses its close event.
  int escape_code;  // the answer of Escape and the close button; 0 when they do nothing
};

// The button order in each set is the left-to-right order in the box, and the index that the
// default-button bits select.
std::optional<ButtonSet> ButtonSetFor(std::uint32_t flags) {
  switch (flags & kButtonSetMask) {
    case 0:
      return ButtonSet{{kIdOk}, kIdOk};
    case 1:
      return ButtonSet{{kIdOk, kIdCancel}, kIdCancel};
    case 2:
      return ButtonSet{{kIdAbort, kIdRetry, kIdIgnore}, 0};
    case 3:
      return ButtonSet{{kIdYes, kIdNo, kIdCancel}, kIdCancel};
    case 4:
      return ButtonSet{{kIdYes, kIdNo}, 0};
    case 5:
      return ButtonSet{{kIdRetry, kIdCancel}, kIdCancel};
    case 6:
      return ButtonSet{{kIdCancel, kIdTryAgain, kIdContinue}, kIdCancel};
    default:
      return std::nullopt;
  }
}

using messages::MessageId;

// Each button's label, one row a button.
struct ButtonLabelRow {
  int code;
  MessageId label;
};
constexpr ButtonLabelRow kButtonLabels[] = {
    {kIdOk, MessageId::ButtonOk},
    {kIdCancel, MessageId::ButtonCancel},
    {kIdAbort, MessageId::ButtonAbort},
    {kIdRetry, MessageId::ButtonRetry},
    {kIdIgnore, MessageId::ButtonIgnore},
    {kIdYes, MessageId::ButtonYes},
    {kIdNo, MessageId::ButtonNo},
    {kIdTryAgain, MessageId::ButtonTryAgain},
    {kIdContinue, MessageId::ButtonContinue},
};

// Gives the catalogue label for a code, or "?" for a code with no row in kButtonLabels.
const char* CodeLabel(int code) {
  for (const ButtonLabelRow& row : kButtonLabels) {
    if (row.code == code) return ButtonLabel(row.label);
  }
  return "?";
}

struct IconStyle {
  GtkMessageType type;
  const char* icon_name;  // nullptr: no icon
};

IconStyle IconFor(std::uint32_t flags) {
  switch (flags & kIconMask) {
    case 0x10:
      return {GTK_MESSAGE_ERROR, "dialog-error"};
    case 0x20:
      return {GTK_MESSAGE_QUESTION, "dialog-question"};
    case 0x30:
      return {GTK_MESSAGE_WARNING, "dialog-warning"};
    case 0x40:
      return {GTK_MESSAGE_INFO, "dialog-information"};
    default:
      return {GTK_MESSAGE_OTHER, nullptr};
  }
}

// A box without a Cancel answer cannot be dismissed: Escape and the close button are refused.
gboolean RefuseClose(GtkWidget*, GdkEvent*, gpointer) { return TRUE; }

// GTK 3 message dialogs no longer draw an icon; put one beside the text as the box's style asks.
void AddIcon(GtkWidget* dialog, const char* icon_name) {
  GtkWidget* message_area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
  GtkWidget* row = gtk_widget_get_parent(message_area);
  // The icon goes into the box that holds the message area; if that parent is not a box, the
  // dialog keeps no icon.
  if (row == nullptr || !GTK_IS_BOX(row)) return;
  GtkWidget* image = gtk_image_new_from_icon_name(icon_name, GTK_ICON_SIZE_DIALOG);
  gtk_widget_set_valign(image, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(row), image, FALSE, FALSE, 0);
  // Packing appends the image, so it is moved to position 0 to stand left of the text.
  gtk_box_reorder_child(GTK_BOX(row), image, 0);
  gtk_box_set_spacing(GTK_BOX(row), 12);
  gtk_widget_show(image);
}

// Message text reads from the left edge, line by line, as in the boxes scripts were written for.
void AlignTextLeft(GtkWidget* widget, gpointer) {
  if (!GTK_IS_LABEL(widget)) return;
  gtk_label_set_xalign(GTK_LABEL(widget), 0.0f);
  gtk_label_set_justify(GTK_LABEL(widget), GTK_JUSTIFY_LEFT);
  gtk_widget_set_halign(widget, GTK_ALIGN_START);
}

GtkWidget* NewMessageDialog(const std::string& title, const std::string& text, GtkMessageType type) {
  const bool scrolled = NeedsScrolledView(text);
  GtkWidget* dialog =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, type, GTK_BUTTONS_NONE, "%s", scrolled ? "" : text.c_str());
  GtkWidget* message_area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
  // Only labels already in the message area are aligned, so the scrolled view added after is
  // untouched.
  gtk_container_foreach(GTK_CONTAINER(message_area), AlignTextLeft, nullptr);
  if (scrolled) gtk_box_pack_start(GTK_BOX(message_area), NewScrolledTextView(text), TRUE, TRUE, 0);
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  // Nothing of ours is on screen to own the box: it must not open behind the window the user works in.
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  return dialog;
}

}  // namespace

std::optional<int> RunMessageBox(const std::string& title, const std::string& text, std::uint32_t flags) {
  const std::optional<ButtonSet> buttons = ButtonSetFor(flags);
  if (!buttons) return std::nullopt;
  const IconStyle icon = IconFor(flags);

  GtkWidget* dialog = NewMessageDialog(title, text, icon.type);
  if (icon.icon_name != nullptr) AddIcon(dialog, icon.icon_name);
  for (int code : buttons->codes) gtk_dialog_add_button(GTK_DIALOG(dialog), CodeLabel(code), code);

  // The default index is clamped to the set: flags 0x304 ask for index 3 in the two-button set 4,
  // so Yes (index 0) becomes the default.
  std::size_t default_index = (flags & kDefaultButtonMask) >> 8;
  if (default_index >= buttons->codes.size()) default_index = 0;
  const int default_code = buttons->codes[default_index];
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), default_code);
  if (GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), default_code)) {
    gtk_widget_grab_focus(button);
  }
  if (buttons->escape_code == 0) {
    gtk_window_set_deletable(GTK_WINDOW(dialog), FALSE);
    g_signal_connect(dialog, "delete-event", G_CALLBACK(RefuseClose), nullptr);
  }

  int answer = 0;
  // Positive responses are button codes. Close and outside destruction map to escape_code, and any
  // other response shows the box again. When escape_code is 0, outside destruction still ends the
  // loop, and 0 is returned.
  while (answer == 0) {
    const int response = gtk_dialog_run(GTK_DIALOG(dialog));
    if (response > 0) {
      answer = response;
    } else if (response == GTK_RESPONSE_DELETE_EVENT || response == GTK_RESPONSE_NONE) {
      answer = buttons->escape_code;
      if (answer == 0 && response == GTK_RESPONSE_NONE) break;  // destroyed from outside
    }
  }
  gtk_widget_destroy(dialog);
  return answer;
}

void RunErrorBox(const std::string& title, const std::string& text) {
  GtkWidget* dialog = NewMessageDialog(title, text, GTK_MESSAGE_ERROR);
  AddIcon(dialog, "dialog-error");
  // Here the response is GTK_RESPONSE_OK, not a button code, since the answer is discarded.
  gtk_dialog_add_button(GTK_DIALOG(dialog), ButtonLabel(MessageId::ButtonOk), GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

}  // namespace tavrel::dialog
