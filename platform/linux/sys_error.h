#pragma once
// Error texts for failed system calls, naming the call: "shm_open: EACCES (Permission denied)".
#include <cstring>
#include <string>

namespace tavrel::platform {

inline std::string SysCallError(const std::string& call, int err) {
  const char* name = strerrorname_np(err);
  std::string text = call + ": " + (name ? name : std::to_string(err));
  text += " (";
  text += std::strerror(err);
  text += ")";
  return text;
}

}  // namespace tavrel::platform
