# Installs SonicMill like a Linux program: the program folder (executable,
# companions, stand-ins, branding and data files) in lib/sonicmill under the
# prefix, a launcher in bin/, the desktop entry, the icons of the hicolor
# theme and the AppStream metadata under share/. Settings, logs and temporary
# files of an installed program live in the user's XDG folders, never here.
# CPack builds a .deb of the same layout under /usr.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX /opt/sonicmill CACHE PATH "Installation prefix" FORCE)
endif()
set(SONICMILL_INSTALL_DIR lib/sonicmill)
set(SONICMILL_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

install(TARGETS sonicmill labelwright namesetter picturepull
        RUNTIME DESTINATION ${SONICMILL_INSTALL_DIR})
# The stand-ins: one program, installed once and linked under every tool
# name it stands in for (it acts on the name it is called by).
install(TARGETS sonicmill_standin RUNTIME DESTINATION ${SONICMILL_INSTALL_DIR}/standins)
install(CODE "
  file(GLOB names RELATIVE \"${SONICMILL_PROGRAM_DIR}/standins\" \"${SONICMILL_PROGRAM_DIR}/standins/*\")
  set(dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${SONICMILL_INSTALL_DIR}/standins\")
  foreach(name \${names})
    if(NOT name STREQUAL \"standin\")
      message(STATUS \"Linking: \${dir}/\${name}\")
      file(REMOVE \"\${dir}/\${name}\")
      file(CREATE_LINK standin \"\${dir}/\${name}\" SYMBOLIC)
    endif()
  endforeach()
")
install(FILES ${SONICMILL_PROGRAM_DIR}/brandfile.dll ${SONICMILL_PROGRAM_DIR}/done.wav
              ${SONICMILL_PROGRAM_DIR}/cd.png ${SONICMILL_PROGRAM_DIR}/icon.png
              ${SONICMILL_PROGRAM_DIR}/components.txt ${SONICMILL_PROGRAM_DIR}/custompath.txt
        DESTINATION ${SONICMILL_INSTALL_DIR})
install(DIRECTORY ${SONICMILL_PROGRAM_DIR}/profiles/ DESTINATION ${SONICMILL_INSTALL_DIR}/profiles
        FILES_MATCHING PATTERN "*.ini")
install(PROGRAMS ${SONICMILL_PACKAGING_DIR}/sonicmill-launcher.sh DESTINATION bin
        RENAME sonicmill)

# Desktop integration.
install(FILES ${SONICMILL_PACKAGING_DIR}/sonicmill.desktop DESTINATION share/applications)
install(FILES ${SONICMILL_PACKAGING_DIR}/org.example.SonicMill.metainfo.xml
        DESTINATION share/metainfo)
install(FILES ${SONICMILL_PACKAGING_DIR}/sonicmill.svg
        DESTINATION share/icons/hicolor/scalable/apps)
add_executable(iconmaker ${SONICMILL_PACKAGING_DIR}/iconmaker.cpp)
target_link_libraries(iconmaker PRIVATE Qt6::Gui)
set_target_properties(iconmaker PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
set(SONICMILL_ICON_OUTPUTS)
foreach(size 48 128 256)
  set(icon ${CMAKE_BINARY_DIR}/packaging/icons/${size}x${size}/sonicmill.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging/icons/${size}x${size}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:iconmaker> ${size} ${icon}
    DEPENDS iconmaker)
  list(APPEND SONICMILL_ICON_OUTPUTS ${icon})
  install(FILES ${icon} DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(sonicmill_icons ALL DEPENDS ${SONICMILL_ICON_OUTPUTS})

# The .deb: runtime libraries found by dpkg-shlibdeps from the installed
# programs (no -dev package), and the console tools the program drives.
set(CPACK_PACKAGE_NAME sonicmill)
set(CPACK_PACKAGE_VENDOR "The SonicMill developers")
set(CPACK_PACKAGE_CONTACT "The SonicMill developers <sonicmill@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Audio converter and CD ripper")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "ffmpeg, sox, libsox-fmt-all, lame, flac, opus-tools, vorbis-tools, wavpack, musepack-tools, mp3gain, vorbisgain, libmediainfo0v5, libmpv2, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://sonicmill.example.org/)
set(CPACK_STRIP_FILES ON)
include(CPack)
