// The boxes a real browser lays out for the elements of an SVG file: a copy of the file with a
// script that reads each drawn element's box runs in Debian's headless Chromium, which prints the
// document with the boxes in it.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "BrowserRender.h"

namespace render {

// A box in CSS pixels from the top-left corner of the page; `drawn` is false when the element
// draws nothing (the browser's box is then empty).
struct BrowserBox {
  std::string element;
  double left = 0, right = 0, top = 0, bottom = 0;
  bool drawn = false;
};

// Every element with an id that draws on the page (not inside defs, symbols, clips, masks,
// markers or patterns), by id. False with the reason in `why`.
inline bool BrowserBoxes(const fs::path& svg, const fs::path& workDir, std::map<std::string, BrowserBox>& out,
                         std::string& why) {
  std::ifstream in(svg, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string source = text.str();
  const size_t end = source.rfind("</svg>");
  if (end == std::string::npos) return why = "no </svg> in " + svg.string(), false;
  static const char* const kScript = R"(<script><![CDATA[
(function () {
  var kinds = {g:1, use:1, path:1, rect:1, circle:1, ellipse:1, line:1, polyline:1, polygon:1, text:1, image:1, svg:1};
  var lines = ['RALO-BOXES-' + 'BEGIN'];  // split, so that the script's own text does not match
  var all = document.querySelectorAll('[id]');
  for (var i = 0; i < all.length; i++) {
    var e = all[i];
    if (!kinds[e.localName] || e === document.documentElement) continue;
    if (e.parentNode.closest && e.parentNode.closest('defs,symbol,clipPath,mask,marker,pattern')) continue;
    var r = e.getBoundingClientRect(), b = e.getBBox();
    var drawn = b.width > 0 || b.height > 0;
    lines.push([e.id, e.localName, r.left, r.right, r.top, r.bottom, drawn ? 1 : 0].join(' '));
  }
  lines.push('RALO-BOXES-' + 'END');
  var d = document.createElementNS('http://www.w3.org/2000/svg', 'desc');
  d.textContent = lines.join('\n');
  document.documentElement.appendChild(d);
})();
]]></script>)";
  source.insert(end, kScript);
  fs::create_directories(workDir);
  const fs::path probe = workDir / (svg.stem().string() + "-boxes.svg");
  const fs::path log = workDir / (svg.stem().string() + "-boxes.log");
  const fs::path profile = workDir / (svg.stem().string() + "-profile");
  std::ofstream(probe, std::ios::binary) << source;
  fs::remove(log);
  fs::remove_all(profile);
  std::vector<std::string> chromium = {"chromium", "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                                       "--disable-background-networking", "--disable-component-update",
                                       "--disable-sync", "--user-data-dir=" + profile.string(), "--dump-dom"};
  if (geteuid() == 0) chromium.push_back("--no-sandbox");  // the sandbox refuses to run as root
  chromium.push_back("file://" + fs::absolute(probe).string());
  const int rc = RunProgram(chromium, 120, log);
  fs::remove_all(profile);
  std::ifstream dumped(log, std::ios::binary);
  std::stringstream got;
  got << dumped.rdbuf();
  const std::string dump = got.str();
  const size_t begin = dump.find("RALO-BOXES-BEGIN"), stop = dump.find("RALO-BOXES-END");
  if (rc != 0 || begin == std::string::npos || stop == std::string::npos)
    return why = "chromium gave no boxes (" + std::to_string(rc) + "); see " + log.string(), false;
  std::istringstream lines(dump.substr(begin + 16, stop - begin - 16));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string id;
    BrowserBox b;
    int drawn = 0;
    if (!(fields >> id >> b.element >> b.left >> b.right >> b.top >> b.bottom >> drawn)) continue;
    b.drawn = drawn != 0;
    out[id] = b;
  }
  return true;
}

}  // namespace render
