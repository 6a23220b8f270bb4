#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace forms {

// An indexed family of controls sharing one name. Members are laid out in
// any order (their drawing order is the order they are made); members added
// at run time are hidden copies of member 0.
template <class Control>
class ControlArray {
 public:
  // Makes a laid-out member; its index is the one it was made with.
  template <class... Args>
  Control& add(Args&&... args) {
    auto member = std::make_unique<Control>(std::forward<Args>(args)...);
    return place(std::move(member));
  }
  Control& Load(int index) { return place(std::make_unique<Control>((*this)(0), index)); }

  Control& operator()(int index) { return *members_.at(static_cast<std::size_t>(index)); }
  const Control& operator()(int index) const {
    return *members_.at(static_cast<std::size_t>(index));
  }
  int size() const { return static_cast<int>(members_.size()); }

 private:
  Control& place(std::unique_ptr<Control> member) {
    const auto slot = static_cast<std::size_t>(member->Index());
    if (members_.size() <= slot) members_.resize(slot + 1);
    members_[slot] = std::move(member);
    return *members_[slot];
  }

  std::vector<std::unique_ptr<Control>> members_;
};

}  // namespace forms
