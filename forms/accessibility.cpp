/*
 * Puts text that widgets paint themselves into Qt's accessibility tree and sends the events that
 * announce it. The first ExposeSurface installs a factory, which picks an interface by class name
 * and by the registered surfaces; SurfaceAccessible then lists child widgets, label texts and
 * notices together. Label texts are made only when a reader lists the children or a caption is
 * announced. They, the notices and the surfaces are found through static maps keyed by address, so
 * each entry must go with its object: surfaces and notices go on QObject::destroyed, labels
 * through ForgetLabel. The maps have no locks and belong to the user-interface thread.
 */
#include "forms/accessibility.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "forms/drawable.h"
#include "forms/label.h"
#include "forms/qt_support.h"

namespace forms {

namespace {

// A text a widget paints or tells, with no children: shown as long as the
// widget is, and valid while the widget lives.
class TextOfWidget : public QAccessibleInterface {
 public:
  explicit TextOfWidget(QWidget* widget) : widget_(widget) {}

  // A second condition beside the widget's own visibility: notifications start with it false, and
  // the announcing functions switch it.
  bool shown = true;

  bool isValid() const override { return !widget_.isNull(); }
  // With no QObject behind it, Qt cannot find this interface from an object, so it has to be
  // registered by hand and deleted by its unique id.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return widget_ ? widget_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(widget_.data());
  }
  QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }
  QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }
  void setText(QAccessible::Text /*kind*/, const QString& /*text*/) override {}
  QAccessible::State state() const override {
    QAccessible::State state;
    state.invisible = !shown || !widget_ || !widget_->isVisible();
    return state;
  }

 protected:
  QWidget* widget() const { return widget_; }

 private:
  // Becomes null when the widget is destroyed, so a text that outlives its widget turns invalid
  // instead of holding a dangling pointer.
  QPointer<QWidget> widget_;
};

// A text the window paints: the label itself as static text, or what it
// announced as a notification. It lives as long as its label.
class PaintedText final : public TextOfWidget {
 public:
  // The surface's origin is copied once here, while the label's bounds are read afresh at each
  // query.
  PaintedText(const Label& label, const Surface& surface, QAccessible::Role role)
      : TextOfWidget(surface.widget()),
        label_(label),
        originX_(surface.originX()),
        originY_(surface.originY()),
        role_(role) {
    // A notification is there only from its announcement on.
    shown = role != QAccessible::Notification;
  }

  // What a notification says: the caption it announced, kept while the
  // label moves on.
  QString announced;

  QString text(QAccessible::Text kind) const override {
    if (kind != QAccessible::Name) return {};
    return role_ == QAccessible::Notification ? announced : ToQString(label_.Caption());
  }
  QAccessible::Role role() const override { return role_; }
  QRect rect() const override {
    if (!widget()) return {};
    // Label bounds count from the surface's origin, so the origin is added before mapping to the
    // screen: a label at left 24, top 240 on a surface with origin (0, 25) starts at (24, 265) in
    // the widget.
    const Box box = label_.bounds();
    return {widget()->mapToGlobal(QPoint(box.left + originX_, box.top + originY_)),
            QSize(box.width, box.height)};
  }

 private:
  // Not owned: ForgetLabel must delete this text before the label is destroyed.
  const Label& label_;
  int originX_, originY_;
  QAccessible::Role role_;
};

// What a widget announced of itself, beside it.
class Notice final : public TextOfWidget {
 public:
  explicit Notice(QWidget& widget) : TextOfWidget(&widget) { shown = false; }

  QString said;

  QString text(QAccessible::Text kind) const override {
    return kind == QAccessible::Name ? said : QString();
  }
  QAccessible::Role role() const override { return QAccessible::Notification; }
  QRect rect() const override {
    // A notice has no place of its own, so it reports the whole widget's area.
    return widget() ? QRect(widget()->mapToGlobal(QPoint(0, 0)), widget()->size()) : QRect();
  }
};

// The pointers are not owned here: Qt's registry owns a notice once it is registered, and the
// entry is erased when the widget is destroyed.
std::unordered_map<const QObject*, Notice*>& Notices() {
  static std::unordered_map<const QObject*, Notice*> notices;
  return notices;
}

// What readers know of one label, once they have asked.
struct LabelTexts {
  // Null until a reader first lists the surface's children; the notification stays null until the
  // caption is first announced.
  PaintedText* text = nullptr;
  PaintedText* notification = nullptr;
};

// One user-interface thread: plain maps do.
std::unordered_map<const Label*, LabelTexts>& KnownLabels() {
  static std::unordered_map<const Label*, LabelTexts> labels;
  return labels;
}
std::unordered_map<const QObject*, const Surface*>& ExposedSurfaces() {
  static std::unordered_map<const QObject*, const Surface*> surfaces;
  return surfaces;
}

// Registering hands the text to Qt, so it must be freed with deleteAccessibleInterface and not
// with a plain delete.
PaintedText* Made(const Label& label, const Surface& surface, QAccessible::Role role) {
  auto* text = new PaintedText(label, surface, role);
  QAccessible::registerAccessibleInterface(text);
  return text;
}

void Send(QAccessibleInterface* text, QAccessible::Event kind) {
  QAccessibleEvent event(text, kind);
  QAccessible::updateAccessibility(&event);
}

// The labels a reader reads, back to front, each caption once: the front copy.
std::vector<const Label*> ReadLabels(const Surface& surface) {
  std::vector<const Label*> labels;
  for (const Drawable* item : surface.items()) {
    const auto* label = dynamic_cast<const Label*>(item);
    if (!label || !label->Visible()) continue;
    // Items come back to front, so a later label with the same caption replaces the earlier one:
    // captions A, B, A leave B and then the front A. The result is in drawing order, and callers
    // sort it for reading.
    std::erase_if(labels,
                  [&](const Label* behind) { return behind->Caption() == label->Caption(); });
    labels.push_back(label);
  }
  return labels;
}

// A reader's view of a list of children: the one at `index`, or nullptr.
QAccessibleInterface* ChildAt(const std::vector<QAccessibleInterface*>& children, int index) {
  return index >= 0 && index < static_cast<int>(children.size()) ? children[index] : nullptr;
}

// Where `child` stands in `children`; -1 when it is not there.
int IndexIn(const std::vector<QAccessibleInterface*>& children, const QAccessibleInterface* child) {
  const auto found = std::find(children.begin(), children.end(), child);
  return found == children.end() ? -1 : static_cast<int>(found - children.begin());
}

// A widget that paints a surface: its child widgets and the surface's texts.
class SurfaceAccessible final : public QAccessibleWidget {
 public:
  SurfaceAccessible(QWidget* widget, const Surface& surface)
      : QAccessibleWidget(widget), surface_(surface) {}

  int childCount() const override { return static_cast<int>(children().size()); }
  QAccessibleInterface* child(int index) const override { return ChildAt(children(), index); }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return IndexIn(children(), child);
  }

 private:
  // Builds the list anew for every query, so a count and an index belong together only as long as
  // no label, widget or notification changes in between.
  std::vector<QAccessibleInterface*> children() const {
    std::vector<QAccessibleInterface*> all;
    // The base class is named explicitly because the overrides above call children(), which would
    // recurse without end.
    for (int i = 0; i < QAccessibleWidget::childCount(); ++i) {
      if (QAccessibleInterface* widget = QAccessibleWidget::child(i)) all.push_back(widget);
    }
    for (const Label* label : ReadLabels(surface_)) {
      LabelTexts& texts = KnownLabels()[label];
      if (!texts.text) texts.text = Made(*label, surface_, QAccessible::StaticText);
      all.push_back(texts.text);
      if (texts.notification && texts.notification->shown) all.push_back(texts.notification);
    }
    // A notification has its label's place and stays right after it.
    std::stable_sort(all.begin(), all.end(), [](QAccessibleInterface* a, QAccessibleInterface* b) {
      // Rectangles are in screen coordinates, so widgets and painted texts compare directly, by
      // top and then left: (top 40, left 0), (10, 200), (10, 50) become (10, 50), (10, 200), (40,
      // 0).
      const QRect first = a->rect(), second = b->rect();
      return std::pair(first.top(), first.left()) < std::pair(second.top(), second.left());
    });
    // Added after the sort so that it comes last; its rectangle starts at the widget's top left
    // corner and would otherwise sort it to the front.
    const auto notice = Notices().find(widget());
    if (notice != Notices().end() && notice->second->shown) all.push_back(notice->second);
    return all;
  }

  const Surface& surface_;
};

// The application's windows, but those not shown: a hidden window is not
// there for a reader, as it is not for the eye.
class ShownWindows final : public QAccessibleApplication {
 public:
  int childCount() const override { return static_cast<int>(shown().size()); }
  QAccessibleInterface* child(int index) const override { return ChildAt(shown(), index); }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return IndexIn(shown(), child);
  }

 private:
  // Indices count shown windows only: of three windows with the second hidden, index 1 is the
  // third. Count, child and index all use this list so that they agree.
  std::vector<QAccessibleInterface*> shown() const {
    std::vector<QAccessibleInterface*> windows;
    for (int i = 0; i < QAccessibleApplication::childCount(); ++i) {
      QAccessibleInterface* window = QAccessibleApplication::child(i);
      if (window && !window->state().invisible) windows.push_back(window);
    }
    return windows;
  }
};

// A menu item that can be checked, as a check box: Qt's bridge tells AT-SPI
// a menu item's check mark but not that it could have one, and a reader says
// "not checked" only of what can be checked.
class CheckItem final : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  explicit CheckItem(QAction* action) : action_(action) {}

  // An item is valid only while its action lives and some menu holds it.
  bool isValid() const override { return action_ && menu(); }
  QObject* object() const override { return action_; }
  QWindow* window() const override { return menu() ? menu()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(menu());
  }
  QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }
  QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }
  QString text(QAccessible::Text kind) const override {
    if (!action_) return {};
    if (kind == QAccessible::Name) return action_->text();
    if (kind == QAccessible::Accelerator) return action_->shortcut().toString();
    return {};
  }
  void setText(QAccessible::Text /*kind*/, const QString& /*text*/) override {}
  QAccessible::Role role() const override { return QAccessible::CheckBox; }
  QAccessible::State state() const override {
    QAccessible::State state;
    const QMenu* shownIn = menu();
    if (!action_ || !shownIn) return state;
    state.invisible = !shownIn->isVisible() || !action_->isVisible();
    state.disabled = !action_->isEnabled();
    state.checkable = true;
    state.checked = action_->isChecked();
    state.focusable = true;
    // The menu's highlighted action counts as the focused item, since the keyboard focus itself
    // never rests on an action.
    state.focused = shownIn->activeAction() == action_;
    return state;
  }
  QRect rect() const override {
    const QMenu* shownIn = menu();
    if (!action_ || !shownIn) return {};
    // The geometry is in the menu's coordinates and readers expect the screen's.
    const QRect area = shownIn->actionGeometry(action_);
    return {shownIn->mapToGlobal(area.topLeft()), area.size()};
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    // The cast matters: the action interface is a second base class at its own address inside the
    // object, and a plain void pointer to this would point at the wrong part.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                : nullptr;
  }
  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    // Triggering does what a click does, so the check mark toggles and the action's handlers run.
    // A disabled item or another action name does nothing.
    if (action_ && action_->isEnabled() && name == pressAction()) action_->trigger();
  }
  QStringList keyBindingsForAction(const QString& /*name*/) const override { return {}; }

 private:
  // An action can belong to several objects, such as a window as well as a menu; the first menu
  // among them is taken, and nullptr means there is none.
  QMenu* menu() const {
    if (!action_) return nullptr;
    for (QObject* owner : action_->associatedObjects()) {
      if (auto* shownIn = qobject_cast<QMenu*>(owner)) return shownIn;
    }
    return nullptr;
  }

  QPointer<QAction> action_;
};

// A menu of check items: Qt's own finds only menu items in it, and a reader
// takes an item its menu does not know for one that has gone.
class CheckMenu final : public QAccessibleWidget {
 public:
  explicit CheckMenu(QMenu* menu) : QAccessibleWidget(menu, QAccessible::PopupMenu) {}

  // Every action counts, hidden ones too, so that an index here is the action's position in the
  // menu for child and indexOfChild alike.
  int childCount() const override { return static_cast<int>(menu()->actions().size()); }
  QAccessibleInterface* child(int index) const override {
    const QList<QAction*> actions = menu()->actions();
    return index >= 0 && index < actions.size()
               ? QAccessible::queryAccessibleInterface(actions[index])
               : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    // A child with no action behind it casts to nullptr, which is not in the list and gives -1.
    return static_cast<int>(menu()->actions().indexOf(qobject_cast<QAction*>(child->object())));
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    QAction* action = menu()->actionAt(menu()->mapFromGlobal(QPoint(x, y)));
    return action ? QAccessible::queryAccessibleInterface(action) : nullptr;
  }
  // The item of the menu bar it opens from.
  QAccessibleInterface* parent() const override {
    // The menu's own action is what the bar holds; its position among the bar's actions picks the
    // bar item to return as parent. A menu in no bar falls through to Qt's answer.
    QAction* opener = menu()->menuAction();
    for (QObject* owner : opener->associatedObjects()) {
      auto* bar = qobject_cast<QMenuBar*>(owner);
      if (!bar) continue;
      QAccessibleInterface* barInterface = QAccessible::queryAccessibleInterface(bar);
      return barInterface ? barInterface->child(static_cast<int>(bar->actions().indexOf(opener)))
                          : nullptr;
    }
    return QAccessibleWidget::parent();
  }

 private:
  QMenu* menu() const { return static_cast<QMenu*>(widget()); }
};

// The test for an empty menu is needed because all_of is true of nothing. One plain item or
// separator is enough to leave the menu to Qt.
bool HoldsOnlyCheckItems(const QMenu& menu) {
  const QList<QAction*> actions = menu.actions();
  return !actions.empty() && std::all_of(actions.begin(), actions.end(), [](const QAction* action) {
    return action->isCheckable();
  });
}

// Qt calls this with each class name of an object in turn, from the most derived to the base, and
// nullptr lets the search go on. It keeps the interface it gets, so a menu is judged by the items
// it holds when first asked about.
QAccessibleInterface* InterfaceFor(const QString& className, QObject* object) {
  if (className == QLatin1String("QMenu")) {
    auto* menu = static_cast<QMenu*>(object);
    return HoldsOnlyCheckItems(*menu) ? new CheckMenu(menu) : nullptr;
  }
  if (object == qApp && className == QLatin1String("QApplication")) return new ShownWindows;
  if (className == QLatin1String("QAction")) {
    auto* action = static_cast<QAction*>(object);
    return action->isCheckable() ? new CheckItem(action) : nullptr;
  }
  const auto exposed = ExposedSurfaces().find(object);
  // Any plain or derived widget reaches the name QWidget during that search. The cast below holds
  // because only ExposeSurface fills the map, and it takes widgets.
  if (exposed == ExposedSurfaces().end() || className != QLatin1String("QWidget")) return nullptr;
  return new SurfaceAccessible(static_cast<QWidget*>(object), *exposed->second);
}

}  // namespace

// Call this before a reader first asks about the widget, since Qt keeps the interface it has
// already made. The surface is not owned and must stay alive as long as the widget can be queried.
void ExposeSurface(QWidget& widget, const Surface& surface) {
  static bool factoryInstalled = false;
  if (!factoryInstalled) {
    QAccessible::installFactory(InterfaceFor);
    factoryInstalled = true;
  }
  ExposedSurfaces()[&widget] = &surface;
  // The address serves only as a key here, as the widget is already being destroyed. Were the
  // entry left, a later widget at the same address would be taken for this one.
  QObject::connect(&widget, &QObject::destroyed,
                   [object = &widget] { ExposedSurfaces().erase(object); });
}

// Looks the label up without adding it, so labels no reader has met cost nothing.
void CaptionChanged(const Label& label) {
  if (!QAccessible::isActive()) return;
  const auto known = KnownLabels().find(&label);
  if (known == KnownLabels().end()) return;
  LabelTexts& texts = known->second;
  if (texts.text && texts.text->isValid()) Send(texts.text, QAccessible::NameChanged);
  PaintedText* notification = texts.notification;
  // A notification is withdrawn only when its words no longer match: after "3" was announced, a
  // change to "2" hides it, while setting "3" again leaves it.
  if (notification && notification->shown && notification->isValid() &&
      notification->announced != ToQString(label.Caption())) {
    // Cleared before the event, so that a reader listing the children in response no longer finds
    // it.
    notification->shown = false;
    Send(notification, QAccessible::ObjectHide);
  }
}

void AnnounceCaption(const Label& label, const Surface& surface) {
  // Nothing is said of a window not shown yet: a reader reads it as it shows.
  if (!QAccessible::isActive() || !label.Visible() || !surface.widget() ||
      !surface.widget()->isVisible())
    return;
  LabelTexts& texts = KnownLabels()[&label];
  if (!texts.notification) texts.notification = Made(label, surface, QAccessible::Notification);
  PaintedText* notification = texts.notification;
  // The text keeps the widget it was made with, which may be gone even though the surface has one
  // now.
  if (!notification->isValid()) return;
  // A notification still showing is hidden first, so that showing it counts as a new appearance
  // even when the caption is the same. The new text is set before the show event, because readers
  // fetch it then.
  if (notification->shown) Send(notification, QAccessible::ObjectHide);
  notification->announced = ToQString(label.Caption());
  notification->shown = true;
  Send(notification, QAccessible::ObjectShow);
}

void Announce(QWidget& widget, const std::string& text) {
  if (!QAccessible::isActive() || !widget.isVisible()) return;
  auto known = Notices().find(&widget);
  if (known == Notices().end()) {
    auto* notice = new Notice(widget);
    QAccessible::registerAccessibleInterface(notice);
    known = Notices().emplace(&widget, notice).first;
    // Connected only when the notice is made, so once per widget. The notice is deleted before its
    // entry is erased, because the entry holds the only pointer to it here.
    QObject::connect(&widget, &QObject::destroyed, [object = &widget] {
      const auto gone = Notices().find(object);
      if (gone == Notices().end()) return;
      QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(gone->second));
      Notices().erase(gone);
    });
  }
  Notice* notice = known->second;
  if (notice->shown) Send(notice, QAccessible::ObjectHide);
  notice->said = ToQString(text);
  notice->shown = true;
  Send(notice, QAccessible::ObjectShow);
}

namespace {
// Announces a face's labels once, when its window is first active.
class FaceReader final : public QObject {
 public:
  // The window owns the reader, which therefore goes with it even if the window is never
  // activated. The face must stay alive until then.
  FaceReader(QWidget& window, const Surface& face) : QObject(&window), face_(face) {
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* /*object*/, QEvent* event) override {
    // Returns false on every path, so the window still receives all its events, this activation
    // included.
    if (event->type() != QEvent::WindowActivate) return false;
    std::vector<const Label*> labels = ReadLabels(face_);
    std::stable_sort(labels.begin(), labels.end(), [](const Label* a, const Label* b) {
      return std::pair(a->bounds().top, a->bounds().left) <
             std::pair(b->bounds().top, b->bounds().left);
    });
    for (const Label* label : labels) AnnounceCaption(*label, face_);
    // Deferred because the object is still running its own filter. Its destruction also removes
    // the filter, so later activations announce nothing; the first one uses it up even when no
    // reader is active.
    deleteLater();
    return false;
  }

 private:
  const Surface& face_;
};
}  // namespace

void AnnounceWhenActive(const Surface& face) {
  // The window is looked up now, so the widget must already sit in its final window. A surface
  // without a widget is ignored.
  if (QWidget* widget = face.widget()) new FaceReader(*widget->window(), face);
}

// Must run while the label still exists, since its texts refer to it. Either text may never have
// been made, and a label no reader has met has no entry at all.
void ForgetLabel(const Label& label) {
  const auto known = KnownLabels().find(&label);
  if (known == KnownLabels().end()) return;
  for (PaintedText* text : {known->second.text, known->second.notification}) {
    if (text) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(text));
  }
  KnownLabels().erase(known);
}

}  // namespace forms
