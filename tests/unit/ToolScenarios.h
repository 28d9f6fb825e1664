// One scenario per function identifier: a document, and the steps that drive the tool's windows
// to the end as a user would (the same --set / --press vocabulary as the CLI). Both fault
// sweeps read this one table: the headless one takes every step; the one under Wine makes the
// selections and the presses that carry where the control is found on screen, and leaves the
// typing and the menus to the headless one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Document.h"

namespace sweep {

struct Step {
  enum class Kind { Set, Press, Select };
  Kind kind;
  std::string name;   // the component (Set, Press)
  std::string value;  // what is typed (Set)
  // The new selection (Select): the indices of top-level items of the first layer.
  std::vector<size_t> items;
  // Where a Press is made on screen: "CAPTION" a push button by its caption, "speed:CAPTION" a
  // speed button by its caption, "speed@X,Y" the speed button at that place in its parent;
  // empty when the control cannot be clicked there (a menu item, a page not shown). The
  // headless matrix checks each against the component's caption and place in its window.
  std::string onScreen;
};

inline Step Set(std::string name, std::string value) { return {Step::Kind::Set, std::move(name), std::move(value), {}, {}}; }
inline Step Press(std::string name, std::string onScreen = {}) {
  return {Step::Kind::Press, std::move(name), {}, {}, std::move(onScreen)};
}
inline Step Select(std::vector<size_t> items) { return {Step::Kind::Select, {}, {}, std::move(items), {}}; }

struct Scenario {
  int32_t functionId;
  const char* what;  // the document and what is done, for the matrix
  std::function<std::unique_ptr<host::Document>()> document;
  std::vector<Step> steps;
  // The number the one-value input dialog is answered with.
  std::optional<double> value = std::nullopt;
  // File names (under the root) the save dialogs are answered with, in order.
  std::vector<std::string> saveAs = {};
  // A failure that the collection answers softly (an item's name or colour read as empty) lets
  // the tool go on with what it needs: the run may then end with the clean run's document.
  bool softCollection = false;
};

// The scenario of a function identifier, or null when the table has none.
const Scenario* FindScenario(int32_t functionId);
// Every scenario, in the table's order.
const std::vector<Scenario>& Scenarios();

}  // namespace sweep
