#include "platform/linux/icu_collator.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/linux/icu_library.h"
#include "platform/linux/locale_environment.h"

namespace tavrel::platform {
namespace {

int Sign(int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); }

int CompareBytes(std::string_view a, std::string_view b) { return Sign(a.compare(b)); }

std::int32_t Length(std::string_view text) { return static_cast<std::int32_t>(text.size()); }

}  // namespace

struct IcuCollator::Icu {
  explicit Icu(IcuLibrary loaded) : library(std::move(loaded)) {}
  ~Icu() {
    if (converter != nullptr) library.close_converter(converter);
    if (collator != nullptr) library.close_collator(collator);
  }
  Icu(const Icu&) = delete;
  Icu& operator=(const Icu&) = delete;

  // The text in UTF-16 through the converter; false when ICU reports an error.
  bool Decode(std::string_view text, std::vector<UChar>& decoded) const {
    // A byte or a two-byte character of the code page gives one UTF-16 unit, so the text's length is
    // room enough; should it not be, the length ICU asks for is taken and the text converted again.
    decoded.resize(text.size());
    UErrorCode status = U_ZERO_ERROR;
    std::int32_t length = library.to_uchars(converter, decoded.data(), static_cast<std::int32_t>(decoded.size()),
                                            text.data(), Length(text), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      decoded.resize(static_cast<std::size_t>(length));
      status = U_ZERO_ERROR;
      length = library.to_uchars(converter, decoded.data(), length, text.data(), Length(text), &status);
    }
    if (U_FAILURE(status)) return false;
    decoded.resize(static_cast<std::size_t>(length));
    return true;
  }

  IcuLibrary library;
  UCollator* collator = nullptr;
  UConverter* converter = nullptr;
};

std::string IcuLocaleName(std::string_view posix_name) {
  std::string_view name = posix_name;
  if (const auto cut = name.find_first_of(".@"); cut != std::string_view::npos) name = name.substr(0, cut);
  if (name == "C" || name == "POSIX") return {};
  return std::string(name);
}

IcuCollator::IcuCollator(CodePage code_page, std::string locale_name)
    : code_page_(code_page), requested_(std::move(locale_name)) {}

IcuCollator::~IcuCollator() = default;

// Loaded and created on first use, so that a script that never compares pays nothing for ICU's code
// and data.
bool IcuCollator::Open() {
  if (opened_) return icu_ != nullptr;
  opened_ = true;
  std::string name = requested_;
  if (name.empty()) name = LocaleFromEnvironment({"LC_ALL", "LC_COLLATE", "LANG"});
  locale_ = IcuLocaleName(name);
  std::optional<IcuLibrary> library = IcuLibrary::Load();
  if (!library) return false;
  auto opened = std::make_unique<Icu>(std::move(*library));
  UErrorCode status = U_ZERO_ERROR;
  opened->collator = opened->library.open_collator(locale_.c_str(), &status);
  if (U_FAILURE(status) || opened->collator == nullptr) return false;
  opened->library.set_strength(opened->collator, UCOL_TERTIARY);
  if (code_page_ == CodePage::ShiftJis) {
    status = U_ZERO_ERROR;
    opened->converter = opened->library.open_converter("windows-31j", &status);
    if (U_FAILURE(status) || opened->converter == nullptr) return false;
  }
  icu_ = std::move(opened);
  return true;
}

int IcuCollator::Compare(std::string_view a, std::string_view b) {
  if (!Open()) return CompareBytes(a, b);
  UCollationResult result;
  if (code_page_ == CodePage::Utf8) {
    UErrorCode status = U_ZERO_ERROR;
    result = icu_->library.collate_utf8(icu_->collator, a.data(), Length(a), b.data(), Length(b), &status);
    if (U_FAILURE(status)) return CompareBytes(a, b);
  } else {
    std::vector<UChar> ua, ub;
    if (!icu_->Decode(a, ua) || !icu_->Decode(b, ub)) return CompareBytes(a, b);
    result = icu_->library.collate(icu_->collator, ua.data(), static_cast<std::int32_t>(ua.size()), ub.data(),
                                   static_cast<std::int32_t>(ub.size()));
  }
  return result == UCOL_LESS ? -1 : (result == UCOL_GREATER ? 1 : 0);
}

}  // namespace tavrel::platform
