// What the native build's throw_error throws: the module's error text.
#pragma once

#include <stdexcept>
#include <string>

struct CoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The text of the CoreError that `call` throws, or "" if it throws none.
template <typename Call>
std::string core_error_of(Call call) {
  try {
    call();
  } catch (const CoreError& error) {
    return error.what();
  }
  return "";
}
