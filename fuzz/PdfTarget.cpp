/*
 * Checks that counting a PDF's pages and loading one agree on the input, written to a file first;
 * each page that loads is then selected and dumped.
 */
#include "Dump.h"
#include "FuzzSupport.h"
#include "PdfImport.h"
#include "SvgImport.h"
#include "Targets.h"

namespace fuzz {

int Pdf(const uint8_t* data, size_t size) {
  auto& p = Platform();
  WriteRootFile("doc.pdf", data, size);
  const std::string path = p.MapPath("c:\\Ralo\\doc.pdf");
  std::string why;
  const int pages = host::pdf::CountPdfPages(path, why);
  if (pages < 0 && why.empty()) Broken("a page count refused without a reason");
  // The first page and the last: a page past the count is refused with a reason too.
  for (int page : {1, pages > 1 ? pages : 2}) {
    // With 5 pages the loop takes 1 and 5; with one page, or a refused count, it takes 1 and 2.
    int counted = -1;
    auto doc = host::pdf::LoadPdf(path, page, why, &counted);
    if (!doc) {
      if (why.empty()) Broken("a page refused without a reason");
      continue;
    }
    if (counted != pages) Broken("the page count differs between counting and loading");
    if (doc->artboards.size() != 1) Broken("a page is not one artboard");
    if (!host::svg::Select(*doc, "all", why)) Broken("selecting all failed");
    host::DumpDocument(doc.get());
  }
  return 0;
}

}  // namespace fuzz
