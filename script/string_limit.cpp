/*
 * Raises the too-long error behind the header's inline string checks.
 */
#include "script/string_limit.h"

#include <string>

#include "script/errors.h"

namespace korvo {

void ThrowStringTooLong(std::size_t limit) { ThrowScript(MessageId::StringTooLong, std::to_string(limit)); }

}  // namespace korvo
