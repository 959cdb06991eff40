# Warnings for our own code only; third-party headers come in as SYSTEM includes.
add_library(lexora_warnings INTERFACE)
# The fuzzing build is clang's, whose warnings differ; GCC's build is the one that holds them.
target_compile_options(lexora_warnings INTERFACE -Wall -Wextra -Wpedantic $<$<NOT:$<BOOL:${LEXORA_FUZZ}>>:-Werror>)
# A unity build includes every source into a generated one, where GCC would warn of a test fixture
# in an anonymous namespace as if it sat in a header.
target_compile_options(lexora_warnings INTERFACE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)

# lexora_library(NAME DIR [SUBDIRS...]): a static library of every .cpp below DIR, with DIR's
# parent on the include path, so code includes "base/Text.h", "core/ai/LLMError.h".
function(lexora_library name)
    cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE" ${ARGN})
    set(sources)
    foreach(dir IN LISTS ARG_DIRS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp)
        list(APPEND sources ${found})
    endforeach()
    foreach(pattern IN LISTS ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX ${pattern})
    endforeach()
    if(NOT sources)
        # A library whose subsystem has not arrived yet still links like the others.
        set(sources ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
        file(WRITE ${sources} "")
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE lexora_warnings)
endfunction()

function(lexora_link name)
    target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()
