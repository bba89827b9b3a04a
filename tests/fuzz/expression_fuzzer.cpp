// Feeds arbitrary bytes to the tokenizer, the three evaluators and the prototype parser. The first
// byte picks the entry point; the rest is the text. Every failure must be one of the engine's own exceptions.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "script/korvo.h"

namespace {

korvo::TKorvo& Engine() {
  // Built on the first call and shared by every later input, so each input costs no setup; the
  // engine is never deleted.
  static korvo::TKorvo* k = [] {
    auto* e = new korvo::TKorvo();
    e->AddIntVar("i", false, 5);
    e->AddIntVar("big", true, INT64_MIN);
    e->AddStrVar("s", "abc\xE3\x81\x82", false);
    e->AddIntVarEx("Tick", true, 1, true, 3);
    e->AddStrVarEx("Title", "t", true, true, 4);
    e->Define() = {"DEBUG"};
    e->DeclareRoutine("function Twice(X:Integer):Integer;Index 7;", false);
    e->DeclareRoutine("function Half(X:Real):Real;Index 8;", false);
    e->DeclareRoutine("function Join(A,B:String):String;Index 9;", false);
    // The host callbacks below each set err to 0, except StrFuncParam, so evaluations that reach
    // host objects or routines succeed rather than fail on unset output.
    e->IntObjParam = [](const std::string&, std::int32_t, std::uint8_t, std::int32_t& err, std::int64_t& v) {
      v += 1;
      err = 0;
    };
    e->StrObjParam = [](const std::string&, std::int32_t, std::uint8_t, std::int32_t& err, std::string& v) {
      v += "!";
      err = 0;
    };
    e->IntFuncParam = [](const std::string&, std::int32_t, const korvo::TParamList& a, std::int32_t& err,
                         std::int64_t& r) {
      // Multiplying in unsigned wraps instead of overflowing a signed value: INT64_MIN becomes
      // 2^63, and doubled it wraps to 0.
      r = static_cast<std::int64_t>(static_cast<std::uint64_t>(a[0].Record.IntValue) * 2);
      err = 0;
    };
    e->RealFuncParam = [](const std::string&, std::int32_t, const korvo::TParamList& a, std::int32_t& err, double& r) {
      r = a[0].Record.RealValue / 2;
      err = 0;
    };
    e->StrFuncParam = [](const std::string&, std::int32_t, const korvo::TParamList& a, std::int32_t& err,
                         std::string& r) {
      r = a[0].Record.StrValue + a[1].Record.StrValue;
      // Reports error 5 when the first argument is empty, which drives the engine's host-error
      // path.
      err = a[0].Record.StrValue.empty() ? 5 : 0;
    };
    e->ErrorProc = [](std::int32_t code, std::string& message) { message = std::to_string(code); };
    return e;
  }();
  return *k;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The selector byte is skipped, so the text can be empty; zero-size input already returned
  // above.
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  korvo::TKorvo& k = Engine();
  try {
    // Byte 7 picks case 2 (EvalReal); bytes 4 and 9 reach the default.
    switch (data[0] % 5) {
      case 0: {
        korvo::TKRVParser p(text);
        std::size_t tokens = 0;
        while (p.Kind() != korvo::tkEOF) {
          if (p.Token().empty() || p.TokenPos() < 0 || static_cast<std::size_t>(p.TokenPos()) >= text.size()) {
            __builtin_trap();
          }
          p.Next();
          // More tokens than bytes of text is treated as the parser no longer advancing.
          if (++tokens > text.size()) __builtin_trap();
        }
        break;
      }
      case 1:
        k.EvalInteger(text);
        break;
      case 2: {
        const double v = k.EvalReal(text);
        // v != v holds only for NaN; for infinity v - v is NaN, which is not equal to 0.
        if (v != v || v - v != 0) __builtin_trap();  // no NaN or infinity may come out
        break;
      }
      case 3:
        k.EvalString(text);
        break;
      default: {
        // A separate engine keeps routines this input declares out of the shared one.
        korvo::TKorvo fresh;
        const std::size_t before = fresh.ProcList().Count() + fresh.FuncList().Count();
        try {
          fresh.DeclareRoutine(text, false);
        } catch (const korvo::EScriptError&) {
          // A failed declaration must leave the total of procedures and functions unchanged; the
          // error is then rethrown to the outer handler.
          if (fresh.ProcList().Count() + fresh.FuncList().Count() != before) __builtin_trap();
          throw;
        }
        break;
      }
    }
  } catch (const korvo::EKorvoBase&) {
  }
  return 0;
}
