/*
 * Keeps the ownership tree that frees components and the link from each one to its platform peer.
 * An owner lists its components in creation order, and deleting it deletes them too.
 */
#include "ui/vcl/Component.h"

#include <algorithm>

#include "platform/WindowPeers.h"

namespace vcl {

Component::Component(Component* owner, std::string className)
    : owner_(owner), className_(std::move(className)), alive_(std::make_shared<Component*>(this)) {
  if (owner_) owner_->components_.push_back(this);
}

Component::~Component() {
  ExpireHandles();
  // Owned components go first, newest first, as the component library frees them.
  while (!components_.empty()) delete components_.back();
  peer_.reset();
  if (owner_) owner_->RemoveComponent(this);
}

void Component::RemoveComponent(Component* c) {
  components_.erase(std::remove(components_.begin(), components_.end(), c), components_.end());
}

int Component::ComponentIndex() const {
  if (!owner_) return -1;
  auto& list = owner_->components_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

Component* Component::FindComponent(const std::string& name) const {
  for (Component* c : components_)
    if (c->Name == name) return c;
  return nullptr;
}

void Component::CreatePeer() {
  // Without a current platform no peer is made, and Notify then does nothing.
  if (!peer_ && platform::HasCurrent()) peer_ = platform::Peers().CreatePeer(*this);
}

void Component::Notify(Prop what) const {
  if (peer_) peer_->Sync(what);
}

}  // namespace vcl
