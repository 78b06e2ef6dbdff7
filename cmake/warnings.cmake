# The warnings every target is built with. Beyond -Wall -Wextra they catch a local that
# hides another name, a silent narrowing of a number, a signed number made unsigned or back
# without a word (an index of -1 turned into a huge size), a C cast that could be any of
# four casts, an override not marked as one, a class deleted through a base without a
# virtual destructor, and a free function with external linkage that no header declares
# (one that belongs in an unnamed namespace).
set(uzh_warnings
    -Wall
    -Wextra
    -Wpedantic
    -Wshadow
    -Wconversion
    -Wsign-conversion
    -Wcast-qual
    -Wformat=2
    -Wundef
    -Wvla
    -Wredundant-decls
    -Wmissing-declarations
    $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast>
    $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>
    $<$<COMPILE_LANGUAGE:CXX>:-Woverloaded-virtual>
    $<$<COMPILE_LANGUAGE:CXX>:-Wextra-semi>
    $<$<COMPILE_LANGUAGE:CXX>:-Wsuggest-override>
    $<$<COMPILE_LANGUAGE:CXX>:-Wzero-as-null-pointer-constant>)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Conditions and branches written twice, `&&` where `&` was meant, and a float
    # silently widened to double in arithmetic.
    list(APPEND uzh_warnings -Wduplicated-cond -Wduplicated-branches -Wlogical-op
         -Wdouble-promotion)
elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Clang's -Wformat=2 asks a va_list printer (libtiff's error handler) for a literal
    # format; that is left as GCC has it.
    list(APPEND uzh_warnings -Wno-format-nonliteral)
endif()
if(UZH_WERROR)
    list(APPEND uzh_warnings -Werror)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # GCC 12 at -O3 reports overlaps and overflows inside std::string and std::vector
        # code that cannot happen (its bugs 105329, 106199): shown, but not fatal.
        list(APPEND uzh_warnings -Wno-error=restrict -Wno-error=stringop-overflow
             -Wno-error=stringop-overread -Wno-error=array-bounds)
    endif()
endif()
add_compile_options(${uzh_warnings})

