#pragma once
// The engine's exceptions and the texts of its messages.
#include <stdexcept>
#include <string>
#include <string_view>

namespace korvo {

// Base of everything the engine throws; what() is the message shown to the user.
class EKorvoBase : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// The script error: every message of the engine that is not arithmetic or conversion.
class EScriptError : public EKorvoBase {
 public:
  using EKorvoBase::EKorvoBase;
};
// Integer division by zero, invalid or overflowing floating-point operations.
class EArithmeticError : public EKorvoBase {
 public:
  using EKorvoBase::EKorvoBase;
};
// A "#" character code that is no number.
class EConvertError : public EKorvoBase {
 public:
  using EKorvoBase::EKorvoBase;
};

namespace msg {
inline constexpr std::string_view kSyntax = "文法エラーです[%s]";
inline constexpr std::string_view kMissingRightParen = "右括弧がありません";
inline constexpr std::string_view kVarType = "変数の型が違います[%s]";
inline constexpr std::string_view kFuncType = "関数の戻り値の型が違います[%s]";
inline constexpr std::string_view kUndefined = "変数または関数は定義されていません[%s]";
inline constexpr std::string_view kNoBuiltinFunc = "未宣言の組み込み関数です[%s]";
inline constexpr std::string_view kNoBuiltinProc = "未宣言の組み込み手続きです[%s]";
inline constexpr std::string_view kDefinition = "定義エラーです";
inline constexpr std::string_view kDuplicateRoutine = "手続き/関数の重複宣言[%s]";
inline constexpr std::string_view kDuplicateParam = "仮引数名の重複定義[%s]";
inline constexpr std::string_view kDuplicateVar = "変数/定数名の重複定義[%s]";
inline constexpr std::string_view kMissingEnd = "endがありません[%s]";
inline constexpr std::string_view kReadOnly = "読取専用オブジェクトには代入できません[%s]";
inline constexpr std::string_view kMissingOf = "ofがありません[%s]";
inline constexpr std::string_view kBadExpression = "式が不正です[%s]";
// Nesting of expressions and statement lists beyond kMaxNesting levels.
inline constexpr std::string_view kTooDeep = "入れ子が深すぎます";
// Execute called again while a script of the same component runs (from a host event).
inline constexpr std::string_view kReentrant = "スクリプトの実行中にExecuteは呼び出せません";
// Arithmetic and conversion errors.
inline constexpr std::string_view kDivByZero = "ゼロによる除算";
inline constexpr std::string_view kInvalidOp = "不正な浮動小数点数演算命令";
inline constexpr std::string_view kFloatDivByZero = "0 による浮動小数点数除算";
inline constexpr std::string_view kFloatOverflow = "浮動小数点数のオーバーフロー";
inline constexpr std::string_view kNotInteger = "'%s' は整数ではありません";
}  // namespace msg

// The pattern with its first "%s" replaced by arg.
std::string FormatMessage(std::string_view pattern, std::string_view arg = {});

[[noreturn]] void ThrowScript(std::string_view pattern, std::string_view arg = {});
[[noreturn]] void ThrowArithmetic(std::string_view message);

}  // namespace korvo
