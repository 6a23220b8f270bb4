#include "forms/menu.h"

#include <QAction>
#include <QMenu>

#include "forms/handler_scope.h"
#include "forms/observer.h"
#include "forms/qt_support.h"

namespace forms {

namespace {
QKeySequence ToKeySequence(Key key) {
  switch (key) {
    case Key::F1: return QKeySequence(Qt::Key_F1);
    case Key::F2: return QKeySequence(Qt::Key_F2);
    case Key::F5: return QKeySequence(Qt::Key_F5);
    case Key::None: break;
  }
  return {};
}
}  // namespace

Menu::Menu(std::string name, std::string caption, Key shortcut, int index)
    : name_(std::move(name)), caption_(std::move(caption)), shortcut_(shortcut), index_(index) {}

// The Qt menus belong to the window they were realized under.
Menu::~Menu() = default;

void Menu::add(Menu& item) {
  item.parent_ = this;
  items_.push_back(&item);
}

bool Menu::available() const {
  for (const Menu* menu = this; menu; menu = menu->parent_) {
    if (!menu->enabled_) return false;
  }
  return !isSeparator();
}

void Menu::setEnabled(bool enabled) {
  enabled_ = enabled;
  applyEnabled();
  CurrentObserver().enabledSet(*this);
}

void Menu::setChecked(bool checked) {
  checked_ = checked;
  applyChecked();
  CurrentObserver().checkedSet(*this);
}

// Qt knows only each action's own enabling; a disabled menu must also take
// the shortcut keys of every item under it, so the whole branch follows.
void Menu::applyEnabled() {
  if (action_) {
    const bool aboveEnabled = !parent_ || parent_->available();
    action_->setEnabled(aboveEnabled && enabled_);
  }
  for (Menu* item : items_) item->applyEnabled();
}

// Only a checked item is checkable, so that unchecked ones show no empty box.
void Menu::applyChecked() {
  if (!action_ || isSeparator()) return;
  action_->setCheckable(checked_);
  action_->setChecked(checked_);
}

void Menu::realize(QWidget* owner, QMenu* container) {
  if (isSeparator()) {
    action_ = container->addSeparator();
    return;
  }
  if (!items_.empty()) {
    // A submenu belongs to the menu it opens from: on Wayland a popup must be
    // the child of the popup open below it.
    menu_ = new QMenu(ToQString(caption_), container ? container : owner);
    action_ = menu_->menuAction();
    if (container) container->addMenu(menu_);
    for (Menu* item : items_) item->realize(owner, menu_);
  } else {
    action_ = container->addAction(ToQString(caption_));
    applyChecked();
    action_->setShortcut(ToKeySequence(shortcut_));
    QObject::connect(action_, &QAction::triggered, [this] {
      applyChecked();
      if (!available() || !onClick) return;
      HandlerScope scope;
      onClick();
    });
  }
  applyEnabled();
}

}  // namespace forms
