# mold links the many test, benchmark and fuzz programs several times faster than the default
# linker; without it the default one is used.
find_program(LEXORA_MOLD mold)
if(LEXORA_MOLD)
    add_link_options(-fuse-ld=mold)
endif()
