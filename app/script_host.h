#pragma once
// The interpreter's host in script mode: it publishes the power status to the user's script as
// read-only integers, runs the script once per cycle and takes the text the script leaves in `result`.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/battery_status.h"
#include "platform/clock.h"
#include "script/korvo.h"

namespace tavrel {

// The STRING the script leaves its caption text in: writable, emptied before every run.
inline constexpr std::string_view kResultName = "result";

inline constexpr std::int64_t kScriptVersion = 10;
inline constexpr std::int64_t kTavrelVersion = 120;

// One read-only INTEGER published to scripts: its name, whether every cycle brings it up to date (else
// it keeps its set-up value), and how its value comes from the status snapshot and the cycle's tick.
struct PublishedInteger {
  std::string_view name;
  bool updated;
  std::int64_t (*value)(const TBatteryStatus& status, std::uint32_t tick);
};

// The published integers, in the order they are defined (after kResultName).
inline constexpr auto kPublishedIntegers = std::to_array<PublishedInteger>({
    {"ScVer", false, [](const TBatteryStatus&, std::uint32_t) { return kScriptVersion; }},
    {"TvVer", false, [](const TBatteryStatus&, std::uint32_t) { return kTavrelVersion; }},
    {"GetTickCont", true, [](const TBatteryStatus&, std::uint32_t tick) -> std::int64_t { return tick; }},
    {"SLifePer", true, [](const TBatteryStatus& s, std::uint32_t) -> std::int64_t { return s.LifePercent(); }},
    {"SLifeTime", true, [](const TBatteryStatus& s, std::uint32_t) -> std::int64_t { return s.LifeTime(); }},
    {"SFullTime", true, [](const TBatteryStatus& s, std::uint32_t) -> std::int64_t { return s.FullLifeTime(); }},
    {"SChargeTime", true, [](const TBatteryStatus& s, std::uint32_t) -> std::int64_t { return s.ChargeTime(); }},
    {"FGACLine", true, [](const TBatteryStatus& s, std::uint32_t) { return FlagValue(s.ACLineStatus()); }},
    {"FGHigh", true, [](const TBatteryStatus& s, std::uint32_t) { return FlagValue(s.High()); }},
    {"FGLow", true, [](const TBatteryStatus& s, std::uint32_t) { return FlagValue(s.Low()); }},
    {"FGCritical", true, [](const TBatteryStatus& s, std::uint32_t) { return FlagValue(s.Critical()); }},
    {"FGCharging", true, [](const TBatteryStatus& s, std::uint32_t) { return FlagValue(s.Charging()); }},
    {"FGNobattery", true, [](const TBatteryStatus& s, std::uint32_t) { return FlagValue(s.NoBattery()); }},
    {"FGUnknown", true, [](const TBatteryStatus& s, std::uint32_t) { return FlagValue(s.Unknown()); }},
});

// The host routine every script may name; nothing serves it, so running a call of it ends the run.
inline constexpr std::string_view kPrintPrototype = "procedure Print(S:String);Index 1;";

class ScriptHost {
 public:
  // First half of the set-up: the interpreter with the script's lines as its Source.
  ScriptHost(std::vector<std::string> source, const korvo::TKorvoServices& services);

  // Second half: a fresh snapshot, the Print prototype and the published names with their values.
  void SetUp(TBatteryStatus& status, platform::Clock& clock);
  // The first three steps of a cycle: a fresh snapshot, `result` emptied, the published values updated.
  void Update(TBatteryStatus& status, platform::Clock& clock);
  // The rest of a cycle: one run of the script, and the text it left in `result`.
  std::string Run();
  std::string Cycle(TBatteryStatus& status, platform::Clock& clock) {
    Update(status, clock);
    return Run();
  }

  korvo::TKorvo& Interpreter() { return *interpreter_; }
  const korvo::TKorvo& Interpreter() const { return *interpreter_; }

 private:
  std::unique_ptr<korvo::TKorvo> interpreter_;
};

// The script file's lines: the whole file as bytes, split at CR LF, lone CR or lone LF; a NUL ends the
// text. Throws PlatformError naming the file when it cannot be read, is no regular file (a FIFO or
// device is no script), or holds kScriptSizeLimit bytes or more, counted on the bytes read.
std::vector<std::string> LoadScriptSource(const std::string& path);

}  // namespace tavrel
