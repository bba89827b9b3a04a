#include "platform/linux/icu_library.h"

#include <unicode/uvernum.h>

namespace tavrel::platform {
namespace {

// The headers rename every C function to the entry point of their own version (ucol_open becomes
// ucol_open_72 through U_ICU_ENTRY_POINT_RENAME), so the name is taken after that expansion.
#define TAVREL_ICU_QUOTE(name) #name
#define TAVREL_ICU_ENTRY_POINT(function) TAVREL_ICU_QUOTE(function)

template <typename Function>
bool Resolve(const SharedLibrary& library, const char* name, Function& function, std::string* error) {
  function = reinterpret_cast<Function>(library.Symbol(name, error));
  return function != nullptr;
}

}  // namespace

std::string IcuLibrary::CommonFile() { return "libicuuc.so." + std::to_string(U_ICU_VERSION_MAJOR_NUM); }

std::string IcuLibrary::I18nFile() { return "libicui18n.so." + std::to_string(U_ICU_VERSION_MAJOR_NUM); }

std::optional<IcuLibrary> IcuLibrary::Load(std::string* error) { return Load(CommonFile(), I18nFile(), error); }

std::optional<IcuLibrary> IcuLibrary::Load(const std::string& common_file, const std::string& i18n_file,
                                           std::string* error) {
  // Kept mapped once loaded: ICU holds process-wide caches (the root collation, converter tables) that
  // only its own globals point to, and unmapping those would strand the caches.
  auto common = SharedLibrary::Open(common_file, true, error);
  if (!common) return std::nullopt;
  auto i18n = SharedLibrary::Open(i18n_file, true, error);
  if (!i18n) return std::nullopt;
  IcuLibrary icu(std::move(*common), std::move(*i18n));
  const bool resolved = Resolve(icu.common_, TAVREL_ICU_ENTRY_POINT(ucnv_open), icu.open_converter, error) &&
                        Resolve(icu.common_, TAVREL_ICU_ENTRY_POINT(ucnv_close), icu.close_converter, error) &&
                        Resolve(icu.common_, TAVREL_ICU_ENTRY_POINT(ucnv_toUChars), icu.to_uchars, error) &&
                        Resolve(icu.i18n_, TAVREL_ICU_ENTRY_POINT(ucol_open), icu.open_collator, error) &&
                        Resolve(icu.i18n_, TAVREL_ICU_ENTRY_POINT(ucol_close), icu.close_collator, error) &&
                        Resolve(icu.i18n_, TAVREL_ICU_ENTRY_POINT(ucol_setStrength), icu.set_strength, error) &&
                        Resolve(icu.i18n_, TAVREL_ICU_ENTRY_POINT(ucol_strcoll), icu.collate, error) &&
                        Resolve(icu.i18n_, TAVREL_ICU_ENTRY_POINT(ucol_strcollUTF8), icu.collate_utf8, error);
  if (!resolved) return std::nullopt;
  return icu;
}

}  // namespace tavrel::platform
