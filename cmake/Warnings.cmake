# The warnings every target of ours compiles with, each with the reason it is
# on. A flag joins the list only while the tree compiles without a warning
# from it, so it holds the line at no cost. Third-party headers come in as
# system headers and are exempt. Those that only GCC knows are left out for
# clang, which builds the fuzzers and the sanitizer pass.
#
# Tried and left out for now, with the number of warnings they gave:
# -Wshadow (133), -Wsign-conversion (105), -Wswitch-enum (51), -Wuseless-cast
# (15), -Wmissing-declarations (12), -Wnull-dereference (7), -Wdouble-promotion
# (6), -Wsign-promo (6), -Wconversion (4), -Wformat-nonliteral (2),
# -Wredundant-tags (2).

set(ORVO_WARNINGS
  # The common set: unused things, uninitialised reads, sign compares,
  # missing returns, implicit fall-through, misleading indentation.
  -Wall -Wextra
  # GNU extensions would tie the code to one compiler.
  -Wpedantic
  # A base class with virtual functions needs a virtual destructor, or a
  # delete through the base leaks the derived part.
  -Wnon-virtual-dtor
  # A derived function that hides a base overload is almost always a typo
  # in the signature.
  -Woverloaded-virtual
  # Every override says so, so a changed base signature breaks the build
  # instead of silently adding a new function.
  -Wsuggest-override
  # Casting away const hides writes to data the caller believes unchanged.
  -Wcast-qual
  # C casts hide which conversion happens (reinterpret, const); named casts
  # say it.
  -Wold-style-cast
  # nullptr, never 0, for pointers: overloads on int and pointer stay apart.
  -Wzero-as-null-pointer-constant
  # Preprocessor conditions on undefined names are silently false.
  -Wundef
  # Repeated declarations drift apart when one is edited.
  -Wredundant-decls
  # Copy-pasted conditions and branches of if/else chains.
  $<$<CXX_COMPILER_ID:GNU>:-Wduplicated-cond> $<$<CXX_COMPILER_ID:GNU>:-Wduplicated-branches>
  $<$<CXX_COMPILER_ID:GNU>:-Wlogical-op>
  # Stack arrays of run-time size overflow the stack on hostile sizes.
  -Wvla -Walloca
  # Formats from data are not trusted; our own formatter handles them.
  -Wformat-security
  # Stray semicolons and class-key mismatches confuse readers and other
  # compilers.
  -Wextra-semi -Wmismatched-tags
  # Exceptions caught by value slice; catch by reference.
  $<$<CXX_COMPILER_ID:GNU>:-Wcatch-value=3>
  # Copies of classes with a user destructor rely on deprecated generation.
  -Wdeprecated-copy-dtor
  # __DATE__ and __TIME__ make builds irreproducible and defeat the cache.
  -Wdate-time
  # Placement new into storage that is too small or misaligned.
  $<$<CXX_COMPILER_ID:GNU>:-Wplacement-new=2>)

# -DORVO_WERROR=ON (./test.sh turns it on) makes every warning in our code
# fail the build, so none can land.
option(ORVO_WERROR "Treat warnings in our code as errors" OFF)
if(ORVO_WERROR)
  list(APPEND ORVO_WARNINGS -Werror)
endif()
