#include "script/errors.h"

namespace korvo {

EKorvoBase::EKorvoBase(const CatalogueMessage& message)
    : std::runtime_error(message.text), entry_(message.id), word_(message.word) {}

std::string EKorvoBase::Text(Language language) const {
  if (!entry_) return what();
  return tavrel::platform::FormatText(*entry_, {word_}, language);
}

CatalogueMessage FormatMessage(MessageId id, std::string_view word) {
  return {id, std::string(word), tavrel::platform::FormatText(id, {word})};
}

void ThrowScript(MessageId id, std::string_view word) { throw EScriptError(FormatMessage(id, word)); }

void ThrowArithmetic(MessageId id) { throw EArithmeticError(FormatMessage(id)); }

void ThrowOutOfMemory() { throw EOutOfMemory(FormatMessage(msg::kOutOfMemory)); }

}  // namespace korvo
