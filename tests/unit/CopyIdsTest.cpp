#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "Document.h"
#include "SvgImport.h"

namespace {

// Copies of an element get the lowest free suffix from 2 up, one after another, skipping the ids
// the file already has; the ids inside a copied group are renamed the same way.
TEST(CopyIds, CopiesTakeTheLowestFreeSuffixesInTurn) {
  const auto path = std::filesystem::temp_directory_path() / ("ralo-copy-ids-" + std::to_string(::getpid()) + ".svg");
  std::ofstream(path) << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\">"
                         "<rect id=\"m\" width=\"1\" height=\"1\"/><rect id=\"m-3\" x=\"5\" width=\"1\" height=\"1\"/>"
                         "<g id=\"g\"><rect id=\"c\" y=\"5\" width=\"1\" height=\"1\"/></g></svg>";
  std::string error;
  auto doc = host::svg::LoadSvg(path.string(), error);
  std::filesystem::remove(path);
  ASSERT_TRUE(doc) << error;
  auto& items = doc->layers[0].items;
  const host::ItemPtr m = items[0], g = items[2];
  for (int i = 0; i < 4; ++i) items.push_back(m->Clone());
  for (int i = 0; i < 2; ++i) items.push_back(g->Clone());
  std::string bytes;
  ASSERT_TRUE(host::svg::WriteSvg(*doc, bytes, error)) << error;
  pugi::xml_document written;
  ASSERT_TRUE(written.load_string(bytes.c_str())) << bytes;
  std::vector<std::string> ids;
  for (pugi::xpath_node x : written.select_nodes("//*[@id]")) ids.push_back(x.node().attribute("id").value());
  const std::vector<std::string> want = {"m", "m-3", "g", "c", "m-2", "m-4", "m-5", "m-6", "g-2", "c-2", "g-3", "c-3"};
  EXPECT_EQ(ids, want) << bytes;
}

}  // namespace
