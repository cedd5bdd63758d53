#include "PommelboxUI/App/SMAppLoginItem.h"

#include "Platform/ServiceManagement/LoginItem.h"

namespace pommelbox {

SMAppLoginItem::SMAppLoginItem(std::shared_ptr<platform::LoginItem> item) : item_(std::move(item)) {}

LoginItemStatus SMAppLoginItem::status() const { return loginItemStatus(item_->status()); }

void SMAppLoginItem::setEnabled(bool enabled) {
  if (enabled)
    item_->registerItem();
  else
    item_->unregister();
}

}  // namespace pommelbox
