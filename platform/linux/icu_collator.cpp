#include "platform/linux/icu_collator.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <cstdlib>

namespace tavrel::platform {
namespace {

int Sign(int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); }

int CompareBytes(std::string_view a, std::string_view b) { return Sign(a.compare(b)); }

}  // namespace

struct IcuCollator::Icu {
  ~Icu() {
    if (converter != nullptr) ucnv_close(converter);
  }
  std::unique_ptr<icu::Collator> collator;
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

// Created on first use, so that a script that never compares pays nothing for ICU's data.
bool IcuCollator::Open() {
  if (opened_) return icu_ != nullptr;
  opened_ = true;
  std::string name = requested_;
  if (name.empty()) {
    for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
      const char* value = std::getenv(variable);
      if (value != nullptr && *value != '\0') {
        name = value;
        break;
      }
    }
  }
  locale_ = IcuLocaleName(name);
  auto opened = std::make_unique<Icu>();
  UErrorCode status = U_ZERO_ERROR;
  opened->collator.reset(icu::Collator::createInstance(icu::Locale(locale_.c_str()), status));
  if (U_FAILURE(status) || opened->collator == nullptr) return false;
  opened->collator->setStrength(icu::Collator::TERTIARY);
  if (code_page_ == CodePage::ShiftJis) {
    status = U_ZERO_ERROR;
    opened->converter = ucnv_open("windows-31j", &status);
    if (U_FAILURE(status)) return false;
  }
  icu_ = std::move(opened);
  return true;
}

int IcuCollator::Compare(std::string_view a, std::string_view b) {
  if (!Open()) return CompareBytes(a, b);
  UErrorCode status = U_ZERO_ERROR;
  UCollationResult result;
  if (code_page_ == CodePage::Utf8) {
    result = icu_->collator->compareUTF8(icu::StringPiece(a.data(), static_cast<std::int32_t>(a.size())),
                                    icu::StringPiece(b.data(), static_cast<std::int32_t>(b.size())), status);
  } else {
    const icu::UnicodeString ua(a.data(), static_cast<std::int32_t>(a.size()), icu_->converter, status);
    const icu::UnicodeString ub(b.data(), static_cast<std::int32_t>(b.size()), icu_->converter, status);
    result = U_SUCCESS(status) ? icu_->collator->compare(ua, ub, status) : UCOL_EQUAL;
  }
  if (U_FAILURE(status)) return CompareBytes(a, b);
  return result == UCOL_LESS ? -1 : (result == UCOL_GREATER ? 1 : 0);
}

}  // namespace tavrel::platform
