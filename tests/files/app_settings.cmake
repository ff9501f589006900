velnoris_add_test(tst_app_settings SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_app_settings.cpp)
