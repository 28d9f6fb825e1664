// The file a document was loaded from, kept beside the document so that writing it back changes
// only what the editor changed. Shared by the SVG reader, which fills it, and the writer.
#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Document.h"
#include "SvgInternal.h"

namespace host {

struct SourceDocument {
  using Affine = svg::detail::Affine;
  // An element an item was read from (SourceRef::element), and what the writer compares the
  // item with to tell what the editor changed: its paint, name and box as read. Maps go from
  // the user space they name to points, y up.
  struct Tie {
    pugi::xml_node node;
    Affine parent;   // the user space the element is drawn in (its parent's content)
    Affine own;      // its transform attribute as read; identity when missing or invalid
    Affine content;  // the user space of its children
    PathPaint paint;
    bool evenodd = false;
    uint32_t paths = 0;  // the paths of a path or compound path
    uint64_t shape = 0;  // their ShapeHash
    double left = 0, top = 0, width = 0, height = 0;  // the box of an item that is no path or group
    std::string name;
  };
  struct LayerTie {
    pugi::xml_node node;  // an Inkscape layer group, or the root for the items outside layers
    Affine content;
  };

  uint32_t serial = 0;  // tells this file's ties from those of every other loaded file
  std::string bytes;    // the file as read (inflated when it was compressed); xml was parsed from it
  pugi::xml_document xml;
  pugi::xml_encoding encoding = pugi::encoding_utf8;
  bool bom = false;
  // SourceRef::element indexes this, in document order; it grows in blocks, never copied whole
  std::deque<Tie> ties;
  // A file read only to be measured keeps no more than its elements' ids, which selections name
  // (SourceRef::element indexes this instead of ties); xml, bytes and ties stay empty, and the
  // document is written whole if it is written at all.
  struct IdList {
    std::string text;            // every id, one after another
    std::vector<uint32_t> ends;  // where each element's id ends in text (an element without one: empty)
    size_t size() const { return ends.size(); }
    std::string_view operator[](size_t i) const {
      const uint32_t from = i ? ends[i - 1] : 0;
      return std::string_view(text).substr(from, ends[i] - from);
    }
    void push_back(std::string_view id) {
      text += id;
      ends.push_back(static_cast<uint32_t>(text.size()));
    }
  };
  IdList ids;
  bool idsOnly = false;
  bool Spliceable() const { return !idsOnly; }
  std::vector<LayerTie> layers;  // Layer::source indexes this
  Affine rootContent;            // the user space of the root's children
};

}  // namespace host
