#include "BatchWorker.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>

#include "Automation.h"
#include "OpenDocument.h"
#include "Proof.h"
#include "SvgImport.h"
#include "entry/ToolRegistry.h"
#include "illustrator/GeometryModel.h"
#include "illustrator/Session.h"
#include "peers/headless/HeadlessPlatform.h"
#include "peers/headless/ScriptedUser.h"
#include "platform/headless/FileWrite.h"
#include "tools/measure/CostForm.h"
#include "tools/measure/LengthForm.h"
#include "tools/measure/ScaleForm.h"
#include "ui/LanguageTables.h"
#include "ui/Units.h"
#include "ui/vcl/EventLoop.h"

namespace cli {

namespace fs = std::filesystem;

// ---- frames ----

std::string Frame(std::string_view payload) {
  return std::to_string(payload.size()) + "\n" + std::string(payload);
}

bool FrameReader::Next(std::string& payload) {
  if (broken_) return false;
  const size_t newline = buffer_.find('\n');
  if (newline == std::string::npos) {
    broken_ = buffer_.size() > 20;  // no length is that long
    return false;
  }
  size_t length = 0;
  const auto [end, ec] = std::from_chars(buffer_.data(), buffer_.data() + newline, length);
  if (ec != std::errc() || end != buffer_.data() + newline || newline == 0) {
    broken_ = true;
    return false;
  }
  if (buffer_.size() - newline - 1 < length) return false;
  payload = buffer_.substr(newline + 1, length);
  buffer_.erase(0, newline + 1 + length);
  return true;
}

// ---- measuring ----

namespace {

// Every window goes, as when the editor unloads the library between two documents.
void CloseAllWindows() {
  auto& alive = vcl::AllForms();
  for (vcl::Form* f : std::vector<vcl::Form*>(alive.begin(), alive.end())) delete f;
  vcl::EventLoop::Instance().Reset();
}

// Runs the tool as the export does; false when it failed (the reason is in the crash log).
bool Start(const char* tool) {
  const entry::ToolEntry* t = entry::FindTool(std::string_view(tool));
  return t && entry::RunStarter(t->FunctionId);
}

const char* LengthUnitName(int unit) {
  switch (unit) {
    case ui::kMetre: return "m";
    case ui::kInch: return "in";
    default: return "mm";
  }
}
const char* AreaUnitName(int unit) {
  switch (unit) {
    case ui::kMetre: return "m2";
    case ui::kInch: return "in2";
    case ui::kSquareDecimetre: return "dm2";
    default: return "mm2";
  }
}

// The three tools one after another on the open document, each figure read from the tool's model.
void MeasureOpenDocument(BatchRow& row, const std::string& log, const PriceChoice& choice, bool picture) {
  const std::string failed = " tool failed; the reason is in " + log;
  if (!Start("length")) {
    row.error = "the Length" + failed;
    return;
  }
  // The Length tool keeps no window when the total is 0.
  const tools::TeLengthFm* length = tools::eLengthFm.Get();
  row.length = length ? length->D.TotalLength : 0.0;
  CloseAllWindows();

  if (!Start("area")) {
    row.error = "the Area" + failed;
    return;
  }
  const tools::AreaSums sums = tools::SumAreas();
  row.area = illustrator::ShapeData.count == 0 ? 0.0 : sums.Outer - sums.Inner;
  CloseAllWindows();

  if (!Start("cost")) {
    row.error = "the Cost" + failed;
    return;
  }
  row.shapes = illustrator::ShapeData.count;
  row.notCurves = illustrator::ShapeData.NotCurves;
  row.materialQuantity = row.materialCost = row.serviceQuantity = row.serviceCost = row.totalCost = 0.0;
  tools::TParameters p;
  if (tools::TeCostFm* cost = tools::eCostFm.Get(); cost && cost->Visible()) {
    ChoosePrices(*cost, choice);
    p = cost->P;
    const tools::TCostTotals t = tools::CostTotals(cost->FD);
    row.materialQuantity = p.SheetAsLength ? ui::LengthToUnits(t.MediaLength, p.Units, -1)
                                           : ui::AreaToUnits(t.MediaLength, p.Units, -1);
    row.serviceQuantity = p.UseLength ? ui::LengthToUnits(t.CutLength, p.Units, -1) : ui::AreaToUnits(t.CutLength, p.Units, -1);
    row.materialCost = t.MediaPriceValue;
    row.serviceCost = t.CutPriceValue;
    row.totalCost = t.CommonPrice;
  } else {
    tools::ReadCostParameters(p);
  }
  row.materialUnit = p.SheetAsLength ? LengthUnitName(p.Units) : AreaUnitName(p.Units);
  row.serviceUnit = p.UseLength ? LengthUnitName(p.Units) : AreaUnitName(p.Units);
  if (picture) {
    // The Cost tool read the geometry and flattened it: the shapes it priced.
    ProofStyle thumbnail;
    thumbnail.size = 220;
    thumbnail.dimensions = thumbnail.legend = false;
    std::string why;
    const std::string png = DrawProof(illustrator::ShapeData, thumbnail, ProofFormat::Png, why);
    if (!png.empty()) row.picture = DataUri(png);
  }
  CloseAllWindows();
}

}  // namespace

DocumentMeasurer::DocumentMeasurer(const std::string& root, char decimal)
    : platform_(std::make_unique<headless::HeadlessPlatform>(root)) {
  platform_->Separator = decimal;
  platform::SetCurrent(platform_.get());
  ui::LoadLanguageTables();
}

DocumentMeasurer::~DocumentMeasurer() {
  CloseAllWindows();
  platform::SetCurrent(nullptr);
}

std::vector<BatchRow> DocumentMeasurer::Measure(const std::string& file, const PriceChoice& choice, bool picture) {
  // A document with pages gives a row per page; one without pages a row of page 0.
  std::string why;
  host::DocumentFormat format = host::DocumentFormat::Unknown;
  int pages = 1;
  if (host::FormatOfFile(file, format, why) && format == host::DocumentFormat::Pdf)
    pages = host::DocumentPages(file, why);
  if (pages < 1) {
    BatchRow row;
    row.file = file;
    row.error = why;
    return {row};
  }
  std::vector<BatchRow> rows;
  for (int page = 1; page <= pages; ++page)
    rows.push_back(MeasurePage(file, page, format == host::DocumentFormat::Pdf ? page : 0, choice, picture));
  return rows;
}

BatchRow DocumentMeasurer::MeasurePage(const std::string& file, int page, int rowPage, const PriceChoice& choice,
                                       bool picture) {
  BatchRow row;
  row.file = file;
  row.page = rowPage;
  host::Editor editor;
  std::string why;
  editor.document = host::OpenDocument(file, page, why, true);  // batch writes no document
  if (editor.document && !host::svg::Select(*editor.document, "all", why)) editor.document.reset();
  if (!editor.document) {
    row.error = why;
    return row;
  }
  host::EditorFactory factory(editor);
  illustrator::SetApplicationFactory(&factory);
  illustrator::ResetSession();
  platform_->Messages.clear();
  // Message boxes and modal windows are cancelled; progress windows close themselves. A user of
  // its own for each document: nothing it saw outlives the document.
  headless::ScriptedUser user(*platform_);
  user.cancel = true;
  try {
    MeasureOpenDocument(row, platform_->MapPath("c:\\Ralo\\log.txt"), choice, picture);
  } catch (const std::exception& e) {
    row.error = std::string("measuring failed: ") + e.what();
  }
  // Nothing of this document outlives it: windows, the connection to its editor, the collection.
  CloseAllWindows();
  entry::ResetTools();  // guards, flags and kept objects, as at load
  illustrator::ResetSession();
  illustrator::SetApplicationFactory(nullptr);
  illustrator::ShapeData = {};
  if (!row.Measured()) row.ClearFigures();
  return row;
}

// ---- the worker process ----

namespace {

void InjectFault(const std::string& fault, const std::string& file) {
  if (fault.empty()) return;
  const std::string name = fs::path(file).filename().string();
  if (fault == "crash:" + name) std::abort();
  if (fault == "hang:" + name)
    while (true) ::pause();
}

}  // namespace

bool DieWithParent(long parentPid) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // A parent that ended before the line above gave this process to another one: no signal comes.
  return static_cast<long>(::getppid()) == parentPid;
}

int RunBatchWorker(const std::string& root, const std::string& fault, int in, int out, char decimal) {
  DocumentMeasurer measurer(root, decimal);
  FrameReader requests;
  char buf[4096];
  // The next frame of the request; false at the end of the input (`ended`: between requests).
  auto next = [&](std::string& payload, int& rc) {
    while (!requests.Next(payload)) {
      if (requests.Broken()) return rc = 2, false;
      const ssize_t n = ::read(in, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return rc = requests.Pending() ? 2 : 0, false;  // the parent has no more files
      requests.Append(buf, static_cast<size_t>(n));
    }
    return true;
  };
  while (true) {
    std::string file, picture;
    PriceChoice choice;
    int rc = 0;
    if (!next(file, rc)) return rc;
    // A request cut short is a broken stream.
    if (!next(choice.material, rc) || !next(choice.service, rc) || !next(picture, rc)) return 2;
    InjectFault(fault, file);
    if (!headless::WriteAll(out, Frame(EncodeRecord(measurer.Measure(file, choice, picture == "picture"))))) return 1;
  }
}

}  // namespace cli
