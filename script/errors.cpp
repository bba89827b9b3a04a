#include "script/errors.h"

namespace korvo {

std::string FormatMessage(std::string_view pattern, std::string_view arg) {
  std::string out(pattern);
  if (auto at = out.find("%s"); at != std::string::npos) out.replace(at, 2, arg);
  return out;
}

void ThrowScript(std::string_view pattern, std::string_view arg) { throw EScriptError(FormatMessage(pattern, arg)); }

void ThrowArithmetic(std::string_view message) { throw EArithmeticError(std::string(message)); }

}  // namespace korvo
