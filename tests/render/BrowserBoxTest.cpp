// The boxes of items read from SVG beside the boxes headless Chromium lays out for the same
// elements: every element with an id that the browser draws is an item of the document (found by
// its id at any depth) with the browser's box, and one that the browser draws nothing for is an
// item without a box, or no item. Geometry agrees within 0.05 mm, text within a tenth of the
// box's size.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>

#include "BrowserBoxes.h"
#include "Document.h"
#include "SvgImport.h"

namespace {

namespace fs = std::filesystem;

constexpr double kMmPerPoint = 25.4 / 72, kMmPerPx = 25.4 / 96;
constexpr double kGeometryMm = 0.05, kTextShare = 0.10;

class BrowserBoxes : public ::testing::TestWithParam<const char*> {};

TEST_P(BrowserBoxes, ItemsHaveTheBoxesTheBrowserLaysOut) {
  const fs::path svg = fs::path(RALO_BOX_FIXTURES) / (std::string(GetParam()) + ".svg");
  std::map<std::string, render::BrowserBox> browser;
  std::string why;
  ASSERT_TRUE(render::BrowserBoxes(svg, fs::path(RALO_RENDER_DIR) / "boxes", browser, why)) << why;
  ASSERT_FALSE(browser.empty());

  auto doc = host::svg::LoadSvg(svg.string(), why);
  ASSERT_TRUE(doc) << why;
  const double pageTopMm = doc->artboards[0].top * kMmPerPoint;
  for (const auto& [id, b] : browser) {
    SCOPED_TRACE(std::string(GetParam()) + ": <" + b.element + " id=\"" + id + "\">");
    // What draws nothing may also be no item at all (a path without a segment is not read).
    if (!host::svg::Select(*doc, id, why)) {
      EXPECT_FALSE(b.drawn) << "the browser draws it, but it is no item: " << why;
      continue;
    }
    ASSERT_EQ(doc->selection.size(), 1u);
    host::Bounds got{};
    const bool hasBox = host::ItemBounds(*doc->selection[0], got);
    ASSERT_EQ(hasBox, b.drawn) << (b.drawn ? "the browser draws it" : "the browser draws nothing for it");
    if (!hasBox) continue;
    const double left = b.left * kMmPerPx, right = b.right * kMmPerPx;
    const double top = pageTopMm - b.top * kMmPerPx, bottom = pageTopMm - b.bottom * kMmPerPx;
    const bool text = b.element == "text";
    const double tx = text ? kTextShare * (right - left) : kGeometryMm;
    const double ty = text ? kTextShare * (top - bottom) : kGeometryMm;
    EXPECT_NEAR(got.left * kMmPerPoint, left, tx) << "left";
    EXPECT_NEAR(got.right * kMmPerPoint, right, tx) << "right";
    EXPECT_NEAR(got.top * kMmPerPoint, top, ty) << "top";
    EXPECT_NEAR(got.bottom * kMmPerPoint, bottom, ty) << "bottom";
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BrowserBoxes,
                         ::testing::Values("use-clones", "use-symbols", "use-chains", "nothing-drawn", "text-lines", "path-data"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
