// The proof picture of a measuring run: its pixels show outer contours, holes and objects that are
// not curves in their own colours, and it is asked for only where a tool measured a document.
#include <gtest/gtest.h>

#include <cairo.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Proof.h"
#include "Session.h"

namespace {

namespace fs = std::filesystem;

class ProofTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folders.
    dir = fs::temp_directory_path() / ("ralo-proof-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An interrupted run may have left a folder of this name, and old pictures in it could pass
    // for new ones.
    fs::remove_all(dir);
    fs::create_directories(dir / "root");
  }
  void TearDown() override { fs::remove_all(dir); }

  // 100 mm over a viewBox of 100 units makes one unit one millimetre, so the coordinates in the
  // tests are millimetres.
  std::string Doc(const std::string& name, const std::string& body) {
    const fs::path p = dir / name;
    std::ofstream(p) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\">"
                     << body << "</svg>";
    return p.string();
  }
  // Returns the exit code. An empty `svg` asks for no SVG proof.
  int Run(const std::string& doc, const std::string& tool, const std::string& png, const std::string& svg = "") {
    cli::Options o;
    o.root = (dir / "root").string();
    o.doc = doc;
    o.tool = tool;
    o.png = png;
    o.svgProof = svg;
    out.str(""), err.str("");
    return cli::Run(o, out, err);
  }

  fs::path dir;
  std::ostringstream out, err;
};

// The picture's pixels, read back with Cairo.
struct Picture {
  explicit Picture(const std::string& path) : surface(cairo_image_surface_create_from_png(path.c_str())) {}
  ~Picture() { cairo_surface_destroy(surface); }
  // To be checked before At: when the file cannot be read, Cairo returns a surface in an error
  // state that has no pixels.
  bool Ok() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
  int Width() const { return cairo_image_surface_get_width(surface); }
  // Rows are a stride apart, which may be more than the width times four. Each pixel is a 32-bit
  // number in the machine's byte order, and the mask drops its top byte so that only red, green
  // and blue are compared.
  unsigned At(int x, int y) const {
    const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    uint32_t px;
    std::memcpy(&px, row + 4 * x, 4);
    return px & 0xFFFFFF;
  }
  cairo_surface_t* surface;
};

// The drawing starts 16 pixels in, its longer side 900 pixels: a 100 mm box is 9 pixels a millimetre.
int Px(double mm) { return 16 + static_cast<int>(mm * 9); }

TEST_F(ProofTest, HolesOuterContoursAndObjectsThatAreNotCurvesHaveTheirColours) {
  using C = cli::ProofColours;
  // The hole runs from 30 to 70 mm, so (50, 50) lies in it while (15, 50) and (85, 85) lie on the
  // ring. Px(50) is 16 + 450 = 466.
  const std::string ring = Doc("ring.svg", "<path d=\"M0 0H100V100H0Z M30 30V70H70V30Z\" fill-rule=\"evenodd\"/>");
  const std::string image = Doc("image.svg", "<image x=\"0\" y=\"0\" width=\"100\" height=\"50\" href=\"x.png\"/>");
  struct Case {
    std::string doc;
    const char* tool;
    double xmm, ymm;  // from the top left of the box
    unsigned colour;
  } cases[] = {
      {ring, "area", 50, 50, C::kHole},        {ring, "area", 15, 50, C::kOuter},
      {ring, "cost", 50, 50, C::kHole},        {ring, "length", 50, 50, C::kHole},
      {ring, "length", 85, 85, C::kOuter},     {image, "area", 20, 35, C::kNotCurve},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + c.doc + " at " + std::to_string(c.xmm) + "," + std::to_string(c.ymm));
    const std::string png = (dir / "proof.png").string();
    // The cases share one file name; removing it first means that a run which writes nothing
    // cannot pass on the previous picture.
    fs::remove(png);
    ASSERT_EQ(Run(c.doc, c.tool, png), 0) << err.str();
    Picture p(png);
    ASSERT_TRUE(p.Ok());
    EXPECT_EQ(p.At(Px(c.xmm), Px(c.ymm)), c.colour);
    // Pixel (4, 4) lies in the 16-pixel margin, outside the drawing.
    EXPECT_EQ(p.At(4, 4), C::kBackground);
  }
}

TEST_F(ProofTest, ThePictureIsAlsoWrittenAsSvgAndThroughASymbolicLink) {
  const std::string ring = Doc("ring.svg", "<path d=\"M0 0H100V100H0Z M30 30V70H70V30Z\" fill-rule=\"evenodd\"/>");
  fs::create_directories(dir / "kept");
  // The link points at a file that does not exist yet, so the picture has to be created at the
  // link's target.
  fs::create_symlink(dir / "kept" / "proof.png", dir / "link.png");
  ASSERT_EQ(Run(ring, "area", (dir / "link.png").string(), (dir / "proof.svg").string()), 0) << err.str();
  // Renaming a finished file over the link would replace the link itself, which this rules out.
  EXPECT_TRUE(fs::is_symlink(dir / "link.png"));
  const Picture png((dir / "kept" / "proof.png").string());
  ASSERT_TRUE(png.Ok());
  std::ifstream in(dir / "proof.svg");
  const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find(" width=\"" + std::to_string(png.Width()) + "px\""), std::string::npos) << "as large as the PNG in a browser";
  // The percentages are 247, 178 and 103 out of 255.
  EXPECT_NE(svg.find("rgb(96.862745%,69.803922%,40.392157%)"), std::string::npos) << "the hole's colour";
}

// The grid and about tools do not measure, and the third case has a measuring tool but no
// document. Each exits with 2 and leaves no file.
TEST_F(ProofTest, APictureIsRefusedWhereNothingIsMeasured) {
  const std::string ring = Doc("ring.svg", "<path d=\"M0 0H100V100H0Z\"/>");
  struct Case {
    std::string doc;
    const char* tool;
  } cases[] = {{ring, "grid"}, {ring, "about"}, {"", "area"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    EXPECT_EQ(Run(c.doc, c.tool, (dir / "p.png").string()), 2);
    EXPECT_NE(err.str().find("--png takes the length, area or cost tool on a --doc"), std::string::npos) << err.str();
    EXPECT_FALSE(fs::exists(dir / "p.png"));
  }
}

}  // namespace
