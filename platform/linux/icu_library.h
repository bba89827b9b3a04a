#pragma once
// The ICU C functions the collator uses, resolved at run time from the ICU libraries of the version the
// headers belong to, so that ICU is mapped into the process only once something compares texts.
#include <unicode/ucnv.h>
#include <unicode/ucol.h>

#include <optional>
#include <string>

#include "platform/linux/shared_library.h"

namespace tavrel::platform {

class IcuLibrary {
 public:
  // The installed ICU: "libicuuc.so.<major>" and "libicui18n.so.<major>".
  static std::optional<IcuLibrary> Load(std::string* error = nullptr);
  // ICU from the given common and internationalisation libraries; empty unless every function resolves.
  static std::optional<IcuLibrary> Load(const std::string& common_file, const std::string& i18n_file,
                                        std::string* error = nullptr);
  static std::string CommonFile();
  static std::string I18nFile();

  // From the common library.
  decltype(&ucnv_open) open_converter = nullptr;
  decltype(&ucnv_close) close_converter = nullptr;
  decltype(&ucnv_toUChars) to_uchars = nullptr;
  // From the internationalisation library.
  decltype(&ucol_open) open_collator = nullptr;
  decltype(&ucol_close) close_collator = nullptr;
  decltype(&ucol_setStrength) set_strength = nullptr;
  decltype(&ucol_strcoll) collate = nullptr;
  decltype(&ucol_strcollUTF8) collate_utf8 = nullptr;

 private:
  IcuLibrary(SharedLibrary common, SharedLibrary i18n) : common_(std::move(common)), i18n_(std::move(i18n)) {}

  SharedLibrary common_;
  SharedLibrary i18n_;
};

}  // namespace tavrel::platform
