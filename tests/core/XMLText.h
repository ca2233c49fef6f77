// Parsing a document from a test's text.
#pragma once

#include <string>

#include "core/XML.h"

namespace XMLTest {

inline bool ParseText(XML& doc, const std::string& text) {
  return doc.Parse(text.data(), static_cast<unsigned>(text.size()));
}

}  // namespace XMLTest
