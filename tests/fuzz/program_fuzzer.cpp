// Runs arbitrary bytes as a whole script through Execute, twice, on a host with variables, host
// objects, host routines and a ProcParam event. Every failure must be one of the engine's own
// exceptions. Endless loops are legal scripts, so the message hook, which the executor calls at the
// start of every statement list (so at least once per loop iteration), ends a run after a step budget,
// and also once a string variable has grown past a size limit.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/message_pump.h"
#include "script/korvo.h"

namespace {

struct BudgetSpent {};

constexpr int kSteps = 3000;
constexpr std::size_t kMaxString = 64 * 1024;

class BudgetPump : public tavrel::platform::MessagePump {
 public:
  void ProcessMessages() override {
    if (++FSteps > kSteps) throw BudgetSpent{};
    if (FKorvo == nullptr) return;
    const korvo::TVarList& vars = FKorvo->VarList();
    for (std::size_t i = 0; i < vars.Count(); ++i) {
      if (vars.Item(i).StrValue.size() > kMaxString) throw BudgetSpent{};
    }
  }
  void Reset(const korvo::TKorvo* k) {
    FSteps = 0;
    FKorvo = k;
  }

 private:
  int FSteps = 0;
  const korvo::TKorvo* FKorvo = nullptr;
};

// Sleep costs nothing here.
class NoWaitClock : public tavrel::platform::Clock {
 public:
  void Sleep(std::uint32_t) override {}
  std::uint32_t TickCount() override { return 42; }
};

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = text.find('\n', from);
    lines.emplace_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) return lines;
    from = at + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static BudgetPump pump;
  static NoWaitClock clock;
  korvo::TKorvoServices services;
  services.Messages = &pump;
  services.Clock = &clock;
  korvo::TKorvo k(services);
  pump.Reset(&k);

  k.AddStrVar("result", "", false);
  k.AddIntVar("SLifePer", true, 87);
  k.AddIntVar("SLifeTime", true, 5400);
  k.AddIntVar("FGCharging", true, -1);
  k.AddIntVarEx("Tick", false, 1, true, 3);
  k.AddStrVarEx("Title", "t", false, true, 4);
  k.DeclarePrototype() = {"procedure Print(S:String);Index 1;", "procedure Fail(N:Integer);Index 2;",
                          "function Twice(X:Integer):Integer;Index 7;"};
  k.ProcParam = [](const std::string&, std::int32_t index, const korvo::TParamList& args, std::int32_t& err) {
    err = index == 2 ? static_cast<std::int32_t>(args[0].Record.IntValue) : 0;
  };
  k.IntFuncParam = [](const std::string&, std::int32_t, const korvo::TParamList& args, std::int32_t& err,
                      std::int64_t& result) {
    result = static_cast<std::int64_t>(static_cast<std::uint64_t>(args[0].Record.IntValue) * 2);
    err = 0;
  };
  k.IntObjParam = [](const std::string&, std::int32_t, std::uint8_t, std::int32_t& err, std::int64_t& value) {
    value += 1;
    err = 0;
  };
  k.StrObjParam = [](const std::string&, std::int32_t, std::uint8_t mode, std::int32_t& err, std::string& value) {
    if (mode == 0 && value.size() < 16) value += "!";
    err = 0;
  };
  k.ErrorProc = [](std::int32_t code, std::string& message) { message = std::to_string(code); };
  k.Source() = Lines(std::string_view(reinterpret_cast<const char*>(data), size));

  for (int run = 0; run < 2; ++run) {
    pump.Reset(&k);
    try {
      k.Execute();
    } catch (const korvo::EKorvoBase&) {
    } catch (const BudgetSpent&) {
    }
  }
  pump.Reset(nullptr);
  return 0;
}
