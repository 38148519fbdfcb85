#include "config/firmware_upload.h"

#include "config/config_transport.h"

namespace lanthorn {

FirmwareUpload::FirmwareUpload(Platform& platform, BoardState& state, SettingsFields& fields,
                               ConfigTransport& transport, StatusWindowHost& host)
    : platform_(platform), state_(state), fields_(fields), transport_(transport), host_(host) {}

// The upload itself arrives with its own change.
void FirmwareUpload::UploadFirmware() {}

void FirmwareUpload::Transfer(frmState&) {}

}  // namespace lanthorn
