/*
 * Tests run-time loading of ICU: Load opens the installed common and i18n libraries and gives a
 * set of functions to open, configure, compare with and close a collator. On failure it gives no
 * library, only an error text. The failure rows name a missing library or a library lacking the
 * collation functions. Each error must start with the call that failed.
 */
#include "platform/linux/icu_library.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/case_names.h"

namespace tavrel::platform {
namespace {

TEST(IcuLibrary, LoadsTheInstalledVersion) {
  std::string error;
  std::optional<IcuLibrary> icu = IcuLibrary::Load(&error);
  ASSERT_TRUE(icu) << error;
  UErrorCode status = U_ZERO_ERROR;
  // The empty locale name opens ICU's root collation, and the status must be checked before the
  // collator is used.
  UCollator* collator = icu->open_collator("", &status);
  ASSERT_TRUE(U_SUCCESS(status));
  icu->set_strength(collator, UCOL_TERTIARY);
  // At tertiary strength case counts, so "a" sorts before "A".
  EXPECT_EQ(icu->collate_utf8(collator, "a", 1, "A", 1, &status), UCOL_LESS);
  icu->close_collator(collator);
}

struct LoadFailure {
  const char* name;
  std::string common_file;
  std::string i18n_file;
  std::string error_start;
};

class IcuLibraryFailure : public testing::TestWithParam<LoadFailure> {};

// Nothing half-loaded: a missing library or a missing function leaves no ICU to call.
TEST_P(IcuLibraryFailure, GivesNoLibraryAndSaysWhy) {
  std::string error;
  // rfind from position 0 only asks whether the error begins with error_start.
  EXPECT_FALSE(IcuLibrary::Load(GetParam().common_file, GetParam().i18n_file, &error));
  EXPECT_EQ(error.rfind(GetParam().error_start, 0), 0u) << error;
}

// A missing file fails at dlopen, and the error names the file; a library that opens but lacks a
// needed symbol fails at dlsym.
INSTANTIATE_TEST_SUITE_P(Cases, IcuLibraryFailure,
                         testing::Values(LoadFailure{"CommonLibraryMissing", "libtavrel-no-such-icu.so.1",
                                                     IcuLibrary::I18nFile(), "dlopen: libtavrel-no-such-icu"},
                                         LoadFailure{"I18nLibraryMissing", IcuLibrary::CommonFile(),
                                                     "libtavrel-no-such-icu.so.1", "dlopen: libtavrel-no-such-icu"},
                                         // The common library has no collation functions.
                                         LoadFailure{"NoCollationFunctions", IcuLibrary::CommonFile(),
                                                     IcuLibrary::CommonFile(), "dlsym: "},
                                         // A library that is not ICU at all.
                                         LoadFailure{"NotIcuAtAll", "libm.so.6", IcuLibrary::I18nFile(), "dlsym: "}),
                         tavrel::test_names::ByName());

}  // namespace
}  // namespace tavrel::platform
