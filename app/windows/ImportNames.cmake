# Writes DEF, a module definition that exports from DLL every function that the import
# library IMPORT names (its __imp_ symbols). Run with cmake -P.
execute_process(COMMAND ${NM} ${IMPORT} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL " I __imp_[A-Za-z0-9_@]+" imports "${symbols}")
list(REMOVE_DUPLICATES imports)
set(text "LIBRARY ${DLL}\nEXPORTS\n")
foreach(import IN LISTS imports)
    string(REPLACE " I __imp_" "" name "${import}")
    string(APPEND text "${name}\n")
endforeach()
file(WRITE ${DEF} "${text}")
