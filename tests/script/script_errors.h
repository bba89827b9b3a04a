#pragma once
// Runs an action that must fail and names what it raised: "script: <message>", "arithmetic: ...",
// "convert: ...", or "no error" when it returned.
#include <functional>
#include <string>

#include "script/errors.h"

namespace korvo::testing_support {

inline std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EScriptError& e) {
    return std::string("script: ") + e.what();
  } catch (const EArithmeticError& e) {
    return std::string("arithmetic: ") + e.what();
  } catch (const EConvertError& e) {
    return std::string("convert: ") + e.what();
  }
  return "no error";
}

}  // namespace korvo::testing_support
