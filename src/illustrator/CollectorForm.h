// The collector front: options, the small modal progress window that runs the collection, and
// the flattening the measuring tools ask for afterwards.
#pragma once

#include <cstdint>

#include "illustrator/Collection.h"
#include "illustrator/Flatten.h"
#include "illustrator/GeometryModel.h"
#include "ui/vcl/Form.h"

namespace illustrator {

class TCollectorFm : public vcl::Form {
 public:
  explicit TCollectorFm(vcl::Component* owner);
  vcl::ProgressBar* ProgressBar1;
  vcl::Timer* Timer1;

  void FormCreate(vcl::Component& sender);
  void FormActivate(vcl::Component& sender);
  void Timer1Timer(vcl::Component& sender);

 private:
  bool collected_ = false;
};

extern int32_t CollectorMode;

void SetCollectOptions(bool lengths, bool geometry);
// Shows the progress window modally; when it returns, ShapeData holds the result.
void RunCollector(int32_t mode);

}  // namespace illustrator
