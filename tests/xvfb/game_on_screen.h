#pragma once

#include <optional>
#include <utility>

#include "picture.h"

// The game's main window as a compositor draws it, found in the output's
// pixels at `scale`: the program cannot be asked where its windows are.

// The main window's client area, found by its status label in its idle
// colour: the label's text is centred, so its left and right columns are its
// background alone, top to bottom, where the desktop may hold the colour
// elsewhere.
std::optional<Rect> FindClientByStatusLabel(const Picture& screen, int scale);

// The middle of title `top` of the menu bar of `menuBarHeight` pixels above
// `client`, found by the titles' text.
std::optional<std::pair<int, int>> MenuTitleCentre(const Picture& screen, Rect client,
                                                   int menuBarHeight, int top, int scale);

// The middle of item `item` of the open menu at `menu`, separators not
// counted, found by the items' rows of text.
std::optional<std::pair<int, int>> MenuItemCentre(const Picture& screen, Rect menu, int item,
                                                  int scale);
