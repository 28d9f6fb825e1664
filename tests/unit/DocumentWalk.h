// Walking a simulated editor's document in tests.
#pragma once

#include <string>
#include <vector>

#include "Document.h"

// Every item of the document, containers before their content, in document order; without
// recursion, for the deeply nested documents.
inline std::vector<const host::Item*> AllItems(const host::Document& d) {
  std::vector<const host::Item*> out, todo;
  for (auto layer = d.layers.rbegin(); layer != d.layers.rend(); ++layer)
    for (auto it = layer->items.rbegin(); it != layer->items.rend(); ++it) todo.push_back(it->get());
  while (!todo.empty()) {
    const host::Item* it = todo.back();
    todo.pop_back();
    out.push_back(it);
    for (auto c = it->children.rbegin(); c != it->children.rend(); ++c) todo.push_back(c->get());
  }
  return out;
}

// The first item of that name in document order, or null.
inline const host::Item* Named(const host::Document& d, const std::string& name) {
  for (const host::Item* it : AllItems(d))
    if (it->name == name) return it;
  return nullptr;
}
