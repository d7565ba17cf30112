# Windows looks for a DLL that an executable imports in the executable's own folder first,
# unless the DLL is one of its KnownDLLs; a game folder may be writable by others. The
# system DLLs outside that list that Qt imports are loaded at their first use instead, after
# start-up has limited the search to the system folder (SetDefaultDllDirectories).
# tests/windows.sh checks that nothing else is imported at load time.
set(ULK_DELAYED_DLLS authz d3d11 d3d9 dwmapi dxgi netapi32 userenv uxtheme version winmm wtsapi32)

# ulk_delay_load(TARGET): links TARGET with delay-load import libraries for those DLLs, made
# from the names that mingw-w64's import libraries define, under the same names in a folder
# searched first: Qt's static libraries ask for them as -lNAME.
function(ulk_delay_load target)
    set(folder ${CMAKE_CURRENT_BINARY_DIR}/delayed)
    file(MAKE_DIRECTORY ${folder})
    find_program(ULK_NM NAMES ${CMAKE_NM} x86_64-w64-mingw32-nm REQUIRED)
    find_program(ULK_DLLTOOL NAMES ${CMAKE_DLLTOOL} x86_64-w64-mingw32-dlltool REQUIRED)
    foreach(dll IN LISTS ULK_DELAYED_DLLS)
        find_library(import_${dll} NAMES lib${dll}.a REQUIRED)
        set(def ${folder}/${dll}.def)
        set(lib ${folder}/lib${dll}.a)
        add_custom_command(OUTPUT ${lib}
            COMMAND ${CMAKE_COMMAND} -DNM=${ULK_NM} -DIMPORT=${import_${dll}} -DDLL=${dll}.dll -DDEF=${def}
                    -P ${PROJECT_SOURCE_DIR}/app/windows/ImportNames.cmake
            # dlltool names the archive's members and symbols after the path it writes: a name in
            # the folder itself, so that they do not depend on where the build is.
            COMMAND ${ULK_DLLTOOL} --input-def ${dll}.def --output-delaylib lib${dll}.a --dllname ${dll}.dll
            WORKING_DIRECTORY ${folder}
            DEPENDS ${import_${dll}} ${PROJECT_SOURCE_DIR}/app/windows/ImportNames.cmake
            COMMENT "Delay-load import library for ${dll}.dll")
        list(APPEND libs ${lib})
    endforeach()
    add_custom_target(${target}_delayed DEPENDS ${libs})
    add_dependencies(${target} ${target}_delayed)
    # ld lays out import tables of one kind in the order of their archives' paths, and the
    # system's import libraries are under /usr: named from the build folder, where the link
    # runs, these sort after them from whatever folder the build is in (the reproducible test).
    file(RELATIVE_PATH relative ${CMAKE_BINARY_DIR} ${folder})
    target_link_options(${target} BEFORE PRIVATE -L${relative})
endfunction()
