#pragma once
// Long texts in a dialog: a label lays out and grows with its text, which for a long one takes
// minutes and pushes the buttons off the screen; such a text goes into a scrolled, read-only view of
// bounded size instead.
#include <gtk/gtk.h>

#include <string>

namespace tavrel::dialog {

// Whether text is shown in a scrolled view rather than a label.
bool NeedsScrolledView(const std::string& text);

// A read-only, scrolled view of the UTF-8 text, at most about a screen's third in size.
GtkWidget* NewScrolledTextView(const std::string& text);

}  // namespace tavrel::dialog
