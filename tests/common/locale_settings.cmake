velnoris_add_test(tst_locale_settings SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_locale_settings.cpp)
