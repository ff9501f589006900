# The port-access layer of the hardware plug-ins: address resolution, ports.ini, the devices
# backend over a faked system-call layer and the direct one, the layer's start and its messages.
set(_pa ${CMAKE_CURRENT_LIST_DIR}/port_access)
velnoris_add_test(tst_port_access NO_CORE
  SOURCES
    ${_pa}/fake_ioctl_layer.cpp
    ${_pa}/tst_port_address.cpp
    ${_pa}/tst_ports_config.cpp
    ${_pa}/tst_device_backend.cpp
    ${_pa}/tst_port_layer.cpp
    ${_pa}/tst_device_open_errors.cpp
  LIBS hwl_port_access)
# The host's message function of the tests, found by the layer with dlsym as in the program.
set_target_properties(tst_port_access PROPERTIES ENABLE_EXPORTS ON)
target_compile_definitions(tst_port_access PRIVATE PORT_ACCESS_FIXTURES="${_pa}/fixtures")
