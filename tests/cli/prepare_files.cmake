# Makes the paths the cursorcat tests need that cannot be committed, in
# DIR: a directory named like a table, a file and a folder without read
# or search permission, a symbolic link that points at itself, a folder
# with a "-.cpg" file, and a CSV file whose output is larger than
# cursorcat's output buffer; and a copy of CURSORCAT in a folder alone/bin
# with no plug-ins near it.
if(EXISTS ${DIR}/locked)
  file(CHMOD ${DIR}/locked PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endif()
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR}/d.dbf ${DIR}/locked)
file(COPY_FILE ${SAMPLE} ${DIR}/unreadable.dbf)
file(COPY_FILE ${SAMPLE} ${DIR}/locked/inside.dbf)
file(CHMOD ${DIR}/unreadable.dbf PERMISSIONS OWNER_WRITE)
file(CHMOD ${DIR}/locked PERMISSIONS OWNER_READ)
if(CMAKE_HOST_UNIX)
  file(CREATE_LINK loop.dbf ${DIR}/loop.dbf SYMBOLIC)
endif()
string(REPEAT "1,abc,def\n" 20000 rows)
file(WRITE ${DIR}/big.csv "${rows}")
file(COPY ${CURSORCAT} DESTINATION ${DIR}/alone/bin)
# A folder whose "-.cpg" names another code page than the tables fed on
# standard input.
file(WRITE ${DIR}/dash_cpg/-.cpg "1255")
# A file whose name reads like an option.
file(WRITE ${DIR}/--strict.csv "a,b\n")
