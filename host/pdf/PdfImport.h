// PDF files (and the editor's own files that carry a PDF) as the simulated editor's documents.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "Document.h"

namespace host::pdf {

// What one load may cost: the decoded content it interprets (the page's and every form's,
// counted each time a form is drawn), the path points and items it makes, how deeply forms may
// nest, and the memory MuPDF may hold.
inline constexpr size_t kMaxContentBytes = size_t{256} << 20;
inline constexpr size_t kMaxPathPoints = 10'000'000;
inline constexpr size_t kMaxItems = 2'000'000;
inline constexpr int kMaxFormDepth = 50;
inline constexpr size_t kMaxLibraryMemory = size_t{1536} << 20;

// Whether the first bytes of a file start a PDF: "%PDF-" within its first 1024 bytes, as PDF
// readers look for it.
bool LooksLikePdf(std::string_view head);

// Loads page `page` (1-based) of a PDF file as a document with one artboard, the page's crop box
// as the page shows (rotated as it is displayed; y up, the lower left corner at 0, 0; points).
// Every filled or stroked path is an item with its paint; form XObjects are groups; optional
// content becomes layers by name; each text object and each image is one other item; clips are
// no items. `pages`, when given, receives the number of pages. Null with a one-line reason for
// a file that is encrypted with a password, damaged beyond repair, has no pages or not that
// page, or goes past the limits above.
std::unique_ptr<Document> LoadPdf(const std::string& path, int page, std::string& error, int* pages = nullptr);

// The number of pages of a PDF file, or -1 with the reason LoadPdf would give.
int CountPdfPages(const std::string& path, std::string& error);

}  // namespace host::pdf
