#pragma once

#include <deque>
#include <istream>
#include <string>
#include <vector>

#include "forms/message_box.h"

namespace game {
class Form1;
}  // namespace game
class Transcript;

// Runs the commands of a scenario script against a loaded Form1, one line
// at a time, as a user and the clock would.
class Script {
 public:
  Script(game::Form1& form, Transcript& transcript) : form_(form), transcript_(transcript) {}

  // Returns the exit status: 0, or 2 with a message on standard error when
  // a line of the script is bad.
  int run(std::istream& in);

  // Lets the window system catch up after a command; returns an error text
  // when a window shown does not become active, or nothing.
  static std::string settle();

  // The scripted answer to a message box (No for a Yes/No box without one).
  forms::MsgBoxResult answer(const std::string& prompt, forms::MsgBoxStyle style);

 private:
  // Returns an error text for a bad line, or nothing.
  std::string execute(const std::vector<std::string>& words);

  std::string menu(const std::string& name);
  std::string key(const std::string& name);
  std::string mouse(const std::vector<std::string>& words);
  std::string window(const std::vector<std::string>& words);
  std::string click(const std::string& name);

  game::Form1& form_;
  Transcript& transcript_;
  std::deque<bool> answers_;
  int buttonsHeld_ = 0;
};
