// The base of the component model: ownership, names, tags and the link to a platform peer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/WindowPeers.h"

namespace vcl {

using platform::Prop;

class Component {
 public:
  // The owner destroys its components; the class name is the one the stored files expect.
  Component(Component* owner, std::string className);
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  const std::string& ClassName() const { return className_; }
  // The name of the class this one derives from in the component library. Window classes of the
  // program derive directly from the form class and so report "TForm".
  virtual std::string ParentClassName() const { return "TComponent"; }

  std::string Name;
  int Tag = 0;

  Component* Owner() const { return owner_; }
  // Place in the owner's component list (creation order), -1 without an owner.
  int ComponentIndex() const;
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  Component* Components(int i) const { return components_.at(static_cast<size_t>(i)); }
  Component* FindComponent(const std::string& name) const;

  // The token weak handles hold: it points at this component until its destruction begins.
  const std::shared_ptr<Component*>& LifeToken() const { return alive_; }
  // Makes every weak handle to this component read empty; destructors call it first.
  void ExpireHandles() { *alive_ = nullptr; }

  platform::Peer* Peer() const { return peer_.get(); }
  // Creates the platform peer when there is none yet (children before their parent has one
  // are created with the parent).
  virtual void CreatePeer();
  void DestroyPeer() { peer_.reset(); }
  // Tells the peer that a part of this component changed.
  void Notify(Prop what) const;

 private:
  void RemoveComponent(Component* c);

  Component* owner_;
  std::string className_;
  std::vector<Component*> components_;
  std::unique_ptr<platform::Peer> peer_;
  std::shared_ptr<Component*> alive_;
};

// A reference to a component that reads empty once the component is gone, so a new component at
// a freed one's address never passes for it. Module references to tool windows are these.
template <typename T>
class WeakRef {
 public:
  WeakRef() = default;
  WeakRef(T* c) : token_(c ? c->LifeToken() : nullptr) {}  // NOLINT: a handle stands for a pointer
  T* Get() const { return token_ && *token_ ? static_cast<T*>(*token_) : nullptr; }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const T* c) const { return Get() == c; }
  void Reset() { token_.reset(); }

 private:
  std::shared_ptr<Component*> token_;
};

}  // namespace vcl
