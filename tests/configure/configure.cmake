# Configures the project in SCRATCH_DIR as a machine would that lacks X11's development files, haxe and the
# Cangjie table and builds no tests, and checks that the configure still succeeds with the portable keyboard
# code and without those parts of the sample package, saying what to install; then that asking for the
# whole sample package on that machine stops the configure, naming the missing Debian packages.
#   cmake -DSOURCE_DIR=<project> -DSCRATCH_DIR=<folder> -P configure.cmake
file(REMOVE_RECURSE ${SCRATCH_DIR})
set(missing -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON -DHAXE_EXECUTABLE=${SCRATCH_DIR}/none/haxe
            -DTAMO_CANGJIE_TABLE=${SCRATCH_DIR}/none/cangjie5.db)

function(configure dir)
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${SCRATCH_DIR}/${dir} ${ARGN}
                    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(result ${result} PARENT_SCOPE)
    set(output "${out}${err}" PARENT_SCOPE)
endfunction()

# expect(<what went wrong> <condition>...)
function(expect what)
    if(NOT (${ARGN}))
        message(FATAL_ERROR "${what}\n--- configure output:\n${output}")
    endif()
endfunction()

function(expect_text text)
    string(FIND "${output}" "${text}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "The configure output does not say \"${text}\"\n--- configure output:\n${output}")
    endif()
endfunction()

# Without them, no option given: the product is configured, the missing parts are named.
configure(partial -DBUILD_TESTING=OFF ${missing})
expect("The configure failed without X11, haxe and the Cangjie table" result EQUAL 0)
expect_text("apt-get install haxe")
expect_text("apt-get install ibus-table-cangjie5")
expect_text("Keyboard state: portable fallback")
set(screens ${SCRATCH_DIR}/partial/src/screens/CMakeFiles/tamo_screens.dir/build.make)
file(READ ${screens} rules)
string(FIND "${rules}" "keyboardstate_fallback.cpp" fallback)
string(FIND "${rules}" "keyboardstate_x11.cpp" x11)
expect("tamo_screens is not built with the portable keyboard code" NOT fallback EQUAL -1 AND x11 EQUAL -1)
foreach(target src/services/tamo_services src/content/tamo_content src/export/tamo_export src/app/tamo
               src/editor/tamo-editor tools/tamo-dict tools/tamo-check package-build/tamo_package)
    get_filename_component(folder ${target} DIRECTORY)
    get_filename_component(name ${target} NAME)
    expect("The configure left out ${name}" EXISTS ${SCRATCH_DIR}/partial/${folder}/CMakeFiles/${name}.dir)
endforeach()
foreach(absent movies tests)
    expect("${absent}/ was configured, though it cannot or need not be" NOT EXISTS ${SCRATCH_DIR}/partial/${absent})
endforeach()

# The whole sample package asked for on the same machine: a clear stop.
configure(whole -DBUILD_TESTING=OFF -DTAMO_SAMPLE_PACKAGE=ON ${missing})
expect("The configure went on without the sample package's tools, though they were asked for" NOT result EQUAL 0)
expect_text("apt-get install haxe")
expect_text("apt-get install ibus-table-cangjie5")
file(REMOVE_RECURSE ${SCRATCH_DIR})
