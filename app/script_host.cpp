#include "app/script_host.h"

#include "platform/files.h"
#include "platform/text_lines.h"

namespace tavrel {
namespace {

constexpr std::int64_t kScriptVersion = 10;
constexpr std::int64_t kTavrelVersion = 120;

// The values of GetTickCont .. FGUnknown, in publishing order.
std::array<std::int64_t, 11> CurrentValues(const TBatteryStatus& s, std::uint32_t tick) {
  return {tick,
          s.LifePercent(),
          s.LifeTime(),
          s.FullLifeTime(),
          FlagValue(s.ACLineStatus()),
          FlagValue(s.High()),
          FlagValue(s.Low()),
          FlagValue(s.Critical()),
          FlagValue(s.Charging()),
          FlagValue(s.NoBattery()),
          FlagValue(s.Unknown())};
}

// Where GetTickCont stands in kPublishedNames; the values of CurrentValues follow it in order.
constexpr std::size_t kFirstUpdated = 3;

}  // namespace

ScriptHost::ScriptHost(std::vector<std::string> source, const korvo::TKorvoServices& services)
    : interpreter_(std::make_unique<korvo::TKorvo>(services)) {
  interpreter_->Source() = std::move(source);
}

void ScriptHost::SetUp(TBatteryStatus& status, platform::Clock& clock) {
  status.Refresh();
  korvo::TKorvo& k = *interpreter_;
  k.DeclarePrototype().emplace_back(kPrintPrototype);
  k.AddStrVar(kPublishedNames[0], "", false);
  k.AddIntVar(kPublishedNames[1], true, kScriptVersion);
  k.AddIntVar(kPublishedNames[2], true, kTavrelVersion);
  const auto values = CurrentValues(status, clock.TickCount());
  for (std::size_t i = 0; i < values.size(); ++i) k.AddIntVar(kPublishedNames[kFirstUpdated + i], true, values[i]);
}

void ScriptHost::Update(TBatteryStatus& status, platform::Clock& clock) {
  status.Refresh();
  korvo::TKorvo& k = *interpreter_;
  k.SetStrVar(kPublishedNames[0], "");
  const auto values = CurrentValues(status, clock.TickCount());
  for (std::size_t i = 0; i < values.size(); ++i) k.SetIntVar(kPublishedNames[kFirstUpdated + i], values[i]);
}

std::string ScriptHost::Run() {
  interpreter_->Execute();
  return interpreter_->GetStrVar(kPublishedNames[0]);
}

std::vector<std::string> LoadScriptSource(const std::string& path) {
  return platform::SplitLines(platform::ReadFileBytes(path));
}

}  // namespace tavrel
