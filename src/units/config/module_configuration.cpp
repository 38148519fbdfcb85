#include "config/module_configuration.h"

namespace lanthorn {

ModuleConfiguration::ModuleConfiguration(WindowPlatform& platform, BoardState& state,
                                         ConfigChannel& channel, Delay& delay,
                                         StatusWindowHost& host)
    : channel_(channel),
      transport_(platform, channel),
      editor_(fields, state, platform.dialogs, platform.diagnostics),
      save_(fields, state, platform.dialogs, channel, platform.event_loop, host,
            platform.diagnostics),
      discovery_(fields, state, channel, transport_, platform.event_loop, platform.dialogs, delay,
                 editor_, platform.interfaces, platform.diagnostics),
      upload_(platform, state, fields, channel, host, platform.files) {}

void ModuleConfiguration::Load() {
  fields.ListBoards.AddColumn("MAC Address");
  channel_.Bind();
  editor_.FillSelectionLists();
}

void ModuleConfiguration::ShowDirectAddress() { fields.txtDirectIP.SetVisible(true); }

}  // namespace lanthorn
