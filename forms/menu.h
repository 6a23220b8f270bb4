#pragma once

#include <functional>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace forms {

enum class Key { None, F1, F2, F5 };

// A menu item, or a menu when it holds items. A caption "-" makes the item
// a separator. An item is available only while it and every menu above it
// are enabled: a disabled menu cannot be opened, and the shortcut keys of
// the items under it do nothing. Check marks change only when the program
// sets them, never by choosing the item. The items beside a checked one can
// be checked too, and show no mark while they are not.
class Menu {
 public:
  Menu(std::string name, std::string caption, Key shortcut = Key::None, int index = -1);
  ~Menu();
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  const std::string& Name() const { return name_; }
  int Index() const { return index_; }
  const std::string& Caption() const { return caption_; }
  Key Shortcut() const { return shortcut_; }
  bool isSeparator() const { return caption_ == "-"; }
  const std::vector<Menu*>& items() const { return items_; }
  const Menu* Parent() const { return parent_; }

  bool Enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool Checked() const { return checked_; }
  void setChecked(bool checked);
  bool available() const;

  void add(Menu& item);

  // The Click event.
  std::function<void()> onClick;

  // Builds the Qt side under `owner`; a top menu goes into its menu bar.
  void realize(QWidget* owner, QMenu* container);
  QAction* action() const { return action_; }

 private:
  void applyEnabled();
  void applyChecked();
  // Checked, or in a menu beside a checked item: checkable.
  bool besideChecked() const;

  std::string name_;
  std::string caption_;
  Key shortcut_;
  int index_;
  bool enabled_ = true;
  bool checked_ = false;
  Menu* parent_ = nullptr;
  std::vector<Menu*> items_;
  QAction* action_ = nullptr;
  QMenu* menu_ = nullptr;
  // The window whose menu bar holds a top menu.
  QWidget* owner_ = nullptr;
};

}  // namespace forms
