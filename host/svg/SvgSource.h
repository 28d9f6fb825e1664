// The file a document was loaded from, kept beside the document so that writing it back changes
// only what the editor changed. Shared by the SVG reader, which fills it, and the writer.
#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Document.h"
#include "SvgInternal.h"

namespace host {

struct SourceDocument {
  using Affine = svg::detail::Affine;
  // An element an item was read from. Maps go from the user space they name to points, y up.
  struct Tie {
    pugi::xml_node node;
    Affine parent;              // the user space the element is drawn in (its parent's content)
    Affine own;                 // its transform attribute as read; identity when missing or invalid
    Affine content;             // the user space of its children
    std::weak_ptr<Item> owner;  // the item read from it; copies of that item share the tie
    ItemPtr before;             // that item as read (a group without its children)
  };
  struct LayerTie {
    pugi::xml_node node;  // an Inkscape layer group, or the root for the items outside layers
    Affine content;
  };

  uint64_t serial = 0;  // tells this file's ties from those of every other loaded file
  std::string bytes;    // the file as read (inflated when it was compressed); xml was parsed from it
  pugi::xml_document xml;
  pugi::xml_encoding encoding = pugi::encoding_utf8;
  bool bom = false;
  std::vector<Tie> ties;  // SourceTie::element indexes this
  std::vector<LayerTie> layers;  // Layer::source indexes this
  Affine rootContent;            // the user space of the root's children
};

}  // namespace host
