/*
 * Turns the argument list into settings by parsing each argument both as an interval and as a
 * possible script file, with the last match of each winning. File questions go through FileProbe,
 * so a different probe can replace RealFiles.
 */
#include "app/command_line.h"

#include <optional>

#include "app/whole_number.h"
#include "platform/files.h"

namespace tavrel {

namespace {

class RealFileProbe : public FileProbe {
 public:
  bool FileExists(const std::string& path) override { return platform::FileExists(path); }
  std::int64_t FileSizeOf(const std::string& path) override { return platform::FileSizeOf(path); }
};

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
  // A negative hexadecimal number negates the 32-bit pattern, so "-$10" becomes 0xFFFFFFF0 and
  // then -16.
  if (hex) {
    // Up to 8 significant digits, taken as the 32-bit two's-complement pattern.
    const auto value = ParseMagnitude(s, 16, 0xFFFFFFFFu);
    if (!value) return std::nullopt;
    const auto pattern = static_cast<std::uint32_t>(*value);
    return static_cast<std::int32_t>(negative ? 0u - pattern : pattern);
  }
  // The limit admits 2147483648 only after a minus sign, so -2147483648 parses but 2147483648
  // fails.
  const auto value = ParseMagnitude(s, 10, negative ? 2147483648u : 2147483647u);
  if (!value) return std::nullopt;
  return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(*value) : static_cast<std::int64_t>(*value));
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
    // This is overwritten on every pass, so only the last argument counts, and a trailing script
    // name sets it to -1.
    interval = IntervalValue(argument);
    if (files.FileExists(argument)) {
      line.ScriptFileName = argument;
      // -2 (exists but cannot be measured) counts as small enough.
      if (files.FileSizeOf(line.ScriptFileName) < kScriptSizeLimit) line.ScriptMode = true;
    }
  }
  // Any value out of range, including -1 from a failed parse, falls back to 100 milliseconds.
  if (interval < 0 || interval > 1000) interval = 100;
  line.Interval = interval;
  // For example, an interval of 30 gives 1000 / 30 = 33 refreshes, and an interval of 0 gets 1000.
  line.RepeatCount = interval > 0 ? 1000 / interval : 1000;
  return line;
}

}  // namespace tavrel
