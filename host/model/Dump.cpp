/*
 * Writes a document as text by walking its layers and their item trees and appending to one
 * string. An item gets the next number when it is visited, and the selection is written last in
 * terms of those numbers, so the layers must be walked first.
 */
#include "Dump.h"

#include <charconv>
#include <map>
#include <utility>
#include <vector>

namespace host {

namespace {

// Without a precision, to_chars gives the shortest text that reads back as the same double,
// whatever the locale. That is at most 24 characters, so buf holds it and r.ec needs no check.
void Num(std::string& out, double v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
  out += ' ';
}

void Paint(std::string& out, const char* what, const Color& c) {
  out += what;
  out += '(';
  out += std::to_string(static_cast<int>(c.kind));
  out += ' ';
  for (double v : {c.c1, c.c2, c.c3, c.c4}) Num(out, v);
  out += ") ";
}

}  // namespace

std::string DumpDocument(const Document* document) {
  if (!document) return "no document\n";
  const Document& d = *document;
  std::string out = "document " + d.fullName + "\n";
  for (const auto& a : d.artboards) {
    out += "artboard ";
    for (double v : {a.left, a.top, a.right, a.bottom}) Num(out, v);
    out += '\n';
  }
  out += "active artboard " + std::to_string(d.activeArtboard) + " layer " + std::to_string(d.activeLayer) + "\n";
  // Items are numbered in document order; the selection refers to those numbers.
  std::map<const Item*, int> numbers;
  for (const auto& layer : d.layers) {
    out += "layer " + layer.name + "\n";
    std::vector<std::pair<const Item*, int>> todo;
    // Pushed in reverse because the stack pops from the back: for items A and B, A comes off first
    // and its children go above B, so A's subtree is finished before B. The explicit stack keeps
    // deep nesting off the call stack.
    for (auto it = layer.items.rbegin(); it != layer.items.rend(); ++it) todo.push_back({it->get(), 1});
    while (!todo.empty()) {
      auto [item, depth] = todo.back();
      todo.pop_back();
      // Taken before the insertion, so numbers start at 0 and run on across layers.
      const int number = static_cast<int>(numbers.size());
      numbers[item] = number;
      out.append(static_cast<size_t>(depth) * 2, ' ');
      out += "#" + std::to_string(number) + " type " + std::to_string(item->type) + " name '" + item->name + "' ";
      out += item->closed ? "closed " : "open ";
      out += item->evenodd ? "evenodd " : "nonzero ";
      out += item->filled ? "filled " : "unfilled ";
      out += item->stroked ? "stroked " : "unstroked ";
      Paint(out, "fill", item->fill);
      Paint(out, "stroke", item->stroke);
      out += "width ";
      Num(out, item->strokeWidth);
      out += "box ";
      for (double v : {item->box->left, item->box->top, item->box->width, item->box->height}) Num(out, v);
      out += "points " + std::to_string(item->points.size()) + ":";
      for (const auto& p : item->points) {
        out += ' ';
        for (double v : {p.ax, p.ay, p.lx, p.ly, p.rx, p.ry}) Num(out, v);
        out += std::to_string(p.pointType) + "/" + std::to_string(p.selected) + ";";
      }
      out += '\n';
      for (auto it = item->children.rbegin(); it != item->children.rend(); ++it) todo.push_back({it->get(), depth + 1});
    }
  }
  out += "selection";
  for (const auto& s : d.selection) {
    auto it = numbers.find(s.get());
    // A selected item found in no layer has no number to print.
    out += it == numbers.end() ? std::string(" detached") : " #" + std::to_string(it->second);
  }
  out += '\n';
  return out;
}

}  // namespace host
