#pragma once
// Locale-aware comparison through ICU: the user's collation at tertiary strength (case-sensitive),
// on texts decoded from the system code page. ICU is loaded at run time on the first comparison; where
// it cannot be loaded (or has no collator to give), texts compare by their bytes instead.
#include <memory>
#include <string>
#include <string_view>

#include "platform/code_page.h"
#include "platform/collation.h"

namespace tavrel::platform {

class IcuCollator final : public Collator {
 public:
  // locale_name: an ICU or POSIX locale name ("de_DE", "ja_JP.UTF-8"); empty takes the user's
  // collation locale from the environment (LC_ALL, LC_COLLATE, LANG).
  explicit IcuCollator(CodePage code_page, std::string locale_name = {});
  ~IcuCollator() override;
  IcuCollator(const IcuCollator&) = delete;
  IcuCollator& operator=(const IcuCollator&) = delete;

  // -1, 0 or 1. Without ICU: the ordinal order of the bytes, as std::string_view::compare gives it.
  int Compare(std::string_view a, std::string_view b) override;

  // The ICU locale the collator uses, after the first comparison.
  std::string LocaleName() const { return locale_; }

 private:
  struct Icu;  // the loaded ICU functions, the collator and, for Shift-JIS, the converter
  bool Open();

  CodePage code_page_;
  std::string requested_;
  std::string locale_;
  bool opened_ = false;
  std::unique_ptr<Icu> icu_;
};

// The locale name ICU understands for a POSIX locale name: codeset and modifier dropped, C and
// POSIX mapped to the root collation.
std::string IcuLocaleName(std::string_view posix_name);

}  // namespace tavrel::platform
