/*
 * Passes the input through a file to the DXF loader, then selects and dumps what loaded.
 */
#include "Dump.h"
#include "DxfImport.h"
#include "FuzzSupport.h"
#include "SvgImport.h"
#include "Targets.h"

namespace fuzz {

int Dxf(const uint8_t* data, size_t size) {
  auto& p = Platform();
  WriteRootFile("doc.dxf", data, size);
  std::string why;
  auto doc = host::dxf::LoadDxf(p.MapPath("c:\\Ralo\\doc.dxf"), why);
  if (!doc) {
    // A refusal that gives its reason is a valid outcome, so the run ends normally.
    if (why.empty()) Broken("a drawing refused without a reason");
    return 0;
  }
  if (doc->layers.empty()) Broken("a drawing without a layer");
  if (!host::svg::Select(*doc, "all", why)) Broken("selecting all failed");
  host::DumpDocument(doc.get());
  return 0;
}

}  // namespace fuzz
