# The .deb's files where Debian's tools look for them: the program on PATH, its desktop entry,
# icon, MIME type and AppStream data where desktops and software centres find them (dpkg's
# triggers of shared-mime-info and desktop-file-utils refresh their caches), manual pages in
# Czech and English, the copyright and changelog, and the shipped settings from which the
# administrator's /etc/obnova/Vorn.set is made at install.
set(linux ${CMAKE_CURRENT_SOURCE_DIR}/linux)
set(generated ${CMAKE_CURRENT_BINARY_DIR}/system)
install(FILES Vorn.set DESTINATION share/obnova COMPONENT system)
install(FILES obnova.desktop DESTINATION share/applications COMPONENT system)
install(FILES obnova.svg DESTINATION share/icons/hicolor/scalable/apps COMPONENT system)
install(FILES ${linux}/obnova-mime.xml DESTINATION share/mime/packages RENAME obnova.xml
    COMPONENT system)
configure_file(${linux}/obnova.metainfo.xml ${generated}/${OBNOVA_APP_ID}.metainfo.xml @ONLY)
install(FILES ${generated}/${OBNOVA_APP_ID}.metainfo.xml DESTINATION share/metainfo
    COMPONENT system)
install(FILES ${linux}/copyright DESTINATION share/doc/obnova COMPONENT system)

# Compressed as Debian wants them (gzip -9n: the most, and no name or time inside).
set(compressed)
foreach(pair "man/obnova.1;man/man1/obnova.1" "man/obnova.cs.1;man/cs/man1/obnova.1"
        "changelog;doc/obnova/changelog")
    list(GET pair 0 source)
    list(GET pair 1 target)
    configure_file(${linux}/${source} ${generated}/${target} @ONLY)
    add_custom_command(OUTPUT ${generated}/${target}.gz
        COMMAND gzip -9nf -k ${generated}/${target}
        DEPENDS ${generated}/${target} VERBATIM)
    get_filename_component(folder ${target} DIRECTORY)
    install(FILES ${generated}/${target}.gz DESTINATION share/${folder} COMPONENT system)
    list(APPEND compressed ${generated}/${target}.gz)
endforeach()
add_custom_target(obnova_system_files ALL DEPENDS ${compressed})
