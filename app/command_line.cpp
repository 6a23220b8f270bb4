/*
 * Turns the command line into a decision for main(): a status to end with, or no value when
 * start-up is to go on. Qt's options are declared to the parser only so that they pass the check;
 * their values are not read here. Errors are tested before help, and help before version, so
 * "--help extra" ends with 2.
 */
#include "app/command_line.h"

#include <QCommandLineParser>
#include <QStringList>
#include <cstdio>
#include <string_view>

namespace {

constexpr const char* kUsage =
    "Usage: tessavond [OPTION]...\n"
    "Slice a vegetable into even pieces against the clock.\n"
    "\n"
    "  -h, --help             show this help and exit\n"
    "  -v, --version          show the name and version and exit\n"
    "\n"
    "Qt's options, among them:\n"
    "  -platform NAME         the platform plugin to show the window with: xcb (X11),\n"
    "                         wayland (Debian's qt6-wayland) or offscreen; by default\n"
    "                         QT_QPA_PLATFORM, else the desktop's own\n"
    "  -display DISPLAY       the X display to open instead of DISPLAY\n"
    "\n";
constexpr const char* kScoresBesideTheProgram =
    "The best scores live in SCORE.TXT beside the program where the player may\n"
    "write it, otherwise in $XDG_DATA_HOME/tessavond/SCORE.TXT\n"
    "(~/.local/share/tessavond/SCORE.TXT where XDG_DATA_HOME is not set).\n";
// A system's install keeps them in the player's folder alone (main.cpp).
constexpr const char* kScoresInThePlayersFolder =
    "The best scores live in $XDG_DATA_HOME/tessavond/SCORE.TXT\n"
    "(~/.local/share/tessavond/SCORE.TXT where XDG_DATA_HOME is not set).\n";
// The macro also steers UseInstalledLayout() in main.cpp, so the help text and the score location
// follow one setting.
constexpr bool kSystemInstall = !std::string_view(TESSAVOND_DATA_FOLDER).empty();

// What Qt's applications read from the command line, with and without a
// value; Qt takes them with one dash or two.
const QStringList kQtOptionsWithValue = {
    "platform", "platformpluginpath", "platformtheme", "plugin",       "display",
    "geometry", "qwindowgeometry",    "qwindowicon",   "qwindowtitle", "session",
    "style",    "stylesheet",         "name",          "title",        "qmljsdebugger",
    "dialogs",  "fontengine"};
// A name that takes a value must not stand here: its value would then count as a positional
// argument and be refused.
const QStringList kQtFlags = {"reverse", "widgetcount", "sync", "nograb", "dograb"};

}  // namespace

std::optional<int> AnswerCommandLine(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  QCommandLineParser parser;
  // By default "-platform" would be read as the bundled letters p, l, a and so on. The price is
  // that "-hv" is one unknown name, not two options.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help(QStringList{"h", "help"});
  const QCommandLineOption version(QStringList{"v", "version"});
  parser.addOptions({help, version});
  // The non-empty value name makes the parser demand a value, so a trailing "-platform" is an
  // error.
  for (const QString& name : kQtOptionsWithValue)
    parser.addOption(QCommandLineOption(name, {}, "value"));
  for (const QString& name : kQtFlags) parser.addOption(QCommandLineOption(name));

  // parse() only reports, where process() would need an application object and exit by itself.
  if (!parser.parse(arguments) || !parser.positionalArguments().isEmpty()) {
    const QString problem =
        parser.positionalArguments().isEmpty()
            ? parser.errorText()
            : "Unexpected argument '" + parser.positionalArguments().first() + "'.";
    std::fprintf(stderr, "tessavond: %s Try 'tessavond --help'.\n", qPrintable(problem));
    return 2;
  }
  if (parser.isSet(help)) {
    std::fputs(kUsage, stdout);
    std::fputs(kSystemInstall ? kScoresInThePlayersFolder : kScoresBesideTheProgram, stdout);
    return 0;
  }
  if (parser.isSet(version)) {
    std::fputs("Vorzen!!Tessavond " TESSAVOND_VERSION "\n", stdout);
    return 0;
  }
  return std::nullopt;
}
