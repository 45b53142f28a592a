# Builds the program folder of a fresh build tree twice, with the installer's
# work in between: a rebuild refreshes models and icons and leaves config.xml
# and the demo installation as the installer left them.
# cmake -DSOURCE_DIR=<source> -DWORK_DIR=<scratch folder> -DGENERATOR=<generator> -P this

cmake_minimum_required(VERSION 3.25)

set(_tree "${WORK_DIR}/tree")
set(_bin "${_tree}/bin")
set(_data "${SOURCE_DIR}/data")

function(run)
    execute_process(COMMAND ${ARGV} RESULT_VARIABLE _result OUTPUT_VARIABLE _output ERROR_VARIABLE _output)
    if(NOT _result EQUAL 0)
        message(FATAL_ERROR "${ARGV} failed:\n${_output}")
    endif()
endfunction()

function(build_program_folder)
    run(${CMAKE_COMMAND} --build "${_tree}" --target kestrin_data)
endfunction()

function(expect_same file original)
    file(READ "${_bin}/${file}" _built HEX)
    file(READ "${original}" _expected HEX)
    if(NOT _built STREQUAL _expected)
        message(SEND_ERROR "${file}: not the same as ${original}")
    endif()
endfunction()

function(expect_text file text)
    file(READ "${_bin}/${file}" _built)
    if(NOT _built STREQUAL text)
        message(SEND_ERROR "${file}: \"${_built}\" where \"${text}\" was kept")
    endif()
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
run(${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${_tree}" -G "${GENERATOR}" -DKESTRIN_GUI=OFF -DKESTRIN_TESTS=OFF)

# The first build puts everything there.
build_program_folder()
expect_same(config.xml "${_data}/config.xml")
expect_same(demo.qvi "${_data}/demo.qvi")
expect_same(models/KX100-2.xml "${_data}/models/KX100-2.xml")
set(_icon tree/house.png)
expect_same(icons/${_icon} "${_data}/icons/${_icon}")

# The installer works: a recent list, an edited demo. A model and an icon
# get damaged or lost.
file(WRITE "${_bin}/config.xml" "<config><ultim>/sites/shop.qvi</ultim></config>\n")
file(WRITE "${_bin}/demo.qvi" "the installer's demo\n")
file(WRITE "${_bin}/models/KX100-2.xml" "stale model\n")
file(REMOVE "${_bin}/icons/${_icon}")

build_program_folder()
expect_text(config.xml "<config><ultim>/sites/shop.qvi</ultim></config>\n")
expect_text(demo.qvi "the installer's demo\n")
expect_same(models/KX100-2.xml "${_data}/models/KX100-2.xml")
expect_same(icons/${_icon} "${_data}/icons/${_icon}")

# Links to the installer's own files elsewhere stay links, also while they
# name nothing (a stick not plugged in): nothing is copied over them or
# through them.
file(REMOVE "${_bin}/config.xml" "${_bin}/demo.qvi")
file(CREATE_LINK "${WORK_DIR}/stick/config.xml" "${_bin}/config.xml" SYMBOLIC)
file(CREATE_LINK "${WORK_DIR}/stick/demo.qvi" "${_bin}/demo.qvi" SYMBOLIC)
build_program_folder()
foreach(_file config.xml demo.qvi)
    if(NOT IS_SYMLINK "${_bin}/${_file}")
        message(SEND_ERROR "${_file}: the link to the installer's file was replaced")
    endif()
endforeach()
if(EXISTS "${WORK_DIR}/stick")
    message(SEND_ERROR "the build wrote through a link to the installer's files")
endif()

# What went missing comes back.
file(REMOVE "${_bin}/config.xml" "${_bin}/demo.qvi")
build_program_folder()
expect_same(config.xml "${_data}/config.xml")
expect_same(demo.qvi "${_data}/demo.qvi")

file(REMOVE_RECURSE "${WORK_DIR}")
