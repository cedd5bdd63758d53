#pragma once
// Whether the app holds Full Disk Access, which file search needs to see the
// whole disk. Throws nothing: when it cannot tell, the answer is false.

namespace pommelbox {

class FullDiskAccessChecking {
 public:
  virtual ~FullDiskAccessChecking() = default;
  virtual bool isGranted() = 0;
};

}  // namespace pommelbox
