/*
 * Checks what an engine error carries: its catalogue entry, the word put into the message, its
 * exception kind, and its text in the Original and English languages. Raise runs an action and
 * copies those fields out of the EKorvoBase it throws. The table test compares each case in both
 * languages, switching the message language only around one call. A host-supplied message has no
 * entry and the same text in every language.
 */
#include "script/errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "script/korvo.h"

namespace korvo {
namespace {

// Snapshot of a caught error, so fields can be compared after the exception is gone.
struct Raised {
  std::string what;
  std::optional<MessageId> entry;
  std::string word;
  std::string original;
  std::string english;
};

Raised Raise(const std::function<void()>& action) {
  try {
    action();
  } catch (const EKorvoBase& e) {
    return {e.what(), e.Entry(), e.Word(), e.Text(Language::Original), e.Text(Language::English)};
  }
  // An action that throws nothing fails the test, and the empty record makes every later
  // comparison fail too.
  ADD_FAILURE() << "nothing was raised";
  return {};
}

TEST(EngineErrors, KeepTheirCatalogueEntryAndWord) {
  TKorvo k;
  struct Case {
    std::function<void()> action;
    MessageId entry;
    std::string word;
    std::string what;
    std::string english;
  };
  const Case cases[] = {
      {[&] { k.AddIntVar("true", false, 1); }, MessageId::DuplicateVar, "true", "変数/定数名の重複定義[true]",
       "Variable/constant name defined twice [true]"},
      // The word may itself look like a placeholder; it is shown as it is in either language.
      {[&] { k.EvalInteger("1 + '%s'"); }, MessageId::Syntax, "'%s'", "文法エラーです['%s']", "Syntax error ['%s']"},
      {[&] { k.EvalInteger("(1"); }, MessageId::MissingRightParen, "", "右括弧がありません",
       "Missing right parenthesis"},
      {[&] { k.EvalInteger("1 div 0"); }, MessageId::DivByZero, "", "ゼロによる除算", "Division by zero"},
      {[&] { k.EvalReal("1 / 0"); }, MessageId::FloatDivByZero, "", "0 による浮動小数点数除算",
       "Floating point division by zero"},
      {[&] { k.EvalString("#$"); }, MessageId::NotInteger, "0x", "'0x' は整数ではありません",
       "'0x' is not a valid integer value"},
  };
  for (const Case& c : cases) {
    const Raised r = Raise(c.action);
    EXPECT_EQ(r.what, c.what);
    // A program whose user reads English shows every message in English.
    tavrel::messages::SetMessageLanguage(Language::English);
    EXPECT_EQ(Raise(c.action).what, c.english);
    tavrel::messages::SetMessageLanguage(Language::Original);
    EXPECT_EQ(r.entry, c.entry) << c.what;
    EXPECT_EQ(r.word, c.word) << c.what;
    // what() gives the Original language text while that language is active.
    EXPECT_EQ(r.original, r.what) << c.what;
    EXPECT_EQ(r.english, c.english) << c.what;
  }
}

TEST(EngineErrors, KeepTheirKind) {
  TKorvo k;
  EXPECT_THROW(k.EvalInteger(")"), EScriptError);
  EXPECT_THROW(k.EvalInteger("1 mod 0"), EArithmeticError);
  EXPECT_THROW(k.EvalString("#"), EConvertError);
}

TEST(EngineErrors, AHostsOwnTextHasNoEntryAndReadsTheSameInEveryLanguage) {
  TKorvo k;
  // The host's message is used as given; its "%s" is not filled in.
  k.ErrorProc = [](std::int32_t, std::string& message) { message = "失敗しました %s"; };
  const Raised r = Raise([&] { k.RaiseHostError(5); });
  EXPECT_EQ(r.what, "失敗しました %s");
  EXPECT_EQ(r.entry, std::nullopt);
  EXPECT_EQ(r.word, "");
  EXPECT_EQ(r.original, r.what);
  EXPECT_EQ(r.english, r.what);
}

}  // namespace
}  // namespace korvo
