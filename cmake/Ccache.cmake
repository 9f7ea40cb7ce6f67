# ccache with a base directory, so a fresh clone in another folder reuses the objects of an
# earlier build on the same machine; the sloppiness settings are those precompiled headers need.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(_kavro_ccache ${CMAKE_COMMAND} -E env
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      CCACHE_NOHASHDIR=1
      ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_kavro_ccache})
  set(CMAKE_C_COMPILER_LAUNCHER ${_kavro_ccache})
endif()
