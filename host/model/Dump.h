// A canonical text of a document: every layer, item, point, paint and the selection, exact to
// the last bit, so two states of a document compare as two strings.
#pragma once

#include <string>

#include "Document.h"

namespace host {

// "no document" for null.
std::string DumpDocument(const Document* document);

}  // namespace host
