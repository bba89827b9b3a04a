# Locale collation through ICU, and the system code page from the locale. ICU's headers are used at
# build time only: the libraries are loaded at run time on the first comparison, so the program does
# not map them while no script compares texts.
find_package(ICU REQUIRED COMPONENTS uc i18n)
add_library(tavrel_platform_icu STATIC
  ${CMAKE_CURRENT_LIST_DIR}/icu_collator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/icu_library.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shared_library.cpp
  ${CMAKE_CURRENT_LIST_DIR}/code_page.cpp
)
target_include_directories(tavrel_platform_icu PUBLIC ${ICU_INCLUDE_DIRS})
# The C functions only: nothing from ICU's C++ classes, which would need the libraries at link time.
target_compile_definitions(tavrel_platform_icu PUBLIC U_SHOW_CPLUSPLUS_API=0)
target_link_libraries(tavrel_platform_icu PUBLIC tavrel_platform_api PRIVATE ${CMAKE_DL_LIBS})
