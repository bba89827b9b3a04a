#include "app/error_text.h"

#include <new>

#include "platform/messages.h"

namespace tavrel {

std::string ErrorText(const std::exception& error) {
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) {
    return std::string(platform::MessageText(platform::MessageId::OutOfMemory));
  }
  return error.what();
}

}  // namespace tavrel
