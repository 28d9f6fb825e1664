#include "Dump.h"
#include "FuzzSupport.h"
#include "SvgImport.h"
#include "Targets.h"

namespace fuzz {

int Svg(const uint8_t* data, size_t size) {
  auto& p = Platform();
  WriteRootFile("doc.svg", data, size);
  std::string why;
  auto doc = host::svg::LoadSvg(p.MapPath("c:\\Ralo\\doc.svg"), why);
  if (!doc) {
    if (why.empty()) Broken("a document refused without a reason");
    return 0;
  }
  if (!host::svg::Select(*doc, "all", why)) Broken("selecting all failed");
  host::DumpDocument(doc.get());
  return 0;
}

}  // namespace fuzz
