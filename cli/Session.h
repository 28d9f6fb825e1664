// One run of the CLI: the headless platform on the root folder, the tool started through the
// same dispatch as the export, modal windows answered from the options, the output printed.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace cli {

struct Options {
  std::string root;
  std::string doc;
  int page = 1;  // the page of a PDF document to open
  std::string select = "all";  // the selection the document opens with
  std::vector<std::string> sets;
  std::vector<std::string> presses;
  // A --select given after presses: it takes effect before press number `before` (0-based; the
  // number of presses that came first on the command line), or at the end.
  struct Reselect {
    size_t before;
    std::string select;
  };
  std::vector<Reselect> reselects;
  std::optional<double> value;
  bool cancel = false;
  std::string saveAs;
  std::string out;
  // The proof picture of a Length, Area or Cost run, as PNG and as SVG.
  std::string png, svgProof;
  bool json = false;
  std::string decimal;
  // Diagnostic: the k-th automation call of the run fails (1-based); 0 never.
  int failAt = 0;
  std::string tool;
};

// The function identifier of a tool name or number; nullopt for an unknown tool.
std::optional<int> ToolId(const std::string& tool);
// The folder that stands for "c:\Ralo\" when --root is not given.
std::string DefaultRoot();
// Runs the whole command; returns the exit code: 0 the tool did what was asked, 1 it ended without
// doing it (a refusal, a failing automation call, a file not written), 2 the command line or the
// document is unusable. Each failure has one line on `err`.
int Run(const Options& o, std::ostream& out, std::ostream& err);

}  // namespace cli
