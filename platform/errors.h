#pragma once
// Exceptions raised by platform services. Messages are shown to the user as they stand.
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "messages/messages.h"

namespace tavrel::platform {

// A platform service failed in a way the program cannot carry on from (lost X connection, ...).
class PlatformError : public std::runtime_error {
 public:
  // A text from outside the catalogue, such as a failed system call's.
  using std::runtime_error::runtime_error;
  // The row id with its placeholders replaced by words, in the program's message language.
  PlatformError(messages::MessageId id, std::initializer_list<std::string_view> words)
      : std::runtime_error(messages::FormatText(id, words)), entry_(id), words_(words.begin(), words.end()) {}

  // The catalogue row of the message; none for a text from outside the catalogue.
  std::optional<messages::MessageId> Entry() const { return entry_; }
  // The words put in place of the row's placeholders, in order.
  const std::vector<std::string>& Words() const { return words_; }
  // The message in language; a text from outside the catalogue is the same in every language.
  std::string Text(messages::Language language) const {
    if (!entry_) return what();
    return messages::FormatText(*entry_, std::vector<std::string_view>(words_.begin(), words_.end()), language);
  }

 private:
  std::optional<messages::MessageId> entry_;
  std::vector<std::string> words_;
};

// A file or named object could not be created or opened.
class EFCreateError : public PlatformError {
 public:
  using PlatformError::PlatformError;
};

}  // namespace tavrel::platform
