#pragma once

#include <QDialog>

#include "config/status_window.h"

namespace lanthorn::ui {

// The status window on screen: modal over its owner, no close box; "Close" is the only way
// out.
class StatusWindowDialog : public QDialog, public StatusWindowView {
  Q_OBJECT

 public:
  StatusWindowDialog(frmState& model, QWidget* owner);

  void ShowModal() override;

 protected:
  // Escape must not close it.
  void reject() override {}

 private:
  frmState& model_;
};

}  // namespace lanthorn::ui
