/*
 * Builds the default caption from message pieces: the lead, a label chosen by the line status, the
 * percent figure, and a charging suffix.
 */
#include "app/default_caption.h"

#include "messages/messages.h"

namespace tavrel {

std::string DefaultCaptionText(const TBatteryStatus& status) {
  using messages::MessageId;
  using messages::MessageText;
  std::string text(MessageText(MessageId::CaptionLead));
  // Only the value 1 picks the AC label, so 0 and 255 both show the battery label.
  text += MessageText(status.ACLineStatus() == 1 ? MessageId::CaptionAcLine : MessageId::CaptionBattery);
  text += std::to_string(status.LifePercent());
  text += MessageText(MessageId::CaptionPercent);
  if (status.Charging()) text += MessageText(MessageId::CaptionCharging);
  return text;
}

}  // namespace tavrel
