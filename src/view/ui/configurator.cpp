#include "ui/configurator.h"

#include <utility>

#include "ui/status_window_dialog.h"

namespace lanthorn::ui {

Configurator::Configurator(QString settings_directory, int udp_receive_buffer)
    : platform_(std::move(settings_directory), udp_receive_buffer),
      model_(platform_.platform(),
             [this](frmState& status) {
               return std::make_unique<StatusWindowDialog>(status, view_.get());
             }),
      view_(std::make_unique<MainWindowView>(model_)) {}

void Configurator::start() {
  model_.Load();
  view_->show();
}

}  // namespace lanthorn::ui
