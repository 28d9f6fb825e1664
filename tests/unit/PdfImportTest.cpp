// PDF pages in the simulated editor: a page written here by hand against an SVG of the same
// drawing, the items a page makes, the page's box and rotation, layers, and the files refused.
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "DocumentWalk.h"
#include "OpenDocument.h"
#include "PdfImport.h"
#include "Session.h"
#include "TwinSupport.h"

namespace {

// A PDF of the objects given: object 1 is the catalog; the cross-reference table is written with
// the true offsets.
std::string Pdf(const std::vector<std::string>& objects, const std::string& trailerExtra = "") {
  // The header takes 15 bytes, so object 1 starts at offset 15. Its second line is a PDF comment
  // of four bytes above 127, the customary mark that a file holds binary data.
  std::string out = "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    // The offset is taken before the object is appended, so it points at the "N 0 obj" line
    // itself. Objects are numbered by their place in the list, from 1: "4 0 R" in a test means the
    // fourth string given.
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = out.size();
  // Entry 0 is the head of the free list, which the format requires, so the table has one entry
  // more than there are objects: four objects give "0 5".
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t o : offsets) {
    char line[32];
    // An entry has to be exactly 20 bytes, because readers find entry N by multiplying: ten
    // digits, a space, five digits, a space, the letter, then a space and a newline as the
    // two-byte line end.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
    out += line;
  }
  // trailerExtra goes inside the trailer dictionary, which is where /Encrypt and /ID belong.
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R " + trailerExtra +
         " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

std::string Stream(const std::string& data, const std::string& dict = "") {
  // /Length counts the data as stored, after any compression, and leaves out the newline before
  // endstream. A caller that passes deflated bytes names the filter in `dict`.
  return "<< /Length " + std::to_string(data.size()) + " " + dict + " >>\nstream\n" + data + "\nendstream";
}

// One page of the content and resources; more objects from number 5 on.
std::string OnePage(const std::string& content, const std::string& resources = "",
                    const std::vector<std::string>& more = {}, const std::string& pageExtra = "",
                    const std::string& catalogExtra = "") {
  // Objects 1 to 4 are fixed here: catalog, page tree, page and content. The first string of
  // `more` is therefore object 5, and the resources passed in must call it "5 0 R".
  std::vector<std::string> objs = {
      "<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] " + pageExtra + " /Contents 4 0 R /Resources << " +
          resources + " >> >>",
      Stream(content)};
  objs.insert(objs.end(), more.begin(), more.end());
  return Pdf(objs);
}

// Helvetica is one of the 14 standard PDF fonts, so the font dictionary can do without an embedded
// font file.
const char* kFont = "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>";

// The drawing of the twins, as a PDF page (y up) ...
std::string TwinPdf() {
  // Each q ... Q pair keeps its matrix and clip from the shapes after it. The red and blue of the
  // first line are set outside such a pair and stay in force, so the squares with holes fill red
  // here while their SVG counterparts fill black: the twins agree in geometry, not in colour. The
  // one byte X after ID is the whole image, one 8-bit grey pixel.
  const std::string content =
      "1 0 0 rg 0 0 1 RG 10 10 100 50 re B\n"                                       // filled and stroked
      "q 0.8 0.6 -0.6 0.8 200 40 cm 2 0 0 1.5 0 0 cm 0 0 m 20 0 l 30 10 30 20 20 30 c S Q\n"  // turned, scaled
      "50 150 m 150 150 l 150 250 l 50 250 l h 75 175 m 75 225 l 125 225 l 125 175 l h f\n"    // hole, non-zero
      "200 150 m 300 150 l 300 250 l 200 250 l h 225 175 m 275 175 l 275 225 l 225 225 l h f*\n"  // hole, even-odd
      "q 320 10 40 40 re W n 320 10 m 360 50 l S Q\n"                                 // a clip and a line
      "/Fm0 Do\n"                                                                     // nested forms
      "BT /F1 12 Tf 310 200 Td (Hello) Tj 0 -14 Td (again) Tj ET\n"                   // one text object
      "q 20 0 0 20 320 100 cm BI /W 1 /H 1 /CS /G /BPC 8 ID X EI Q\n";                // an image
  // /Fm0 is object 5 and finds /Fm1, object 6, through its own resources, not the page's. Both
  // boxes are as large as the page, so neither form cuts anything off.
  return OnePage(content, std::string(kFont) + " /XObject << /Fm0 5 0 R >>",
                 {Stream("0 1 0 rg 10 260 30 30 re f /Fm1 Do",
                         "/Type /XObject /Subtype /Form /BBox [0 0 400 300] /Resources << /XObject << /Fm1 6 0 R >> >>"),
                  Stream("q 1 0 0 1 50 0 cm 10 260 m 40 290 l S Q", "/Type /XObject /Subtype /Form /BBox [0 0 400 300]")});
}

// ... and as SVG (y down: every element flipped about the page's middle).
std::string TwinSvg() {
  // The matrix sends y to 300 - y, so paths can keep the PDF's numbers. Text and image would come
  // out mirrored under it and are placed by hand instead: the baseline at 200 becomes 100, the
  // next one 14 lower becomes 114, and the image that spans 100 to 120 starts at 300 - 120 = 180.
  const std::string flip = "matrix(1 0 0 -1 0 300)";
  // With 400pt over a viewBox of 400 units, one unit is one point, as on the PDF page. The clip
  // rectangle needs no matrix of its own, since a clip path is read in the coordinates of the
  // element that uses it, here already flipped.
  return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='400pt' "
         "height='300pt' viewBox='0 0 400 300'>"
         "<defs><clipPath id='c'><rect x='320' y='10' width='40' height='40'/></clipPath></defs>"
         "<rect transform='" + flip + "' x='10' y='10' width='100' height='50' fill='red' stroke='blue'/>"
         "<path transform='" + flip + " matrix(0.8 0.6 -0.6 0.8 200 40) scale(2 1.5)' d='M0 0 L20 0 C30 10 30 20 20 30' "
         "fill='none' stroke='black'/>"
         "<path transform='" + flip + "' d='M50 150 L150 150 L150 250 L50 250 Z M75 175 L75 225 L125 225 L125 175 Z'/>"
         "<path transform='" + flip + "' fill-rule='evenodd' "
         "d='M200 150 L300 150 L300 250 L200 250 Z M225 175 L275 175 L275 225 L225 225 Z'/>"
         "<path transform='" + flip + "' clip-path='url(#c)' d='M320 10 L360 50' stroke='black'/>"
         "<g transform='" + flip + "'><rect x='10' y='260' width='30' height='30' fill='lime'/>"
         "<g transform='translate(50 0)'><path d='M10 260 L40 290' stroke='black'/></g></g>"
         "<text x='310' y='100'>Hello<tspan x='310' y='114'>again</tspan></text>"
         "<image x='320' y='180' width='20' height='20' xlink:href='data:image/gif;base64,R0lGODlhAQABAAAAACw='/>"
         "</svg>";
}

using PdfTwins = TwinTest;

// The SVG stands in for totals worked out by hand, so a shape added to or changed in TwinPdf needs
// the same change in TwinSvg.
TEST_F(PdfTwins, APageMeasuresAsTheSvgOfTheSameDrawing) {
  ExpectTwins(Write("twin.pdf", TwinPdf()), Write("twin.svg", TwinSvg()), 1e-6);
}

// The two holes test different things. In the first shape the inner square runs against the outer
// one, so the windings cancel to 0 and non-zero leaves a hole. In the second both run the same way
// and the winding inside is 2, which non-zero would fill; only f* makes it a hole.
TEST_F(PdfTwins, TheHolesCountUnderBothFillRules) {
  // The squares with holes alone: 2 x (100 x 100 - 50 x 50) whichever rule each is filled by.
  const std::string content =
      "50 150 m 150 150 l 150 250 l 50 250 l h 75 175 m 75 225 l 125 225 l 125 175 l h f\n"
      "200 150 m 300 150 l 300 250 l 200 250 l h 225 175 m 275 175 l 275 225 l 225 225 l h f*\n";
  const auto rows = Measure(Write("holes.pdf", OnePage(content)));
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_TRUE(rows[0].Measured()) << rows[0].error;
  // Millimetres per point. Areas take its square: 15000 square points are about 1866.78 square
  // millimetres.
  const double mm = 25.4 / 72;
  // (the Area tool sums flattened outlines in its own integer grid: a few parts in a million)
  EXPECT_NEAR(*rows[0].area, 2 * (100.0 * 100 - 50 * 50) * mm * mm, 1e-4 * *rows[0].area);
  // A square and its hole count as one shape, so four contours give 2.
  EXPECT_EQ(*rows[0].shapes, 2);
}

TEST(PdfImport, ThePageMakesTheItemsTheEditorWouldHold) {
  const std::string path = testing::TempDir() + "ralo-pdf-items.pdf";
  // The stream is a temporary, closed at the end of this statement, so the whole file is on disk
  // before OpenDocument reads it.
  std::ofstream(path, std::ios::binary) << TwinPdf();
  std::string why;
  auto doc = host::OpenDocument(path, 1, why);
  ASSERT_TRUE(doc) << why;
  ASSERT_EQ(doc->artboards.size(), 1u);
  // The document keeps y pointing up as the page does, so the height of the /MediaBox shows up as
  // the top edge.
  EXPECT_EQ(doc->artboards[0].right, 400);
  EXPECT_EQ(doc->artboards[0].top, 300);
  ASSERT_EQ(doc->layers.size(), 1u);
  // The items follow the order in which the page paints them, and the checks below pick them by
  // index.
  const auto& items = doc->layers[0].items;
  // rectangle, curve, two compound paths, the clipped line (not the clip), the form, text, image
  ASSERT_EQ(items.size(), 8u);
  const std::vector<int> types = {host::kPath,  host::kPath,  host::kCompoundPath, host::kCompoundPath,
                                  host::kPath,  host::kGroup, host::kText,         host::kRaster};
  for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i]->type, types[i]) << "item " << i;

  // "Fill and stroke" is one path with both paints.
  const host::Item& rect = *items[0];
  EXPECT_TRUE(rect.filled && rect.stroked);
  EXPECT_EQ(rect.fill, host::Color::Rgb(255, 0, 0));
  EXPECT_EQ(rect.stroke, host::Color::Rgb(0, 0, 255));
  EXPECT_TRUE(rect.closed);
  // The `re` operator closes its path, and the start point is not repeated as a fifth one.
  EXPECT_EQ(rect.points.size(), 4u);

  // The turned and scaled curve: its anchors where the transform puts them.
  const host::Item& curve = *items[1];
  // The anchors are the start, the end of the line and the end of the curve; the two control
  // points are no points of their own. The later cm applies first: (20, 30) is scaled to (40, 45),
  // then turned and moved to (200 + 32 - 27, 40 + 24 + 36) = (205, 100).
  ASSERT_EQ(curve.points.size(), 3u);
  EXPECT_NEAR(curve.points[0].ax, 200, 1e-4);
  EXPECT_NEAR(curve.points[0].ay, 40, 1e-4);
  EXPECT_NEAR(curve.points[1].ax, 200 + 0.8 * 40, 1e-4);  // (20, 0) scaled to (40, 0), then turned
  EXPECT_NEAR(curve.points[1].ay, 40 + 0.6 * 40, 1e-4);
  EXPECT_NEAR(curve.points[2].ax, 200 + 0.8 * 40 - 0.6 * 45, 1e-4);  // (20, 30) scaled to (40, 45)
  EXPECT_NEAR(curve.points[2].ay, 40 + 0.6 * 40 + 0.8 * 45, 1e-4);
  EXPECT_NEAR(curve.strokeWidth, std::sqrt(3.0), 1e-5);  // 1 pt under a map of determinant 3

  EXPECT_FALSE(items[2]->evenodd);
  EXPECT_TRUE(items[3]->evenodd);
  // The rule is held by each contour as well as by the compound path around them.
  for (const auto& child : items[3]->children) EXPECT_TRUE(child->evenodd);

  // The forms: a group holding a square and the group of the inner form.
  const host::Item& form = *items[5];
  ASSERT_EQ(form.children.size(), 2u);
  EXPECT_EQ(form.children[0]->type, host::kPath);
  EXPECT_EQ(form.children[1]->type, host::kGroup);
  // A child points back at the very group that holds it, so the link has to be right for nested
  // groups too.
  EXPECT_EQ(form.children[1]->parent, &form);
  ASSERT_EQ(form.children[1]->children.size(), 1u);
  // The inner form's line starts at x = 10 and its own cm moves it by 50, which gives 60.
  EXPECT_NEAR(form.children[1]->children[0]->points[0].ax, 60, 1e-4);

  // The image covers the square its matrix maps the unit square to.
  EXPECT_NEAR(items[7]->box->left, 320, 1e-4);
  // The top is the larger y: the matrix puts the unit square at 100 to 120.
  EXPECT_NEAR(items[7]->box->top, 120, 1e-4);
  EXPECT_NEAR(items[7]->box->width, 20, 1e-4);
  std::remove(path.c_str());
}

TEST(PdfImport, RotatedPagesCropBoxesAndPaintedClips) {
  // /Rotate turns the page clockwise, and the result is moved back so that its lower left corner
  // is at zero. On the 400 x 300 page, 90 degrees sends (x, y) to (y, 400 - x), so (10, 20) lands
  // on (20, 390); 270 degrees sends it to (300 - y, x) = (280, 10), and -90 means the same turn. A
  // crop box subtracts its corner: (10 - 5, 20 - 10) = (5, 10).
  struct Case {
    const char* name;
    std::string pageExtra;
    double width, height;  // the artboard
    double x, y;           // where the point (10, 20) of the page lands
  } cases[] = {
      {"upright", "", 400, 300, 10, 20},
      {"crop box", "/CropBox [5 10 205 110]", 200, 100, 5, 10},
      {"turned 90", "/Rotate 90", 300, 400, 20, 390},
      {"turned 180", "/Rotate 180", 400, 300, 390, 280},
      {"turned 270", "/Rotate -90", 300, 400, 280, 10},
  };
  const std::string path = testing::TempDir() + "ralo-pdf-rotate.pdf";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one path: opening the stream truncates the file, so nothing of the previous
    // page is left in it.
    std::ofstream(path, std::ios::binary) << OnePage("10 20 m 50 60 l S", "", {}, c.pageExtra);
    std::string why;
    auto doc = host::pdf::LoadPdf(path, 1, why);
    ASSERT_TRUE(doc) << why;
    EXPECT_NEAR(doc->artboards[0].right, c.width, 1e-9);
    EXPECT_NEAR(doc->artboards[0].top, c.height, 1e-9);
    ASSERT_EQ(doc->layers[0].items.size(), 1u);
    EXPECT_NEAR(doc->layers[0].items[0]->points[0].ax, c.x, 1e-4);
    EXPECT_NEAR(doc->layers[0].items[0]->points[0].ay, c.y, 1e-4);
  }
  // A shading or a pattern painted through a clip is the clipped path, painted grey; a soft
  // mask's own drawing is no item.
  std::ofstream(path, std::ios::binary) << OnePage(
      "q 10 10 50 50 re W n /Sh0 sh Q\n/GS0 gs 70 10 20 20 re f\n",
      "/Shading << /Sh0 << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [10 10 60 10] /Function << /FunctionType 2 "
      "/Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >> >> /ExtGState << /GS0 << /SMask << /S /Luminosity /G 5 0 R "
      ">> >> >>",
      {Stream("0 0 m 400 0 l 400 300 l h f 5 5 m 6 6 l S", "/Type /XObject /Subtype /Form /BBox [0 0 400 300] /Group << /S /Transparency /CS /DeviceGray >>")});
  std::string why;
  auto doc = host::pdf::LoadPdf(path, 1, why);
  ASSERT_TRUE(doc) << why;
  // Two items are due, the clipped shading and the small rectangle. The mask's form paints a
  // triangle and a line; if they were taken for drawing there would be four.
  const auto all = AllItems(*doc);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]->type, host::kPath);
  EXPECT_EQ(all[0]->fill, host::Color::Gray(50));
  // These are the corners of the clip rectangle. The shading has no outline of its own to give.
  EXPECT_EQ(all[0]->points.size(), 4u);
  // The rectangle drawn under the soft mask is still loaded, as an ordinary path starting at x =
  // 70.
  EXPECT_NEAR(all[1]->points[0].ax, 70, 1e-4);
  std::remove(path.c_str());
}

// The content opens /oc1 twice with other drawing in between, and both of its lines must end up in
// the one layer "Cut". "Engrave" is object 6, the group that /OFF hides.
TEST(PdfImport, OptionalContentBecomesLayersByName) {
  const std::string path = testing::TempDir() + "ralo-pdf-layers.pdf";
  std::ofstream(path, std::ios::binary) << OnePage(
      "/OC /oc1 BDC 0 0 m 10 10 l S EMC /OC /oc2 BDC 0 0 m 20 20 l S 0 0 m 30 30 l S EMC 5 5 m 6 6 l S "
      "/OC /oc1 BDC 1 1 m 9 9 l S EMC",
      "/Properties << /oc1 5 0 R /oc2 6 0 R >>", {"<< /Type /OCG /Name (Cut) >>", "<< /Type /OCG /Name (Engrave) >>"},
      "", "/OCProperties << /OCGs [5 0 R 6 0 R] /D << /Order [5 0 R 6 0 R] /OFF [6 0 R] >> >>");
  std::string why;
  auto doc = host::pdf::LoadPdf(path, 1, why);
  ASSERT_TRUE(doc) << why;
  // Comparing names and counts as one list checks the order of the layers too: "Layer 1" comes
  // first although its line is drawn after those of both groups.
  std::vector<std::pair<std::string, size_t>> layers;
  for (const auto& l : doc->layers) layers.push_back({l.name, l.items.size()});
  // The drawing outside optional content stays on the first layer; a hidden layer loads too.
  const std::vector<std::pair<std::string, size_t>> expected = {{"Layer 1", 1}, {"Cut", 2}, {"Engrave", 2}};
  EXPECT_EQ(layers, expected);
  std::remove(path.c_str());
}

TEST_F(PdfTwins, EveryPageIsARowAndPageNPicksOne) {
  std::vector<std::string> objs = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 5 0 R 7 0 R] /Count 3 >>"};
  for (int p = 0; p < 3; ++p) {
    // The size is read before the push. With two objects in the list the page becomes object 3 and
    // its content object 4, which is size + 2; pages thus fall on 3, 5 and 7, as /Kids says.
    objs.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Contents " + std::to_string(objs.size() + 2) +
                   " 0 R >>");
    std::string content;
    // Page p, counted from 0, gets p + 1 upright lines of 72 points, so the third page has 3
    // shapes and 3 x 25.4 = 76.2 mm. Different totals show up a page that is read twice or out of
    // order.
    for (int i = 0; i <= p; ++i) content += std::to_string(10 * i) + " 0 m " + std::to_string(10 * i) + " 72 l S\n";
    objs.push_back(Stream(content));
  }
  const std::string path = Write("three.pdf", Pdf(objs));
  const auto rows = Measure(path);
  ASSERT_EQ(rows.size(), 3u);
  for (int p = 0; p < 3; ++p) {
    SCOPED_TRACE(p);
    ASSERT_TRUE(rows[static_cast<size_t>(p)].Measured()) << rows[static_cast<size_t>(p)].error;
    // Pages are numbered from 1 in the rows, as in the argument of OpenDocument.
    EXPECT_EQ(rows[static_cast<size_t>(p)].page, p + 1);
    EXPECT_EQ(*rows[static_cast<size_t>(p)].shapes, p + 1);
    EXPECT_NEAR(*rows[static_cast<size_t>(p)].length, (p + 1) * 25.4, 1e-9);  // 72 pt lines
  }
  std::string why;
  auto doc = host::OpenDocument(path, 2, why);
  ASSERT_TRUE(doc) << why;
  // Page 2 is the one with two lines, so the count tells which page was opened.
  EXPECT_EQ(doc->layers[0].items.size(), 2u);
  EXPECT_FALSE(host::OpenDocument(path, 4, why));
  EXPECT_EQ(why, path + ": has no page 4 (it has 3 pages)");
}

// A stream of `bytes` spaces, deflated as it is made.
std::string DeflatedSpaces(size_t bytes) {
  // Zeroed fields make zlib use its own allocator.
  z_stream z{};
  // Level 1 is the fastest, and a run of spaces shrinks well even so.
  deflateInit(&z, 1);
  // The same 64 KiB of spaces are fed in again and again, so memory holds only this block and the
  // compressed result. 500 MiB take 8000 rounds.
  std::string in(1 << 16, ' '), out;
  char buf[1 << 16];
  size_t left = bytes;
  int flush = Z_NO_FLUSH;
  // The test comes at the end so that `bytes` of 0 still goes through one round with Z_FINISH and
  // gives a complete, empty stream.
  do {
    const size_t n = std::min(left, in.size());
    left -= n;
    // The last block has to be passed with Z_FINISH, or the stream would lack its end.
    flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    z.next_in = reinterpret_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(n);
    // A full output buffer may mean that deflate has more to hand over, so it is called again
    // until some room is left; by then it has taken in the whole block.
    do {
      z.next_out = reinterpret_cast<Bytef*>(buf);
      z.avail_out = sizeof buf;
      deflate(&z, flush);
      // Only the part of the buffer that was filled is kept.
      out.append(buf, sizeof buf - z.avail_out);
    } while (z.avail_out == 0);
  } while (flush != Z_FINISH);
  deflateEnd(&z);
  return out;
}

TEST_F(PdfTwins, BrokenAndHostileFilesEndWithAClearReason) {
  // forms nested 10,000 deep
  std::vector<std::string> nested = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R "
                                     "/Resources << /XObject << /X 5 0 R >> >> >>",
                                     Stream("/X Do")};
  // Each form draws the next one. The first is pushed with four objects in the list, so it is
  // object 5 and names object 6, size + 2. The last, object 10004, names an object that does not
  // exist, which does not matter because loading stops at the depth limit long before.
  for (int i = 0; i < 10000; ++i)
    nested.push_back(Stream("0 0 m 1 1 l S /X Do", "/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << "
                                                   "/XObject << /X " + std::to_string(nested.size() + 2) + " 0 R >> >>"));
  // a form that draws itself
  const std::string self = OnePage("/X Do", "/XObject << /X 5 0 R >>",
                                   {Stream("0 0 m 1 1 l S /X Do", "/Type /XObject /Subtype /Form /BBox [0 0 9 9] "
                                                                  "/Resources << /XObject << /X 5 0 R >> >>")});
  // The file is small, and the 500 MiB appear only when the content is inflated. Spaces are valid
  // content that draws nothing, so the size alone is what can be refused.
  std::string big = Pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R >>",
                         Stream(DeflatedSpaces(size_t{500} << 20), "/Filter /FlateDecode")});
  // /O and /U are written as 64 hex digits, the 32 bytes that revision 2 of the standard handler
  // uses.
  std::string encrypted = Pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>"},
                              "/Encrypt << /Filter /Standard /V 1 /R 2 /O <" + std::string(64, '1') + "> /U <" +
                                  std::string(64, '2') + "> /P -4 >> /ID [<00112233445566778899aabbccddeeff> "
                                                         "<00112233445566778899aabbccddeeff>]");
  struct Case {
    const char* name;
    std::string bytes;
    std::string reason;  // after "PATH: "
  } cases[] = {
      {"garbage.pdf", "%PDF-1.4\nnothing that a PDF holds\n", "a damaged PDF that cannot be repaired (no objects found)"},
      {"encrypted.pdf", encrypted, "an encrypted PDF that needs a password"},
      {"nopages.pdf", Pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"}),
       "a PDF without pages"},
      {"nested.pdf", Pdf(nested), "page 1 not loaded: forms nested more than 50 deep"},
      {"self.pdf", self, "page 1 not loaded: the form X draws itself"},
      {"huge-content.pdf", big, "page 1 not loaded: too much content: more than 256 MiB to interpret"},
      {"job.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n",
       std::string("PostScript or EPS, which is not read; the formats read are ") + host::kFormatsRead},
      {"note.txt", "just words\n", std::string("not a document in a format read; the formats read are ") + host::kFormatsRead},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write(c.name, c.bytes);
    std::string why;
    EXPECT_FALSE(host::OpenDocument(path, 1, why));
    // The whole message is compared, so a change of wording in the loader has to be made here too.
    EXPECT_EQ(why, path + ": " + c.reason);
    // Measuring reports the same refusal as one row carrying the error, so a file that cannot be
    // read still shows up in the results.
    const auto rows = Measure(path);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].error, path + ": " + c.reason);
  }
}

// /Kids names the page twice and then the page tree itself, and /Count claims a million. One page
// is expected: the repeat adds nothing, the loop back to object 2 is not followed, and the claimed
// count is not believed.
TEST_F(PdfTwins, APageCountOfAMillionCostsWhatTheFileHolds) {
  const std::string path = Write("million.pdf", Pdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                                     "<< /Type /Pages /Kids [3 0 R 3 0 R 2 0 R] /Count 1000000 >>",
                                                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>"}));
  std::string why;
  EXPECT_EQ(host::DocumentPages(path, why), 1) << why;
  EXPECT_EQ(Measure(path).size(), 1u);
}

TEST(PdfImport, TheEditorsOwnFilesAreToldByTheirContent) {
  EXPECT_EQ(host::FormatOf("%PDF-1.6\n"), host::DocumentFormat::Pdf);
  EXPECT_EQ(host::FormatOf(std::string(200, '\n') + "%PDF-1.4\n"), host::DocumentFormat::Pdf);  // junk before it
  EXPECT_EQ(host::FormatOf("%!PS-Adobe-3.0\n"), host::DocumentFormat::PostScript);
  // These four bytes open an EPS file with a binary header, where the PostScript text comes only
  // later.
  EXPECT_EQ(host::FormatOf("\xC5\xD0\xD3\xC6 binary EPS"), host::DocumentFormat::PostScript);
  // A byte order mark and white space may come before the first tag.
  EXPECT_EQ(host::FormatOf("\xEF\xBB\xBF  <svg/>"), host::DocumentFormat::Svg);
  // These bytes begin gzip data, which is taken for compressed SVG.
  EXPECT_EQ(host::FormatOf("\x1f\x8b\x08"), host::DocumentFormat::Svg);
  EXPECT_EQ(host::FormatOf("  0\nSECTION\n  2\nHEADER\n"), host::DocumentFormat::Dxf);
  // Group code 999 is a DXF comment and may stand before the first section.
  EXPECT_EQ(host::FormatOf("999\nmade by hand\n  0\nSECTION\n"), host::DocumentFormat::Dxf);
  EXPECT_EQ(host::FormatOf("AutoCAD Binary DXF\r\n\x1a"), host::DocumentFormat::BinaryDxf);
  EXPECT_EQ(host::FormatOf(""), host::DocumentFormat::Empty);
  // A leading 0 is not enough for DXF; the line after it has to be SECTION.
  EXPECT_EQ(host::FormatOf("0\nnothing\n"), host::DocumentFormat::Unknown);
}

}  // namespace

namespace {

// ralo on a PDF: --page, and --out writing SVG beside the PDF, never over it nor under its name.
TEST_F(PdfTwins, RaloOpensAPageAndWritesSvgNeverOverThePdf) {
  const std::string original = TwinPdf();
  const std::string pdf = Write("job.pdf", original);
  const std::string misnamed = Write("scan.svg", original);  // a PDF, whatever its name says
  // The name ends in .svg, so a check of the name alone would let this output through and the PDF
  // behind the link would be overwritten.
  std::filesystem::create_symlink(pdf, dir / "link.svg");
  const std::string link = (dir / "link.svg").string();
  // Output is refused on two grounds: a name that is not an SVG's, and a file that is the document
  // being read, whether named directly or reached through a link.
  struct Case {
    const char* name;
    std::string doc;
    int page;
    std::string out;
    int code;
    std::string error;  // the start of what standard error says
  } cases[] = {
      {"page 1 to SVG", pdf, 1, (dir / "job.svg").string(), 0, ""},
      {"page 2 of 1", pdf, 2, "", 2, "ralo: " + pdf + ": has no page 2 (it has 1 page)"},
      {"page 0", pdf, 0, "", 2, "ralo: --page takes a page number, from 1"},
      {"over the PDF", pdf, 1, pdf, 2, "ralo: --out " + pdf + ": --out writes SVG"},
      {"over a PDF named .svg", misnamed, 1, misnamed, 2, "ralo: --out " + misnamed + ": is the document read"},
      {"over the PDF through a link", pdf, 1, link, 2, "ralo: --out " + link + ": is the document read"},
      {"under a PDF name", pdf, 1, (dir / "other.pdf").string(), 2,
       "ralo: --out " + (dir / "other.pdf").string() + ": --out writes SVG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cli::Options o;
    o.root = (dir / "root").string();
    o.doc = c.doc;
    o.page = c.page;
    o.out = c.out;
    o.tool = "length";
    std::ostringstream out, err;
    EXPECT_EQ(cli::Run(o, out, err), c.code) << err.str();
    // Only the start is compared. An empty `error` therefore matches any output, and the first
    // case rests on its exit code and on the SVG measured after the loop.
    EXPECT_EQ(err.str().substr(0, c.error.size()), c.error);
    // Both PDFs are compared after each case, also those that do not use them.
    for (const std::string& kept : {pdf, misnamed}) {
      std::ifstream in(kept, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), original) << kept;  // as it was
    }
  }
  // The SVG written holds the drawing: read back, it measures as the PDF does.
  ExpectTwins(pdf, (dir / "job.svg").string(), 1e-6);
  EXPECT_FALSE(std::filesystem::exists(dir / "other.pdf"));
}

}  // namespace
