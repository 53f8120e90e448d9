#pragma once
// An accessibility update handler that stands in for the platform's for a
// moment, to hold back or reword what the screen reader is told while a
// control takes the focus, and then steps aside. Every event it lets
// through goes on as it would have gone without it.

#include <QAccessible>

namespace orv::desktop {

class UpdateHandlerStandIn {
 public:
  // `handler`: a plain function (Qt keeps no context) that ends in forward.
  explicit constexpr UpdateHandlerStandIn(QAccessible::UpdateHandler handler) : handler_(handler) {}
  UpdateHandlerStandIn(UpdateHandlerStandIn const&) = delete;
  UpdateHandlerStandIn& operator=(UpdateHandlerStandIn const&) = delete;

  // Puts the handler on top, once however often it is asked.
  void install();
  // Puts back the handler that was there before; another handler put on
  // top meanwhile stays.
  void release();
  bool installed() const { return installed_; }
  // Sends an event on as it would have gone without the stand-in.
  void forward(QAccessibleEvent* event) const;

 private:
  QAccessible::UpdateHandler const handler_;
  // The handler that was there before ours (none outside tests).
  QAccessible::UpdateHandler previous_ = nullptr;
  bool installed_ = false;
};

}  // namespace orv::desktop
