#pragma once
// The engine's exceptions. Their messages are rows of the message catalogue (messages/message_rows.h),
// raised by MessageId.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "messages/messages.h"

namespace korvo {

using tavrel::messages::Language;
using tavrel::messages::MessageId;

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
