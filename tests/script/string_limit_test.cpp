// Strings that come from outside the script are held to the limit as well, and memory that runs out
// anywhere in a run ends it with the platform's message.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>

#include "platform/dialogs.h"
#include "script/korvo.h"

namespace korvo {
namespace {

constexpr std::size_t kLimit = 32;

// Answers every input box with a text of a given length.
class LongAnswers : public tavrel::platform::Dialogs {
 public:
  std::int32_t MessageBox(const std::string&, const std::string&, std::int32_t) override { return 1; }
  std::string InputBox(const std::string&, const std::string&, const std::string&) override {
    return std::string(length, 'i');
  }
  std::size_t length = 0;
};

std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EKorvoBase& e) {
    return e.what();
  }
  return "";
}

TEST(StringLimit, HoldsForStringsFromTheHostAndDialogs) {
  LongAnswers dialogs;
  TKorvoServices services;
  services.Dialogs = &dialogs;
  TKorvo k(services);
  k.SetMaxStringLength(kLimit);
  std::size_t length = 0;
  k.DeclareRoutine("function HostText:String;Index 1;", false);
  k.StrFuncParam = [&](const std::string&, std::int32_t, const TParamList&, std::int32_t& err, std::string& result) {
    result.assign(length, 'h');
    err = 0;
  };
  k.AddStrVarEx("HostObject", "", false, true, 2);
  k.StrObjParam = [&](const std::string&, std::int32_t, std::uint8_t, std::int32_t& err, std::string& value) {
    value.assign(length, 'o');
    err = 0;
  };
  const std::string too_long = "文字列が長すぎます[上限32バイト]";
  // Each expression with the host's texts of `length` bytes: the length of its value, or the error.
  struct Case {
    const char* expression;
    std::size_t length;
    std::size_t result_length;
    std::string error;
  };
  for (const Case& c :
       {Case{"HostText", kLimit, kLimit, ""}, Case{"HostText", kLimit + 1, 0, too_long},
        Case{"HostObject", kLimit, kLimit, ""}, Case{"HostObject", kLimit + 1, 0, too_long},
        Case{"InputBox('c', 'p', '')", kLimit, kLimit, ""}, Case{"InputBox('c', 'p', '')", kLimit + 1, 0, too_long},
        Case{"HostText + HostText", kLimit / 2, kLimit, ""}, Case{"HostText + 'x'", kLimit, 0, too_long}}) {
    length = dialogs.length = c.length;
    std::string value;
    EXPECT_EQ(ErrorOf([&] { value = k.EvalString(c.expression); }), c.error) << c.expression << " " << c.length;
    EXPECT_EQ(value.size(), c.result_length) << c.expression << " " << c.length;
  }
}

TEST(OutOfMemory, EndsTheRunWithThePlatformsMessageAndTheComponentRunsAgain) {
  TKorvo k;
  bool fail = true;
  k.DeclarePrototype() = {"procedure Grow;Index 1;"};
  k.ProcParam = [&](const std::string&, std::int32_t, const TParamList&, std::int32_t& err) {
    if (fail) throw std::bad_alloc();
    err = 0;
  };
  k.AddStrVar("result", "", false);
  k.Source() = {"BEGIN result := 'before'; Grow; result := 'after' END."};
  try {
    k.Execute();
    ADD_FAILURE() << "the run went on";
  } catch (const EOutOfMemory& e) {
    EXPECT_STREQ(e.what(), "メモリが不足しています");
    EXPECT_EQ(e.Text(Language::English), "Out of memory");
  }
  EXPECT_EQ(k.GetStrVar("result"), "before");
  fail = false;
  k.Execute();
  EXPECT_EQ(k.GetStrVar("result"), "after");
}

}  // namespace
}  // namespace korvo
