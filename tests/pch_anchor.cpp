// The one source of the library that only carries the test programs' precompiled
// headers (tests/CMakeLists.txt): a library needs a source to build them with.
namespace kestrun_test_program_pch {
[[maybe_unused]] int anchor = 0;
}
