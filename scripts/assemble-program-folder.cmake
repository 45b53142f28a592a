# Puts data/ into the program folder (cmake -DSOURCE=<data> -DDESTINATION=<bin> -P this).
# Models and icons are the program's own: every build brings them up to date.
# config.xml (the recent list, the connection settings) and the demo
# installation become the installer's once they are there: a rebuild copies
# them only when absent, so that it never undoes the installer's work.
cmake_minimum_required(VERSION 3.25)

set(_installers_files config.xml demo.qvi)

file(MAKE_DIRECTORY "${DESTINATION}")
file(GLOB _entries RELATIVE "${SOURCE}" "${SOURCE}/*")
foreach(_entry IN LISTS _entries)
    # A link counts as there even when it names nothing now (a settings file
    # on a stick not plugged in): the link is the installer's too.
    if(_entry IN_LIST _installers_files AND (EXISTS "${DESTINATION}/${_entry}" OR IS_SYMLINK "${DESTINATION}/${_entry}"))
        continue()
    endif()
    file(COPY "${SOURCE}/${_entry}" DESTINATION "${DESTINATION}")
endforeach()
