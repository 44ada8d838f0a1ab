# The install: a portable program folder (the executable, Qss/qss.css and Qss/icon/tag.ico) that
# the program keeps its data files in, and on Linux a desktop entry with its icons so the desktop's
# menu starts it. Both places are relative to the install prefix unless given as absolute paths;
# `make install` sets them for a user install (see the Makefile).
set(QUORVEL_INSTALL_PROGRAM_DIR "." CACHE STRING "Program folder, relative to the install prefix")
set(QUORVEL_INSTALL_DATA_DIR "share" CACHE STRING
    "Folder of applications/ and icons/ for the desktop entry (Linux), relative to the prefix")

install(TARGETS quorvel RUNTIME DESTINATION ${QUORVEL_INSTALL_PROGRAM_DIR})
install(FILES Qss/qss.css DESTINATION ${QUORVEL_INSTALL_PROGRAM_DIR}/Qss)
install(FILES Qss/icon/tag.ico DESTINATION ${QUORVEL_INSTALL_PROGRAM_DIR}/Qss/icon)

if(UNIX AND NOT APPLE)
    install(FILES Qss/icon/tag.svg
            DESTINATION ${QUORVEL_INSTALL_DATA_DIR}/icons/hicolor/scalable/apps RENAME quorvel.svg)
    install(FILES Qss/icon/tag-256.png
            DESTINATION ${QUORVEL_INSTALL_DATA_DIR}/icons/hicolor/256x256/apps RENAME quorvel.png)
    # The entry names the executable by its absolute path, which is known only at install time.
    install(CODE "
        set(quorvel_program_dir [[${QUORVEL_INSTALL_PROGRAM_DIR}]])
        set(quorvel_data_dir [[${QUORVEL_INSTALL_DATA_DIR}]])
        set(quorvel_entry_template [[${PROJECT_SOURCE_DIR}/desktop/quorvel.desktop.in]])
        include([[${PROJECT_SOURCE_DIR}/cmake/WriteDesktopEntry.cmake]])
    ")
endif()
