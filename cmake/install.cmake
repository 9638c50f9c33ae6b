# Installation, Linux packages and the Windows specifics of the executable.
include(GNUInstallDirs)

set(KESTRUNE_RESOURCES ${PROJECT_SOURCE_DIR}/resources)

if(WIN32)
  # A GUI program: no console window, and the icon Explorer shows.
  set_target_properties(kestrune PROPERTIES WIN32_EXECUTABLE ON)
  # The MSVC linker merges the listed manifest into the one it makes: it
  # declares the program aware of paths longer than 260 characters.
  target_sources(kestrune PRIVATE ${KESTRUNE_RESOURCES}/kestrune.rc
                                  ${KESTRUNE_RESOURCES}/kestrune.manifest)

  # yt-dlp.exe, deno.exe, ffmpeg.exe, ffprobe.exe and cacert.pem found in this
  # folder are placed beside kestrune.exe, where the program looks for them
  # after its own updated copies.
  set(KESTRUNE_WINDOWS_TOOLS_DIR "" CACHE PATH
      "Folder holding yt-dlp.exe, deno.exe, ffmpeg.exe, ffprobe.exe and cacert.pem to ship beside kestrune.exe")
  if(KESTRUNE_WINDOWS_TOOLS_DIR)
    foreach(tool yt-dlp.exe deno.exe ffmpeg.exe ffprobe.exe cacert.pem)
      set(path "${KESTRUNE_WINDOWS_TOOLS_DIR}/${tool}")
      if(EXISTS "${path}")
        add_custom_command(TARGET kestrune POST_BUILD
          COMMAND ${CMAKE_COMMAND} -E copy_if_different "${path}" $<TARGET_FILE_DIR:kestrune>/${tool}
          VERBATIM)
        install(PROGRAMS "${path}" DESTINATION ${CMAKE_INSTALL_BINDIR})
      endif()
    endforeach()
  endif()

  # On Windows every data file lives beside the executable.
  install(TARGETS kestrune RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The DLLs of libraries from vcpkg, which its toolchain copies beside the
  # built program (the Qt DLLs come from windeployqt below).
  install(CODE "
    file(GLOB dlls \"$<TARGET_FILE_DIR:kestrune>/*.dll\")
    if(dlls)
      file(INSTALL \${dlls} DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    endif()")
  install(FILES ${KESTRUNE_RESOURCES}/icon.png DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(EXISTS "${KESTRUNE_SYSTEM_CA_BUNDLE}" AND NOT EXISTS "${KESTRUNE_WINDOWS_TOOLS_DIR}/cacert.pem")
    install(FILES ${KESTRUNE_SYSTEM_CA_BUNDLE} DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME cacert.pem)
  endif()

  if(MSVC)
    # The MSVC runtime DLLs go beside the program, so that the folder runs on a
    # machine without the Visual C++ redistributable.
    set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION ${CMAKE_INSTALL_BINDIR})
    include(InstallRequiredSystemLibraries)
    find_program(KESTRUNE_WINDEPLOYQT windeployqt HINTS "${Qt6_DIR}/../../../bin")
    if(KESTRUNE_WINDEPLOYQT)
      install(CODE "execute_process(COMMAND \"${KESTRUNE_WINDEPLOYQT}\" --release --no-translations
                    --no-compiler-runtime \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/kestrune.exe\"
                    COMMAND_ERROR_IS_FATAL ANY)")
    endif()
  endif()
  return()
endif()

# Linux: bin/kestrune finds its data files in ../share/kestrune.
set(KESTRUNE_DATADIR ${CMAKE_INSTALL_DATADIR}/kestrune)
install(TARGETS kestrune RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${KESTRUNE_RESOURCES}/icon.png DESTINATION ${KESTRUNE_DATADIR})
install(FILES ${KESTRUNE_RESOURCES}/kestrune.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# Menus pick the icon size they draw; the scalable one serves every other size.
foreach(size 16 32 48 64 128 256)
  install(FILES ${KESTRUNE_RESOURCES}/icons/kestrune-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME kestrune.png)
endforeach()
install(FILES ${KESTRUNE_RESOURCES}/icons/kestrune.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${KESTRUNE_RESOURCES}/org.kestrune.Kestrune.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# An installed copy of the system bundle would miss every later update of the
# trusted roots, so installs point cacert.pem at the system's bundle instead.
option(KESTRUNE_LINK_SYSTEM_CA_BUNDLE "Install cacert.pem as a link to the system bundle" ON)
if(KESTRUNE_LINK_SYSTEM_CA_BUNDLE)
  install(CODE "
    set(dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${KESTRUNE_DATADIR}\")
    file(MAKE_DIRECTORY \"\${dir}\")
    file(CREATE_LINK \"${KESTRUNE_SYSTEM_CA_BUNDLE}\" \"\${dir}/cacert.pem\" SYMBOLIC)
    message(STATUS \"Linking: \${dir}/cacert.pem -> ${KESTRUNE_SYSTEM_CA_BUNDLE}\")")
elseif(EXISTS "${KESTRUNE_SYSTEM_CA_BUNDLE}")
  install(FILES ${KESTRUNE_SYSTEM_CA_BUNDLE} DESTINATION ${KESTRUNE_DATADIR} RENAME cacert.pem)
endif()

# The manual page, the copyright file and the changelog Debian asks of every
# package. Both texts are compressed the way Debian's own tools do it: best
# compression and no time stamp, so that two builds give the same package.
set(KESTRUNE_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)
set(KESTRUNE_DOCS ${CMAKE_BINARY_DIR}/packaging)
find_program(KESTRUNE_GZIP gzip REQUIRED)
configure_file(${KESTRUNE_PACKAGING}/kestrune.1.in ${KESTRUNE_DOCS}/kestrune.1 @ONLY)
configure_file(${KESTRUNE_PACKAGING}/debian/changelog ${KESTRUNE_DOCS}/changelog.Debian COPYONLY)
foreach(text kestrune.1 changelog.Debian)
  add_custom_command(OUTPUT ${KESTRUNE_DOCS}/${text}.gz
    COMMAND ${KESTRUNE_GZIP} -9nkf ${KESTRUNE_DOCS}/${text}
    DEPENDS ${KESTRUNE_DOCS}/${text}
    VERBATIM)
endforeach()
add_custom_target(kestrune_docs ALL DEPENDS ${KESTRUNE_DOCS}/kestrune.1.gz ${KESTRUNE_DOCS}/changelog.Debian.gz)
# Whoever builds the program can package it, whatever targets they chose.
add_dependencies(kestrune kestrune_docs)
install(FILES ${KESTRUNE_DOCS}/kestrune.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${KESTRUNE_PACKAGING}/debian/copyright ${KESTRUNE_DOCS}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kestrune)
install(FILES ${KESTRUNE_PACKAGING}/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME kestrune)

set(CPACK_PACKAGE_NAME kestrune)
set(CPACK_PACKAGE_VENDOR "Kestrune Developers")
set(CPACK_PACKAGE_CONTACT "Kestrune Developers <dev@kestrune.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Download YouTube videos, or only their audio")
set(CPACK_PACKAGE_DESCRIPTION "Kestrune lists the videos of a YouTube channel, playlist or single
video and downloads the ones you tick, at most three at a time, through yt-dlp.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A Debian revision of its own, so that the changelog is Debian's one.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://kestrune.org/")
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6, libstdc++6, libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), libqt6network6 (>= 6.4), libqt6sql6 (>= 6.4), libqt6sql6-sqlite, libarchive13, qt6-qpa-plugins, yt-dlp, ffmpeg, ca-certificates")
include(CPack)
