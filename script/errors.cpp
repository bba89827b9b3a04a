/*
 * Builds the engine's exceptions from catalogue messages: FormatMessage renders the text once in
 * the program's language, and the constructor keeps the id and word so that Text can render the
 * message again in another language.
 */
#include "script/errors.h"

namespace korvo {

EKorvoBase::EKorvoBase(const CatalogueMessage& message)
    : std::runtime_error(message.text), entry_(message.id), word_(message.word) {}

std::string EKorvoBase::Text(Language language) const {
  // A text from outside the catalogue is returned unchanged.
  if (!entry_) return what();
  return tavrel::messages::FormatText(*entry_, {word_}, language);
}

CatalogueMessage FormatMessage(MessageId id, std::string_view word) {
  return {id, std::string(word), tavrel::messages::FormatText(id, {word})};
}

void ThrowScript(MessageId id, std::string_view word) { throw EScriptError(FormatMessage(id, word)); }

void ThrowScriptAt(const char* spot, MessageId id, std::string_view word) {
  EScriptError error(FormatMessage(id, word));
  // The error is new, so this first mark is the one that counts.
  error.MarkSpot(spot);
  throw error;
}

void ThrowArithmetic(MessageId id) { throw EArithmeticError(FormatMessage(id)); }

void ThrowArithmeticAt(const char* spot, MessageId id) {
  EArithmeticError error(FormatMessage(id));
  error.MarkSpot(spot);
  throw error;
}

void ThrowOutOfMemory() { throw EOutOfMemory(FormatMessage(MessageId::OutOfMemory)); }

}  // namespace korvo
