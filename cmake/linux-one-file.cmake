# Initial cache of the one-file Linux build (cmake -C): the xcb helper libraries, which a desktop
# without Qt often lacks, are linked in from their static archives; the X extensions themselves
# stay the system's.
foreach(helper ICCCM:icccm IMAGE:image KEYSYMS:keysyms RENDERUTIL:render-util UTIL:util)
    string(REPLACE ":" ";" helper "${helper}")
    list(GET helper 0 component)
    list(GET helper 1 name)
    set(XCB_${component}_LIBRARY /usr/lib/x86_64-linux-gnu/libxcb-${name}.a CACHE FILEPATH "")
endforeach()
# xcb-image calls xcb-util, which Qt does not link itself: the archive goes last on every link.
set(CMAKE_CXX_STANDARD_LIBRARIES /usr/lib/x86_64-linux-gnu/libxcb-util.a CACHE STRING "")
