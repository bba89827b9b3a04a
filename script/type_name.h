#pragma once
// The type names of prototype lines and VAR sections.
#include "script/krv_parser.h"
#include "script/tables.h"

namespace korvo {

// The current token as a type name, INTEGER, REAL or STRING in any letter case; -1 for any other token.
inline int TypeName(const TKRVParser& P) {
  if (P.Is("INTEGER")) return vtInteger;
  if (P.Is("REAL")) return vtReal;
  if (P.Is("STRING")) return vtString;
  return -1;
}

}  // namespace korvo
