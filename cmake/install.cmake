# Installing: the libraries and headers of every package (yx_install_package
# in yx.cmake), the system libraries they name by path, and a package
# configuration, so that another CMake project can write
#
#   find_package(yx REQUIRED)
#   target_link_libraries(app PRIVATE yx::ycache)

include(CMakePackageConfigHelpers)

set_target_properties(yx_libbacktrace PROPERTIES EXPORT_NAME libbacktrace)
set_target_properties(yx_libbacktrace_headers PROPERTIES EXPORT_NAME libbacktrace_headers)
set_target_properties(yx_cctz PROPERTIES EXPORT_NAME cctz)
set_target_properties(yx_tomlplusplus PROPERTIES EXPORT_NAME tomlplusplus)
install(TARGETS yx_libbacktrace yx_libbacktrace_headers yx_cctz yx_tomlplusplus EXPORT yxTargets)

set(yx_config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/yx)
install(EXPORT yxTargets NAMESPACE yx:: DESTINATION ${yx_config_dir})
configure_package_config_file(cmake/yxConfig.cmake.in
  ${PROJECT_BINARY_DIR}/yxConfig.cmake
  INSTALL_DESTINATION ${yx_config_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/yxConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/yxConfig.cmake ${PROJECT_BINARY_DIR}/yxConfigVersion.cmake
  DESTINATION ${yx_config_dir})
