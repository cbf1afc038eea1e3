// The program that compiles the tests' shared headers once
// (QUADREL_PRECOMPILE_TEST_HEADERS in cmake/Quadrel.cmake); it runs no test.
