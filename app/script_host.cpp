/*
 * Wraps the interpreter for script mode. The constructor hands it the lines, SetUp declares every
 * name once, and each cycle Update only sets those names again before Run executes the whole
 * script and reads `result`.
 */
#include "app/script_host.h"

#include "app/command_line.h"
#include "platform/files.h"
#include "platform/text_lines.h"

namespace tavrel {

ScriptHost::ScriptHost(std::vector<std::string> source, const korvo::TKorvoServices& services)
    : interpreter_(std::make_unique<korvo::TKorvo>(services)) {
  interpreter_->Source() = std::move(source);
}

void ScriptHost::SetUp(TBatteryStatus& status, platform::Clock& clock) {
  status.Refresh();
  korvo::TKorvo& k = *interpreter_;
  k.DeclarePrototype().emplace_back(kPrintPrototype);
  k.AddStrVar(kResultName, "", false);
  const std::uint32_t tick = clock.TickCount();
  // Every published integer is declared read-only here with its value at set-up; the ones never
  // updated, ScVer and TvVer, keep exactly these values.
  for (const PublishedInteger& published : kPublishedIntegers) {
    k.AddIntVar(published.name, true, published.value(status, tick));
  }
}

void ScriptHost::Update(TBatteryStatus& status, platform::Clock& clock) {
  status.Refresh();
  korvo::TKorvo& k = *interpreter_;
  k.SetStrVar(kResultName, "");
  const std::uint32_t tick = clock.TickCount();
  for (const PublishedInteger& published : kPublishedIntegers) {
    if (published.updated) k.SetIntVar(published.name, published.value(status, tick));
  }
}

std::string ScriptHost::Run() {
  interpreter_->Execute();
  return interpreter_->GetStrVar(kResultName);
}

// The read is capped one byte below kScriptSizeLimit, so a file of exactly the limit already
// counts as too big.
std::vector<std::string> LoadScriptSource(const std::string& path) {
  // Smaller than the limit, as the command line demands; checked again on what is actually read.
  return platform::SplitLines(platform::ReadRegularFile(path, static_cast<std::size_t>(kScriptSizeLimit - 1)));
}

}  // namespace tavrel
