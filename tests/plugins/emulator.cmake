# The emulator backend of the port-access layer and the devices it simulates: the parallel port,
# the serial port and the serial converter on its modem lines.
set(_em ${CMAKE_CURRENT_LIST_DIR}/emulator)
velnoris_add_test(tst_emulator NO_CORE
  SOURCES
    ${_em}/adc_transfer.cpp
    ${_em}/tst_emulator_models.cpp
    ${_em}/tst_emulator_backend.cpp
  LIBS hwl_port_access)
