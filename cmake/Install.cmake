# Installs SonicMill like a Linux program: the program folder (executable,
# companions, stand-ins, branding and data files) in lib/sonicmill under the
# prefix, a launcher in bin/, the desktop entry, the icons of the hicolor
# theme and the AppStream metadata under share/. Settings, logs and temporary
# files of an installed program live in the user's XDG folders, never here.
# CPack builds a .deb of the same layout under /usr. The prefix is CMake's
# default, /usr/local: its bin/ is on PATH and its share/ is among the XDG
# data folders, so the menu lists the entry and the entry's Exec finds the
# launcher. A build tree configured when the default was /opt/sonicmill is
# moved to the new default once.
if(NOT SONICMILL_PREFIX_DEFAULT_USR_LOCAL)
  if(CMAKE_INSTALL_PREFIX STREQUAL "/opt/sonicmill")
    set(CMAKE_INSTALL_PREFIX /usr/local CACHE PATH "Install path prefix" FORCE)
  endif()
  set(SONICMILL_PREFIX_DEFAULT_USR_LOCAL ON CACHE INTERNAL "")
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

# Documents: the machine-readable copyright file, the Debian changelog and the
# manual page sonicmill(1), which help2man makes from the program's own
# --help and --version, so that the page and the help never differ. Both are
# compressed as Debian wants them (gzip -9n: no name, no time stamp).
set(SONICMILL_PACKAGE_RELEASE 1)
set(SONICMILL_DOC_DIR share/doc/sonicmill)
file(STRINGS ${SONICMILL_PACKAGING_DIR}/changelog SONICMILL_CHANGELOG_HEAD LIMIT_COUNT 1)
if(NOT SONICMILL_CHANGELOG_HEAD MATCHES "^sonicmill \\(${PROJECT_VERSION}-${SONICMILL_PACKAGE_RELEASE}\\) ")
  message(FATAL_ERROR "packaging/changelog has no entry for ${PROJECT_VERSION}-${SONICMILL_PACKAGE_RELEASE}")
endif()
set(SONICMILL_DOC_OUT ${CMAKE_BINARY_DIR}/packaging/doc)
add_custom_command(OUTPUT ${SONICMILL_DOC_OUT}/changelog.Debian.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SONICMILL_DOC_OUT}
  COMMAND ${CMAKE_COMMAND} -E copy ${SONICMILL_PACKAGING_DIR}/changelog ${SONICMILL_DOC_OUT}/changelog.Debian
  COMMAND gzip -9nf ${SONICMILL_DOC_OUT}/changelog.Debian
  DEPENDS ${SONICMILL_PACKAGING_DIR}/changelog)
set(SONICMILL_DOC_OUTPUTS ${SONICMILL_DOC_OUT}/changelog.Debian.gz)
find_program(HELP2MAN_PROGRAM help2man)
if(HELP2MAN_PROGRAM)
  add_custom_command(OUTPUT ${SONICMILL_DOC_OUT}/sonicmill.1.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SONICMILL_DOC_OUT}
    COMMAND ${HELP2MAN_PROGRAM} --no-info --section=1
            "--name=convert audio files and rip audio CDs"
            --output=${SONICMILL_DOC_OUT}/sonicmill.1 $<TARGET_FILE:sonicmill>
    COMMAND gzip -9nf ${SONICMILL_DOC_OUT}/sonicmill.1
    DEPENDS sonicmill program_folder VERBATIM)
  list(APPEND SONICMILL_DOC_OUTPUTS ${SONICMILL_DOC_OUT}/sonicmill.1.gz)
  install(FILES ${SONICMILL_DOC_OUT}/sonicmill.1.gz DESTINATION share/man/man1)
else()
  message(WARNING "help2man is not installed: no manual page is made (scripts/setup.sh installs it)")
endif()
add_custom_target(sonicmill_docs ALL DEPENDS ${SONICMILL_DOC_OUTPUTS})
install(FILES ${SONICMILL_PACKAGING_DIR}/copyright ${SONICMILL_DOC_OUT}/changelog.Debian.gz
        DESTINATION ${SONICMILL_DOC_DIR})
install(FILES ${SONICMILL_PACKAGING_DIR}/lintian-overrides DESTINATION share/lintian/overrides
        RENAME sonicmill)

# The .deb: runtime libraries found by dpkg-shlibdeps from the installed
# programs (no -dev package), and the console tools the program drives.
set(CPACK_PACKAGE_NAME sonicmill)
set(CPACK_PACKAGE_VENDOR "The SonicMill developers")
set(CPACK_PACKAGE_CONTACT "The SonicMill developers <sonicmill@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Audio converter and CD ripper")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${SONICMILL_PACKAGING_DIR}/description.txt)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${SONICMILL_PACKAGE_RELEASE})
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
