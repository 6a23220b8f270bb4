#include "forms/menu.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <algorithm>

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
// Alt alone puts a menu bar in keyboard mode even while every menu in it is
// disabled: it would light a greyed title, and the next Alt would only leave
// that mode. While nothing in the bar can open, Alt is left to the window.
class IdleAltKey final : public QObject {
 public:
  static IdleAltKey& of(QWidget* window) {
    for (IdleAltKey* guard : guards()) {
      if (guard->window_ == window) return *guard;
    }
    auto* guard = new IdleAltKey(window);
    guards().push_back(guard);
    QObject::connect(guard, &QObject::destroyed, [guard] { std::erase(guards(), guard); });
    return *guard;
  }
  static void forget(const Menu& top) {
    for (IdleAltKey* guard : guards()) std::erase(guard->tops, &top);
  }

  std::vector<const Menu*> tops;

  bool anyAvailable() const {
    return std::any_of(tops.begin(), tops.end(), [](const Menu* top) { return top->available(); });
  }

  // A bar already in keyboard mode when its last menu goes grey leaves it.
  void leaveKeyboardMode() const {
    auto* bar = window_->findChild<QMenuBar*>();
    if (bar && bar->hasFocus() && !anyAvailable()) bar->clearFocus();
  }

 protected:
  // The bar hears Alt as a shortcut override, before the window's own
  // handlers: the application's filter comes first.
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() != QEvent::ShortcutOverride) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Alt && key->key() != Qt::Key_Meta) return false;
    const auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || widget->window() != window_ || anyAvailable()) return false;
    event->accept();
    return true;
  }

 private:
  explicit IdleAltKey(QWidget* window) : QObject(window), window_(window) {
    qApp->installEventFilter(this);
  }
  static std::vector<IdleAltKey*>& guards() {
    static std::vector<IdleAltKey*> all;
    return all;
  }
  QWidget* window_;
};

// A reader says "not checked" only of an item that can be checked, and the
// style would draw an empty box beside it: the items beside a checked one are
// checkable, and drawn as plain items while unchecked.
class NoEmptyCheckBoxes final : public QProxyStyle {
 public:
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element == CE_MenuItem && item && item->checkType == QStyleOptionMenuItem::NonExclusive &&
        !item->checked) {
      QStyleOptionMenuItem plain(*item);
      plain.checkType = QStyleOptionMenuItem::NotCheckable;
      QProxyStyle::drawControl(element, &plain, painter, widget);
      return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
  }
};

// The application's style, whichever it is, under that one difference.
QStyle* MenuStyle() {
  static auto* style = new NoEmptyCheckBoxes;
  return style;
}

}  // namespace

Menu::Menu(std::string name, std::string caption, Key shortcut, int index)
    : name_(std::move(name)), caption_(std::move(caption)), shortcut_(shortcut), index_(index) {}

// The Qt menus belong to the window they were realized under.
Menu::~Menu() {
  if (owner_) IdleAltKey::forget(*this);
}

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
  if (parent_) {
    for (Menu* item : parent_->items_) item->applyChecked();
  } else {
    applyChecked();
  }
  CurrentObserver().checkedSet(*this);
}

bool Menu::besideChecked() const {
  if (checked_) return true;
  if (!parent_) return false;
  return std::any_of(parent_->items_.begin(), parent_->items_.end(),
                     [](const Menu* item) { return item->checked_; });
}

// Qt knows only each action's own enabling; a disabled menu must also take
// the shortcut keys of every item under it, so the whole branch follows.
void Menu::applyEnabled() {
  if (action_) {
    const bool aboveEnabled = !parent_ || parent_->available();
    action_->setEnabled(aboveEnabled && enabled_);
  }
  for (Menu* item : items_) item->applyEnabled();
  if (owner_ && !enabled_) IdleAltKey::of(owner_).leaveKeyboardMode();
}

void Menu::applyChecked() {
  if (!action_ || isSeparator()) return;
  action_->setCheckable(besideChecked());
  action_->setChecked(checked_);
}

void Menu::realize(QWidget* owner, QMenu* container) {
  if (isSeparator()) {
    action_ = container->addSeparator();
    return;
  }
  if (!container) {
    owner_ = owner;
    IdleAltKey::of(owner).tops.push_back(this);
  }
  if (!items_.empty()) {
    // A submenu belongs to the menu it opens from: on Wayland a popup must be
    // the child of the popup open below it.
    menu_ = new QMenu(ToQString(caption_), container ? container : owner);
    menu_->setStyle(MenuStyle());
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
