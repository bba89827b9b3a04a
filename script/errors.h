#pragma once
// The engine's exceptions and the catalogue entries of its messages.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/messages.h"

namespace korvo {

using tavrel::platform::Language;
using tavrel::platform::MessageId;

// A message of the catalogue made for the engine: its entry, the word put in place of its first "%s",
// and the finished text in the program's message language.
struct CatalogueMessage {
  MessageId id;
  std::string word;
  std::string text;
};

// A place in a text: its line and column, 1-based, the column counted in characters of the script's
// code page, and the bytes before that column in its line. Line 0: no place.
struct TTextPlace {
  std::uint32_t Line = 0;
  std::uint32_t Column = 0;
  std::uint32_t Offset = 0;
  bool Known() const { return Line != 0; }
};

// Where an error arose. InSource: in the script, its line the line of Source. InRunText: in a text the
// host handed to EvalInteger, EvalReal, EvalString or RunStatements, counted in that text; when the
// host did so from an event while Execute ran, InSource is where the script stood then (the call that
// raised the event). Neither: the error has no place (a prototype line, a host operation).
struct TScriptPlace {
  TTextPlace InSource;
  TTextPlace InRunText;
};

// Base of everything the engine throws; what() is the message shown to the user. A message from the
// catalogue keeps its entry and word, so that it can be shown again in another language. The place
// stands beside the message, never in it.
class EKorvoBase : public std::runtime_error {
 public:
  // A text from outside the catalogue, such as the message a host gives for its error code.
  using std::runtime_error::runtime_error;
  explicit EKorvoBase(const CatalogueMessage& message);

  // The catalogue entry of the message; none for a text from outside the catalogue.
  std::optional<MessageId> Entry() const { return entry_; }
  // The word put in place of the entry's "%s"; empty when there is none.
  const std::string& Word() const { return word_; }
  // The message in language; a text from outside the catalogue is the same in every language.
  std::string Text(Language language) const;

  // Where the error arose; filled in before the error leaves the engine.
  const TScriptPlace& Place() const { return place_; }
  TScriptPlace& Place() { return place_; }

  // The engine's own bookkeeping while the error travels out: the byte of the text being run at which
  // the engine stood. Only the first mark counts, so the innermost frame that knows a place gives it;
  // the run that owns the text turns the mark into Place() and clears it while the text still lives.
  void MarkSpot(const char* spot) noexcept {
    if (spot_ == nullptr) spot_ = spot;
  }
  const char* Spot() const noexcept { return spot_; }
  void ClearSpot() noexcept { spot_ = nullptr; }

 private:
  std::optional<MessageId> entry_;
  std::string word_;
  TScriptPlace place_;
  const char* spot_ = nullptr;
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
// Memory ran out during a run (the limit on string length keeps scripts themselves from getting here).
class EOutOfMemory : public EKorvoBase {
 public:
  using EKorvoBase::EKorvoBase;
};

// The host asked for the run to end (TKorvoServices::Cancelled). No error: the host abandons the run
// quietly, so this is no EKorvoBase and carries no message for a user.
class ERunCancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "the run was cancelled by its host"; }
};

// A catalogue entry under the name the engine's raise sites use: it passes as its MessageId, and reads as
// its text in the program's message language where a text is expected.
struct MessageRef {
  MessageId id;

  constexpr operator MessageId() const { return id; }
  operator std::string_view() const { return tavrel::platform::MessageText(id); }
};

namespace msg {
inline constexpr MessageRef kSyntax{MessageId::Syntax};
inline constexpr MessageRef kMissingRightParen{MessageId::MissingRightParen};
inline constexpr MessageRef kVarType{MessageId::VarType};
inline constexpr MessageRef kFuncType{MessageId::FuncType};
inline constexpr MessageRef kUndefined{MessageId::Undefined};
inline constexpr MessageRef kNoBuiltinFunc{MessageId::NoBuiltinFunc};
inline constexpr MessageRef kNoBuiltinProc{MessageId::NoBuiltinProc};
inline constexpr MessageRef kDefinition{MessageId::Definition};
inline constexpr MessageRef kDuplicateRoutine{MessageId::DuplicateRoutine};
inline constexpr MessageRef kDuplicateParam{MessageId::DuplicateParam};
inline constexpr MessageRef kDuplicateVar{MessageId::DuplicateVar};
inline constexpr MessageRef kMissingEnd{MessageId::MissingEnd};
inline constexpr MessageRef kReadOnly{MessageId::ReadOnly};
inline constexpr MessageRef kMissingOf{MessageId::MissingOf};
inline constexpr MessageRef kBadExpression{MessageId::BadExpression};
// Nesting of expressions and statement lists beyond kMaxNesting levels.
inline constexpr MessageRef kTooDeep{MessageId::TooDeep};
// Execute called again while a script of the same component runs (from a host event).
inline constexpr MessageRef kReentrant{MessageId::Reentrant};
// A string that would grow past the engine's limit; the word is the limit in bytes.
inline constexpr MessageRef kStringTooLong{MessageId::StringTooLong};
// Arithmetic and conversion errors.
inline constexpr MessageRef kDivByZero{MessageId::DivByZero};
inline constexpr MessageRef kInvalidOp{MessageId::InvalidOp};
inline constexpr MessageRef kFloatDivByZero{MessageId::FloatDivByZero};
inline constexpr MessageRef kFloatOverflow{MessageId::FloatOverflow};
inline constexpr MessageRef kNotInteger{MessageId::NotInteger};
// Any other allocation failure during a run.
inline constexpr MessageRef kOutOfMemory{MessageId::OutOfMemory};
}  // namespace msg

// The entry's pattern in the program's message language with its first "%s" replaced by word (an empty
// word removes it).
CatalogueMessage FormatMessage(MessageId id, std::string_view word = {});

[[noreturn]] void ThrowScript(MessageId id, std::string_view word = {});
// The script error at spot, the byte of the text being run where the offending token starts.
[[noreturn]] void ThrowScriptAt(const char* spot, MessageId id, std::string_view word = {});
[[noreturn]] void ThrowArithmetic(MessageId id);
[[noreturn]] void ThrowArithmeticAt(const char* spot, MessageId id);
[[noreturn]] void ThrowOutOfMemory();

}  // namespace korvo
