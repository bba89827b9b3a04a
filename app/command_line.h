#pragma once
// The command-line rules: every argument is read once as an interval and once as a script file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

struct CommandLine {
  bool ScriptMode = false;
  std::string ScriptFileName;
  std::int32_t Interval = 100;    // milliseconds, 0..1000
  std::int32_t RepeatCount = 10;  // caption refreshes per cycle
};

// The file questions the rules ask; the real one answers from the file system.
class FileProbe {
 public:
  virtual ~FileProbe() = default;
  virtual bool FileExists(const std::string& path) = 0;          // exists and is not a directory
  virtual std::int64_t FileSizeOf(const std::string& path) = 0;  // -1 missing, -2 cannot be measured
};

FileProbe& RealFiles();

// A script file must be smaller than this many bytes.
inline constexpr std::int64_t kScriptSizeLimit = 65536;

// The argument as a signed 32-bit number: leading blanks, a sign, decimal digits or hexadecimal ones
// after "$", "x" or "0x"; -1 for anything else, a number followed by other characters included.
std::int32_t IntervalValue(std::string_view argument);

CommandLine ReadCommandLine(const std::vector<std::string>& arguments, FileProbe& files = RealFiles());

}  // namespace tavrel
