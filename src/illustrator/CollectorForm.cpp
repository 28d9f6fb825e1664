#include "illustrator/CollectorForm.h"

#include <memory>

#include "ui/CrashLog.h"
#include "ui/FormSetup.h"
#include "ui/vcl/EventLoop.h"

namespace illustrator {

int32_t CollectorMode = 0;

TCollectorFm::TCollectorFm(vcl::Component* owner) : vcl::Form(owner, "TCollectorFm") {
  Name = "CollectorFm";
  SetCaption("Ralo");
  SetBounds(0, 0, 300, 35);
  KeyPreview = true;
  ProgressBar1 = vcl::Make<vcl::ProgressBar>(this, this, "ProgressBar1", 10, 10, 280, 16);
  ProgressBar1->SetRange(0, 100);
  Timer1 = ui::MakeCloseTimer(*this, [this](vcl::Component& s) { Timer1Timer(s); });
  OnCreate = [this](vcl::Component& s) { FormCreate(s); };
  OnActivate = [this](vcl::Component& s) { FormActivate(s); };
  DoCreate();
}

void TCollectorFm::FormCreate(vcl::Component&) { ui::SetupToolWindow(*this); }

void TCollectorFm::FormActivate(vcl::Component&) {
  // Runs once, while the window is shown modally; a later activation (after a message box
  // closes) does not collect again.
  ui::RunOnceOnActivation(*this, collected_, *Timer1, [this] {
    if (CollectorMode != 1) return;
    CollectProgress = [this](int percent) {
      ProgressBar1->SetPosition(percent);
      vcl::EventLoop::Instance().ProcessMessages();
    };
    try {
      CollectFromDocument();
    } catch (const vcl::WindowNotCreated&) {
      CollectProgress = nullptr;
      throw;  // a window that could not be made ends the whole start; it is logged already
    } catch (const AutomationError& e) {
      ui::LogCrash(std::string("Automation failure in the collection: ") + e.what());  // it holds what it has
    } catch (const std::exception& e) {
      ui::LogCrash(std::string("Crash in the collection: ") + e.what());
    } catch (...) {
      ui::LogCrash("Crash in the collection: unknown failure");
    }
    CollectProgress = nullptr;
  });
}

void TCollectorFm::Timer1Timer(vcl::Component&) { Close(); }

void SetCollectOptions(bool lengths, bool geometry) {
  CollectLengths = lengths;
  CollectGeometry = geometry;
}

void RunCollector(int32_t mode) {
  CollectorMode = mode;
  EmptySelectionShown = false;  // a window that never collects showed nothing
  auto form = std::make_unique<TCollectorFm>(nullptr);
  form->ShowModal();
}

}  // namespace illustrator
