# Each generator packs its own layout: the .deb the system one under /usr, the .tar.gz the
# portable folder. (Windows' ZIP and installer take the one folder there is.)
list(GET CPACK_INSTALL_CMAKE_PROJECTS 0 build_dir)
if(CPACK_GENERATOR STREQUAL "DEB")
    set(CPACK_INSTALL_CMAKE_PROJECTS "${build_dir};obnova;system;/")
    set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
    set(CPACK_SET_DESTDIR OFF)
    # Debian ships programs stripped.
    set(CPACK_STRIP_FILES ON)
elseif(CPACK_GENERATOR STREQUAL "TGZ")
    set(CPACK_INSTALL_CMAKE_PROJECTS "${build_dir};obnova;portable;/")
endif()
