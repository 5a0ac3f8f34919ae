// The native stand-in for the front-end's throw_error: like the front-end,
// it turns the module's report into an exception carrying the text.
#include <stddef.h>

#include <string>

#include "core_error.hpp"

extern "C" void throw_error(const char* text, size_t length) {
  throw CoreError(std::string(text, length));
}
