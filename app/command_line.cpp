#include "app/command_line.h"

#include <optional>

#include "platform/files.h"

namespace tavrel {

namespace {

class RealFileProbe : public FileProbe {
 public:
  bool FileExists(const std::string& path) override { return platform::FileExists(path); }
  std::int64_t FileSizeOf(const std::string& path) override { return platform::FileSizeOf(path); }
};

constexpr std::int64_t kScriptSizeLimit = 65536;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::int32_t> ParseInt32(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  bool hex = false;
  if (s.starts_with("0x") || s.starts_with("0X")) {
    hex = true;
    s.remove_prefix(2);
  } else if (!s.empty() && (s.front() == '$' || s.front() == 'x' || s.front() == 'X')) {
    hex = true;
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;

  std::uint64_t value = 0;
  if (hex) {
    // Up to 8 significant digits, taken as the 32-bit two's-complement pattern.
    for (char c : s) {
      int d = HexDigit(c);
      if (d < 0) return std::nullopt;
      value = value * 16 + static_cast<std::uint64_t>(d);
      if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    auto pattern = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    return negative ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(pattern)) : pattern;
  }
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > 2147483648u) return std::nullopt;
  }
  if (!negative && value > 2147483647u) return std::nullopt;
  return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(value)) : static_cast<std::int32_t>(value);
}

}  // namespace

FileProbe& RealFiles() {
  static RealFileProbe probe;
  return probe;
}

std::int32_t IntervalValue(std::string_view argument) { return ParseInt32(argument).value_or(-1); }

CommandLine ReadCommandLine(const std::vector<std::string>& arguments, FileProbe& files) {
  CommandLine line;
  std::int32_t interval = -1;
  for (const std::string& argument : arguments) {
    interval = IntervalValue(argument);
    if (files.FileExists(argument)) {
      line.ScriptFileName = argument;
      // -2 (exists but cannot be measured) counts as small enough.
      if (files.FileSizeOf(line.ScriptFileName) < kScriptSizeLimit) line.ScriptMode = true;
    }
  }
  if (interval < 0 || interval > 1000) interval = 100;
  line.Interval = interval;
  line.RepeatCount = interval > 0 ? 1000 / interval : 1000;
  return line;
}

}  // namespace tavrel
