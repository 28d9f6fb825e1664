// The numeric input field of every tool window: a value in base units (millimetres) shown
// multiplied by a display factor with a fixed number of decimals, kept inside optional limits
// while the user types, and re-rendered when the field loses the focus.
#pragma once

#include <cstdint>
#include <string>

#include "ui/vcl/Controls.h"

namespace ui {

enum TRaloValueType : uint8_t { vtInteger = 0, vtFloat = 1 };
enum TRaloConvertType : uint8_t { ctMM = 0, ctM, ctInch, ctYard, ctMM2, ctM2, ctInch2, ctYard2 };

class TRaloNumericEdit : public vcl::Edit {
 public:
  explicit TRaloNumericEdit(vcl::Component* owner);

  uint8_t Decimal() const { return FDecimal; }
  void SetDecimal(uint8_t d);
  TRaloValueType ValueType() const { return FValueType; }
  void SetValueType(TRaloValueType t);
  TRaloConvertType ConvertTo() const { return FConvertTo; }
  void SetConvertTo(TRaloConvertType c);
  double MinValue() const { return FMinValue; }
  void SetMinValue(double v);
  double MaxValue() const { return FMaxValue; }
  void SetMaxValue(double v);
  double Value() const { return FValue; }
  void SetValue(double v);
  bool EnableConvert() const { return FEnableConvert; }
  void SetEnableConvert(bool b) { FEnableConvert = b; }
  double MinKoef() const { return FMinKoef; }
  void SetMinKoef(double k);
  double MaxKoef() const { return FMaxKoef; }
  void SetMaxKoef(double k);
  double Koef() const { return FKoef; }
  void SetKoef(double k);

  // Whether the current text is a well-formed number (the control passes its own text).
  bool IsNumText(const std::string& aText);
  double CheckValue(double x);
  double CheckKValue(double k);

  // The change notification, the key filter and the focus loss of the base edit.
  void Change() override;
  void KeyPress(char16_t& key) override;
  void DoExit() override;

  // The number as the control writes it: fixed decimals for floats, a rounded integer otherwise.
  std::string Render(double v) const;

  bool StopCheck = false;
  bool FromEdit = false;

 private:
  bool IsValidChar(char16_t key);
  void WriteText(const std::string& text, bool& flag);

  bool FEnableConvert = false;
  double FMinValue = 0, FMaxValue = 0;
  double FValue = 0;
  double FMinKoef = 0.001, FMaxKoef = 1000.0;
  double FKoef = 1.0;
  uint8_t FDecimal = 2;
  TRaloValueType FValueType = vtInteger;
  TRaloConvertType FConvertTo = ctMM;
};

}  // namespace ui
