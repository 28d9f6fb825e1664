// Opens a document of any format the simulated editor reads, told by the file's content, not
// its name: SVG (plain or compressed), PDF (and the editor's own files that carry a PDF), DXF.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "Document.h"

namespace host {

// The formats read, as messages name them.
inline constexpr const char* kFormatsRead = "SVG, SVGZ, PDF (also the editor's PDF-compatible files) and DXF";

enum class DocumentFormat { Svg, Pdf, Dxf, PostScript, BinaryDxf, Empty, Unknown };

// The format the first bytes of a file start.
DocumentFormat FormatOf(std::string_view head);

// The format of the file at path; false with a reason when it cannot be read.
bool FormatOfFile(const std::string& path, DocumentFormat& format, std::string& error);

// Loads the document; `page` (1-based) picks a PDF's page and must be 1 for the others. Null
// with a one-line reason for a file that cannot be read, is in no format read (the message names
// the formats read) or is broken. A document opened only to be measured keeps nothing of its file
// for writing it back (an SVG's text and element ties).
std::unique_ptr<Document> OpenDocument(const std::string& path, int page, std::string& error, bool onlyMeasured = false);

// The number of pages the document has (1 for SVG and DXF), or -1 with the reason.
int DocumentPages(const std::string& path, std::string& error);

}  // namespace host
