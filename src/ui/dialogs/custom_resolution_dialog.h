// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Asks for the frame width and height of a profile's "Custom" size entry. It only checks the
// range; the caller reads the texts back with LeadingDecimal and stores the numbers.
#include <QDialog>
#include <QString>
#include <string>

class QLineEdit;

namespace quillet::ui {

inline constexpr int kCustomResolutionTemplate = 168;
inline constexpr int kMinCustomSide = 16;
inline constexpr int kMaxCustomSide = 1920;

// The decimal value of the text's leading digits; text that does not begin with a digit
// counts as 0. Saturates instead of overflowing.
int LeadingDecimal(const QString& text);

class CustomResolutionDialog : public QDialog {
  Q_OBJECT

 public:
  CustomResolutionDialog(const QString& widthText, const QString& heightText,
                         std::string displayName, QWidget* parent = nullptr);

  QString WidthText() const;
  QString HeightText() const;

  // Closes with OK only when both sides are in range; otherwise tells the user and stays.
  void accept() override;

 private:
  std::string displayName_;  // caption of the message box
  QLineEdit* m_editWidth = nullptr;
  QLineEdit* m_editHeight = nullptr;
};

}  // namespace quillet::ui
