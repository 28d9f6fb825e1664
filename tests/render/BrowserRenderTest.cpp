// The SVG that ralo writes after the drawing tools, shown by a real browser: Debian's headless
// Chromium renders each written file, and the test looks at the pixels where the cutting lines,
// the marks and the filled circles must be, and where nothing may be. The renders stay under the
// build folder (renders/) to be looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BrowserRender.h"
#include "Session.h"

namespace {

namespace fs = std::filesystem;

// The page of the source document: 200 x 150 mm, with rectangle A (50 ... 150 x 50 ... 100 mm
// from the top-left corner) and square B (160 ... 180 x 20 ... 40 mm).
const char* const kPage =
    "<svg xmlns='http://www.w3.org/2000/svg' width='200mm' height='150mm' viewBox='0 0 200 150'>"
    "<rect id='A' x='50' y='50' width='100' height='50' fill='#ffd0d0' stroke='#c00000' stroke-width='0.3'/>"
    "<rect id='B' x='160' y='20' width='20' height='20' fill='#d0d0ff' stroke='#0000c0' stroke-width='0.3'/>"
    "</svg>";
constexpr double kScale = 2;                  // device pixels per CSS pixel
constexpr double kPxPerMm = 96 / 25.4 * kScale;

// The picture, and the grey around a point of the page.
struct Image : render::Image {
  // The darkest and the lightest grey of the square of pixels around a point given in
  // millimetres from the page's top-left corner.
  void Range(double xMm, double yMm, int radius, int& darkest, int& lightest) const {
    const int cx = static_cast<int>(std::lround(xMm * kPxPerMm)), cy = static_cast<int>(std::lround(yMm * kPxPerMm));
    darkest = 255, lightest = 0;
    for (int y = cy - radius; y <= cy + radius; ++y)
      for (int x = cx - radius; x <= cx + radius; ++x) {
        if (x < 0 || y < 0 || x >= width || y >= height) continue;
        const unsigned char* p = At(x, y);
        const int grey = (p[0] + p[1] + p[2]) / 3;
        darkest = std::min(darkest, grey);
        lightest = std::max(lightest, grey);
      }
  }
};

class BrowserRender : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = fs::path(RALO_RENDER_DIR);
    fs::create_directories(dir);
  }
  // Runs ralo on the page with the options, writes <name>.svg, renders it to <name>.png and
  // reads the picture.
  Image Render(const std::string& name, cli::Options o) {
    const fs::path root = dir / ("root-" + name);
    fs::remove_all(root);
    o.root = root.string();
    // A page of its own: ctest runs each test in a process of its own, side by side, and one page
    // for all was rewritten by one test while another read it.
    const fs::path page = dir / (name + "-page.svg");
    std::ofstream(page) << kPage;
    o.doc = page.string();
    o.out = (dir / (name + ".svg")).string();
    std::ostringstream out, err;
    EXPECT_EQ(cli::Run(o, out, err), 0) << err.str();
    fs::remove_all(root);

    Image image;
    std::string why;
    EXPECT_TRUE(render::RenderSvg(o.out, dir / (name + ".png"), 756, 567, static_cast<int>(kScale), image, why))
        << "no render of " << name << ": " << why;
    return image;
  }
  // A line or a filled area passes here: some pixel near the point is dark.
  static void ExpectInk(const Image& im, double x, double y, const char* what) {
    int dark, light;
    im.Range(x, y, 2, dark, light);
    EXPECT_LT(dark, 80) << what << " at (" << x << ", " << y << ") mm";
  }
  // Nothing is drawn here: the pixels near the point are white.
  static void ExpectPaper(const Image& im, double x, double y, const char* what) {
    int dark, light;
    im.Range(x, y, 2, dark, light);
    EXPECT_GT(dark, 235) << what << " at (" << x << ", " << y << ") mm";
  }
  static fs::path dir;
};

fs::path BrowserRender::dir;

// Millimetres from the page's top-left corner, as the picture has them; the tools measure up from
// the page's bottom (150 mm).
double Up(double mmFromBottom) { return 150 - mmFromBottom; }

TEST_F(BrowserRender, GridOfThreeByTwoCellsOnThePageCorner) {
  cli::Options o;
  o.select = "none";
  o.sets = {"GW=10", "GH=20", "GC=3", "GR=2"};
  o.tool = "grid";
  const Image im = Render("grid", o);
  ASSERT_EQ(im.width, 1512);
  ASSERT_EQ(im.height, 1134);
  ExpectInk(im, 10, Up(10), "the second vertical line");
  ExpectInk(im, 20, Up(30), "the third vertical line");
  ExpectInk(im, 30, Up(5), "the right side");
  ExpectInk(im, 15, Up(20), "the middle horizontal line");
  ExpectInk(im, 5, Up(40), "the top line");
  ExpectPaper(im, 5, Up(10), "inside the first cell");
  ExpectPaper(im, 25, Up(30), "inside the last cell");
  ExpectPaper(im, 40, Up(20), "beside the grid");
  ExpectPaper(im, 15, Up(50), "above the grid");
}

TEST_F(BrowserRender, StripsAsThreeLines) {
  cli::Options o;
  o.select = "none";
  o.sets = {"Method=2", "LW=100", "LH=5", "LC=2"};
  o.tool = "strips";
  const Image im = Render("strips", o);
  ExpectInk(im, 50, Up(5), "the second line");
  ExpectInk(im, 90, Up(10), "the third line");
  ExpectPaper(im, 50, Up(7.5), "between the lines");
  ExpectPaper(im, 110, Up(5), "past the strip width");
  ExpectPaper(im, 50, Up(15), "above the strips");
}

TEST_F(BrowserRender, StandartCropMarksAtTheCornersOfA) {
  cli::Options o;
  o.select = "A";
  o.tool = "cropmarks";
  const Image im = Render("cropmarks-standart", o);
  // A spans 50 ... 150 x 50 ... 100 mm; the marks' arms are 10 mm long, outside the box.
  ExpectInk(im, 45, 100, "bottom-left horizontal arm");
  ExpectInk(im, 50, 105, "bottom-left vertical arm");
  ExpectInk(im, 155, 50, "top-right horizontal arm");
  ExpectInk(im, 150, 45, "top-right vertical arm");
  ExpectInk(im, 155, 100, "bottom-right horizontal arm");
  ExpectInk(im, 45, 50, "top-left horizontal arm");
  ExpectPaper(im, 45, 105, "inside the bottom-left mark's corner");
  ExpectPaper(im, 35, 100, "past the bottom-left arm");
}

TEST_F(BrowserRender, RolandCropMarksWithFilledCircles) {
  cli::Options o;
  o.select = "A";
  o.sets = {"Method=1"};
  o.tool = "cropmarks";
  const Image im = Render("cropmarks-roland", o);
  // The corners move out by 10 mm: to 40 and 160 mm across, 40 and 110 mm down.
  ExpectInk(im, 45, 105, "the bottom-left circle");
  ExpectInk(im, 155, 105, "the bottom-right circle");
  ExpectInk(im, 45, 45, "the top-left circle");
  ExpectInk(im, 35, 110, "bottom-left horizontal arm");
  ExpectInk(im, 40, 115, "bottom-left vertical arm");
  ExpectInk(im, 165, 110, "bottom-right horizontal arm");
  ExpectPaper(im, 35, 105, "beside the bottom-left circle");
  ExpectPaper(im, 45, 115, "below the bottom-left circle");
}

TEST_F(BrowserRender, BoundBoxesFiveMillimetresAroundAAndB) {
  cli::Options o;
  o.select = "A,B";
  o.value = 5;
  o.tool = "boundbox";
  const Image im = Render("boundbox", o);
  // A grown: 45 ... 155 x 45 ... 105 mm; B grown: 155 ... 185 x 15 ... 45 mm.
  ExpectInk(im, 100, 105, "bottom of A's box");
  ExpectInk(im, 45, 75, "left of A's box");
  ExpectInk(im, 100, 45, "top of A's box");
  ExpectInk(im, 185, 30, "right of B's box");
  ExpectInk(im, 170, 15, "top of B's box");
  ExpectPaper(im, 100, 110, "below A's box");
  ExpectPaper(im, 40, 75, "left of A's box");
  ExpectPaper(im, 190, 30, "right of B's box");
}

}  // namespace
