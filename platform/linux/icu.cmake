# Locale collation through ICU, and the system code page from the locale.
find_package(ICU REQUIRED COMPONENTS uc i18n)
add_library(tavrel_platform_icu STATIC
  ${CMAKE_CURRENT_LIST_DIR}/icu_collator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/code_page.cpp
)
target_link_libraries(tavrel_platform_icu PUBLIC tavrel_platform_api PRIVATE ICU::i18n ICU::uc)
