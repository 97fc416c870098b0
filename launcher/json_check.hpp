// The well-formedness check for posted documents.
#pragma once

#include <cstddef>
#include <string>

namespace launcher {

// Deepest nesting of arrays and objects accepted; deeper documents are refused
// so that no input can exhaust memory or the stack.
constexpr unsigned maxJsonDepth = 10000;

// Spare capacity after a body that lets the check read it in place (no copy).
constexpr std::size_t jsonPadding = 64;

// True when `text` is exactly one well-formed JSON value with only white space
// around it: valid UTF-8, no NUL byte, no lone surrogate escape.
bool isWellFormedJson(const std::string& text);

} // namespace launcher
