#include "Dump.h"
#include "FuzzSupport.h"
#include "SvgGzip.h"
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
  // Written back unchanged, a loaded document is the bytes it was read from.
  std::string bytes, inflated = std::string(reinterpret_cast<const char*>(data), size);
  if (host::svg::IsGzip(inflated) && !host::svg::Gunzip(std::string(inflated), inflated, why)) Broken("inflated twice");
  if (!host::svg::WriteSvg(*doc, bytes, why)) {
    if (why.empty()) Broken("a write refused without a reason");
  } else if (bytes != inflated) {
    Broken("an unchanged document was not written back byte for byte");
  }
  // Moved, deleted and copied, it is still written, or refused with a reason.
  for (auto& layer : doc->layers)
    for (auto& item : layer.items) host::TranslateItem(*item, 1.5, -2.25);
  if (!doc->layers.empty() && !doc->layers[0].items.empty()) {
    doc->layers[0].items.push_back(doc->layers[0].items[0]->Clone());
    doc->Remove(doc->layers[0].items[0].get());
  }
  if (!host::svg::WriteSvg(*doc, bytes, why) && why.empty()) Broken("a write refused without a reason");
  return 0;
}

}  // namespace fuzz
