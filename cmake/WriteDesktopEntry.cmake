# Part of the install script: writes applications/quorvel.desktop for the installed executable.
# Expects quorvel_program_dir, quorvel_data_dir and quorvel_entry_template.

function(quorvel_install_path out dir)
    if(NOT IS_ABSOLUTE "${dir}")
        set(dir "${CMAKE_INSTALL_PREFIX}/${dir}")
    endif()
    get_filename_component(dir "${dir}" ABSOLUTE)
    set(${out} "${dir}" PARENT_SCOPE)
endfunction()

quorvel_install_path(program_dir "${quorvel_program_dir}")
quorvel_install_path(data_dir "${quorvel_data_dir}")
set(executable "${program_dir}/quorvel")

# Exec takes the path as one quoted argument, so spaces and shell characters in it are harmless:
# inside the quotes \ " ` $ are escaped, then every backslash once more as in any string value,
# and % is the field-code escape.
string(REGEX REPLACE "([\\\\\"`$])" "\\\\\\1" quoted "${executable}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")
set(QUORVEL_EXEC "\"${quoted}\"")
string(REPLACE "\\" "\\\\" QUORVEL_TRY_EXEC "${executable}")

set(entry "$ENV{DESTDIR}${data_dir}/applications/quorvel.desktop")
message(STATUS "Installing: ${entry}")
configure_file("${quorvel_entry_template}" "${entry}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${data_dir}/applications/quorvel.desktop")
