#include "ui/status_window_dialog.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include "ui/bindings.h"

namespace lanthorn::ui {

namespace {

constexpr int kClientHeight = 84;

}  // namespace

StatusWindowDialog::StatusWindowDialog(frmState& model, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), model_(model) {
  setObjectName("frmState");
  setWindowTitle(QString::fromStdString(model.window.caption()));
  setModal(true);
  // As designed, 4665 twips wide; tall enough inside the frame for the button to show whole.
  setFixedSize(TwipsToPixels(4665) - 6, kClientHeight);

  auto* text = new QLabel(this);
  text->setGeometry(TwipsToPixels(120), TwipsToPixels(120), TwipsToPixels(4455),
                    TwipsToPixels(495));
  BindLabel(text, model.lblTxt);
  text->setAlignment(Qt::AlignCenter);
  QFont font("Arial");
  font.setPointSizeF(14.25);
  font.setBold(true);
  text->setFont(font);
  text->setCursor(Qt::WaitCursor);

  auto* frame = new QFrame(this);
  frame->setGeometry(TwipsToPixels(120), TwipsToPixels(720) - 2, TwipsToPixels(4455),
                     TwipsToPixels(495));
  frame->setAutoFillBackground(true);
  QPalette white = frame->palette();
  white.setColor(QPalette::Window, Qt::white);
  frame->setPalette(white);
  BindControl(frame, model.frameProgress);

  auto* bar = new QProgressBar(frame);
  bar->setGeometry(TwipsToPixels(120), 4, TwipsToPixels(4215), TwipsToPixels(255));
  BindProgressBar(bar, model.ProgressFile);
  bar->setToolTip("Transfer File Progress Bar");

  auto* close_button = new QPushButton(this);
  close_button->setGeometry(TwipsToPixels(1560), TwipsToPixels(720) - 2, TwipsToPixels(1575),
                            TwipsToPixels(375));
  BindButton(close_button, model.cmdOK);
  close_button->setDefault(true);
  close_button->setAutoDefault(true);

  // "Close" hides the model's window: that ends the dialog.
  QPointer<StatusWindowDialog> guard(this);
  model.window.changed.connect([guard] {
    if (guard && !guard->model_.window.visible() && guard->isVisible()) guard->done(0);
  });
}

void StatusWindowDialog::ShowModal() {
  if (!model_.window.visible()) return;
  if (parentWidget() != nullptr) {
    // Centred on the owner.
    const QRect owner = parentWidget()->frameGeometry();
    move(owner.center() - rect().center());
  }
  exec();
}

}  // namespace lanthorn::ui
