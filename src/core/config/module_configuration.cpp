#include "config/module_configuration.h"

namespace lanthorn {

ModuleConfiguration::ModuleConfiguration(Platform& platform, BoardState& state,
                                         ConfigChannel& channel, Delay& delay,
                                         StatusWindowHost& host)
    : transport_(platform, state, channel, *this),
      editor_(fields, state, platform.dialogs),
      save_(fields, state, platform.dialogs, transport_, host),
      discovery_(fields, state, transport_, platform.eventLoop, platform.dialogs, delay, editor_,
                 platform.interfaces),
      upload_(platform, state, fields, transport_, host, files_) {}

void ModuleConfiguration::Load() {
  fields.ListBoards.addColumn("MAC Address");
  transport_.Bind();
  editor_.FillSelectionLists();
}

void ModuleConfiguration::ShowDirectAddress() { fields.txtDirectIP.setVisible(true); }

void ModuleConfiguration::BoardAdd(const RecordBuffer& record) { discovery_.BoardAdd(record); }

void ModuleConfiguration::BoardUpdate(const RecordBuffer& record) { save_.BoardUpdate(record); }

}  // namespace lanthorn
