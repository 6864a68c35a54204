// The built-in API catalogues: constant entry texts closed by a null pointer.
#pragma once

namespace q32 {

// Windows API names, constants, types and prototypes, then the C library.
extern const char* const WindowsCatalogue[];
// PHP predefined variables, functions and methods.
extern const char* const PhpCatalogue[];

} // namespace q32
