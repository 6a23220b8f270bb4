/*
 * Builds what window and file tests need around them, and can rerun a single test in a child
 * process with an ordinary user's permissions. A loaded window gets its own data folder, and its
 * hooks for message boxes and cues go in before the form loads, so boxes and cues during loading
 * are recorded too. The rerun fills a temporary folder, gives it to the other user when root,
 * spawns this same program filtered to one case, then judges it by both the JSON report and the
 * wait status. The smaller helpers make unusual folder entries, inspect pictures and drain Qt's
 * event queue.
 */
#include "tests/unit/test_support.h"

#include <cstdlib>

#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include <cerrno>
#include <stdexcept>

#include "forms/program.h"
#include "forms/timer.h"
#include "tools/scenario/shipped_data.h"

LoadedMainWindow::LoadedMainWindow(
    const std::function<void(const std::filesystem::path&)>& prepare) {
  const std::filesystem::path dir = directory();
  CopyShippedData(dir);
  // Runs after the copy, so `prepare` can replace or remove shipped files, and before the form
  // exists, so loading sees the result.
  if (prepare) prepare(dir);
  forms::SetProgramDirectory(dir);
  forms::Timer::useManualClock(true);
  // The lambda holds `this`, so the responder must be cleared before this object goes. It reads
  // `answer_` at each call, which lets answerBoxes() change the reply while the window is open.
  forms::SetMsgBoxResponder([this](const std::string& prompt, forms::MsgBoxStyle style) {
    boxes.push_back({prompt, style});
    return answer_;
  });
  form = std::make_unique<game::Form1>(std::make_unique<CueRecorder>(cues));
  form->Form_Load();
  form->Me.Show();
}

LoadedMainWindow::~LoadedMainWindow() {
  // The form goes first, while the responder, `cues` and the folder still exist, because its
  // destruction may still use them.
  form.reset();
  forms::SetMsgBoxResponder(nullptr);
}

std::filesystem::path LoadedMainWindow::directory() const {
  return directory_.path().toStdString();
}

QImage LoadedMainWindow::picture() const { return form->Me.client()->grab().toImage(); }

QImage LoadedMainWindow::boardPicture() const {
  // The board widget includes its one-pixel frame.
  return form->Main.widget()->grab().toImage().copy(1, 1, 271, 87);
}

ScopedEnvironment::ScopedEnvironment(const char* name, std::optional<std::string> value)
    : name_(name) {
  // Copied before the change below, since setenv may invalidate the pointer getenv returned. An
  // empty `old_` means the variable was unset, which differs from set to an empty string. `name_`
  // is only a pointer, so the caller's name has to outlive the object.
  if (const char* old = std::getenv(name)) old_ = old;
  if (value)
    setenv(name, value->c_str(), 1);
  else
    unsetenv(name);
}

ScopedEnvironment::~ScopedEnvironment() {
  if (old_)
    setenv(name_, old_->c_str(), 1);
  else
    unsetenv(name_);
}

// A modal box blocks its caller in an event loop of its own, so this object must be made before
// the box opens; the timer then fires inside that loop and finds the box.
NextBox::NextBox(std::function<void(QMessageBox&)> answer) {
  QObject::connect(&poll_, &QTimer::timeout, [this, answer = std::move(answer)] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    // Stopped before answering, so that one object answers one box even if `answer` runs events
    // itself.
    poll_.stop();
    answer(*box);
  });
  poll_.start(10);
}

QColor pixel(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

// QRect's bottom() and right() are inclusive, hence `<=`. Matches at (3, 5) and (7, 2) give left
// 3, top 2, right 7, bottom 5 and 2 pixels; with no match the defaults stay.
ColorExtent ExtentOf(const QImage& image, const QRect& area, const QColor& color) {
  ColorExtent extent;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (image.pixelColor(x, y) != color) continue;
      extent.left = std::min(extent.left, x);
      extent.top = std::min(extent.top, y);
      extent.right = std::max(extent.right, x);
      extent.bottom = std::max(extent.bottom, y);
      ++extent.pixels;
    }
  }
  return extent;
}

void Settle() {
  QCoreApplication::processEvents();
  // processEvents() alone does not reliably destroy objects given to deleteLater(), so their
  // deletion events are sent explicitly.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Hidden windows count as well, until they are destroyed; call Settle() first when a deletion may
// be pending.
int WindowsNamed(const char* name) {
  int count = 0;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == QLatin1String(name)) ++count;
  }
  return count;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in QColor's namespace, the
// global one.
void PrintTo(const QColor& color, std::ostream* out) {
  *out << "RGB(" << color.red() << ", " << color.green() << ", " << color.blue() << ")";
}

void MakeFifo(const std::filesystem::path& path) {
  if (::mkfifo(path.c_str(), 0666) != 0) throw std::runtime_error("mkfifo " + path.string());
}

// The socket is closed at once: the name stays in the folder, with no one
// listening behind it.
void MakeSocket(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Leaves room for the terminating null, which copy() does not write; the zeroed `address`
  // supplies it. A path that is too long is refused rather than cut to another name.
  if (path.native().size() >= sizeof address.sun_path) throw std::runtime_error("socket path");
  path.native().copy(address.sun_path, sizeof address.sun_path - 1);
  const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  const bool bound =
      socket >= 0 && ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  if (socket >= 0) ::close(socket);
  if (!bound) throw std::runtime_error("socket " + path.string());
}

void MakeLinkLoop(const std::filesystem::path& path) {
  const std::filesystem::path other = path.string() + ".loop";
  // Both targets are bare file names, resolved in the links' own folder: `a` leads to `a.loop` and
  // back to `a`. The first link may dangle until the second is made.
  std::filesystem::create_symlink(other.filename(), path);
  std::filesystem::create_symlink(path.filename(), other);
}

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Whether a user who is neither owner nor in the group may run the file.
bool OthersMayRun(const std::filesystem::path& file) {
  // status() follows links, so the permissions are those of the target; a path that cannot be
  // examined counts as not permitted.
  const auto may = [](const std::filesystem::path& path, std::filesystem::perms needed) {
    std::error_code error;
    const auto perms = std::filesystem::status(path, error).permissions();
    return !error && (perms & needed) == needed;
  };
  using std::filesystem::perms;
  if (!may(file, perms::others_read | perms::others_exec)) return false;
  // Each folder on the way needs only search permission. For /root/build/tests with /root at mode
  // 0700, the answer is false at /root. The root folder itself is not checked.
  for (auto folder = file.parent_path(); folder != folder.root_path();
       folder = folder.parent_path())
    if (!may(folder, perms::others_exec)) return false;
  return true;
}

// giveAway() uses these numbers while command() uses the names nobody and nogroup, so both must
// mean the same account.
constexpr uid_t kNobodyUser = 65534;
constexpr gid_t kNobodyGroup = 65534;

bool RunsAsRoot() { return geteuid() == 0; }

// The value of `option` in a sanitizer's colon-separated options, or "".
std::string OptionValue(const std::string& options, const std::string& option) {
  const std::string key = option + "=";
  // `end` is the next colon or the end of the string, so `start` passes the size after the last
  // item and the loop stops. From "a=1:log_path=/out/asan", "log_path" yields "/out/asan"; the
  // first match wins.
  for (size_t start = 0; start <= options.size();) {
    const size_t end = std::min(options.find(':', start), options.size());
    const std::string item = options.substr(start, end - start);
    if (item.rfind(key, 0) == 0) return item.substr(key.size());
    start = end + 1;
  }
  return "";
}

constexpr const char* kSanitizerOptions[] = {"ASAN_OPTIONS", "UBSAN_OPTIONS"};

std::vector<std::string> CurrentEnvironment() {
  std::vector<std::string> variables;
  for (char** entry = environ; *entry; ++entry) variables.emplace_back(*entry);
  return variables;
}

void SetVariable(std::vector<std::string>& variables, const std::string& name,
                 const std::string& value) {
  // Removes earlier entries so the new value is the only one; the "=" in the prefix keeps TMPDIR
  // from matching TMPDIR2.
  std::erase_if(variables, [&](const std::string& v) { return v.rfind(name + "=", 0) == 0; });
  variables.push_back(name + "=" + value);
}

// The pointers lead into `strings`, which must outlive them and stay unchanged while they are in
// use.
std::vector<char*> NullTerminated(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

UnprivilegedRun::UnprivilegedRun() { giveAway(reports_.path()); }

UnprivilegedRun::~UnprivilegedRun() {
  std::error_code ignored;
  for (const char* name : kSanitizerOptions) {
    const char* options = std::getenv(name);
    const std::string logPath = options ? OptionValue(options, "log_path") : "";
    if (logPath.empty()) continue;
    const fs::path prefix = fs::path(logPath).filename();
    // Sanitizers append a process id to log_path, so reports are matched by prefix: with
    // log_path=/out/asan, asan.123 is copied to /out/asan.123. Errors go to `ignored` because a
    // destructor must not throw.
    for (const auto& report : fs::directory_iterator(reports_.path(), ignored)) {
      if (report.path().filename().string().rfind(prefix.string(), 0) != 0) continue;
      fs::copy_file(report.path(), fs::path(logPath).parent_path() / report.path().filename(),
                    ignored);
    }
  }
}

std::vector<std::string> UnprivilegedRun::command(std::vector<std::string> argv) const {
  if (!RunsAsRoot()) return argv;
  // Clearing the groups drops root's supplementary ones, and the death signal ends the child if
  // its parent dies. The "--" ends setpriv's own options, leaving those of `argv` to the program.
  std::vector<std::string> line{"setpriv",        "--reuid=nobody",      "--regid=nogroup",
                                "--clear-groups", "--pdeathsig=SIGKILL", "--"};
  line.insert(line.end(), argv.begin(), argv.end());
  return line;
}

std::vector<std::string> UnprivilegedRun::environment(std::vector<std::string> variables) const {
  for (std::string& variable : variables) {
    for (const std::string name : kSanitizerOptions) {
      if (variable.rfind(name + "=", 0) != 0) continue;
      const std::string logPath = OptionValue(variable.substr(name.size() + 1), "log_path");
      if (logPath.empty()) continue;
      const std::string moved = (reports_.path() / fs::path(logPath).filename()).string();
      // The 9 is the length of "log_path=". The file name is kept and only the folder changes,
      // which lets the destructor recognise the reports.
      variable.replace(variable.find("log_path=" + logPath), logPath.size() + 9,
                       "log_path=" + moved);
    }
  }
  return variables;
}

void UnprivilegedRun::giveAway(const fs::path& path) const {
  if (!RunsAsRoot()) return;
  auto give = [](const fs::path& one) {
    // lchown and symlink_status act on a link itself, and the recursive iterator does not enter
    // linked folders, so nothing outside `path` changes owner through a link.
    if (lchown(one.c_str(), kNobodyUser, kNobodyGroup) != 0)
      throw std::runtime_error("cannot give " + one.string() + " to nobody");
  };
  give(path);
  if (!fs::is_directory(fs::symlink_status(path))) return;
  for (const auto& entry : fs::recursive_directory_iterator(path)) give(entry.path());
}

namespace {

// What the child's own report says of the one case it was to run.
::testing::AssertionResult ReportedResult(const fs::path& report, const std::string& testName) {
  QFile file(QString::fromStdString(report.string()));
  if (!file.open(QIODevice::ReadOnly)) return ::testing::AssertionFailure() << "no test report";
  const QJsonObject all = QJsonDocument::fromJson(file.readAll()).object();
  const QJsonObject only = all["testsuites"][0]["testsuite"][0].toObject();
  // Missing JSON values read as 0, so an unreadable or empty report ends here as well. A skipped
  // test has no failures, which is why the result is also compared below.
  if (all["tests"].toInt() != 1)
    return ::testing::AssertionFailure() << "no test is called " << testName;
  if (all["failures"].toInt() != 0) return ::testing::AssertionFailure() << testName << " failed";
  if (only["result"].toString() != "COMPLETED")
    return ::testing::AssertionFailure()
           << testName << " did not complete: " << only["result"].toString().toStdString();
  return ::testing::AssertionSuccess();
}

}  // namespace

::testing::AssertionResult RunAsUnprivilegedUser(const std::string& testName,
                                                 const std::vector<std::string>& variables) {
  const UnprivilegedRun run;
  const TemporaryFolder folder;
  const fs::path& temporary = folder.path();
  // A build or a source tree in a folder closed to others (root's home)
  // runs from copies the user may read.
  fs::path program = fs::read_symlink("/proc/self/exe");
  if (RunsAsRoot() && !OthersMayRun(program)) {
    fs::copy_file(program, temporary / "tests");
    program = temporary / "tests";
  }
  fs::copy(ShippedDataFolder(), temporary / "data");
  // Comes after the copies, which belong to root until now, and before the child starts, as it
  // writes its report here.
  run.giveAway(temporary);
  const fs::path report = temporary / "report.json";
  std::vector<std::string> argv = run.command(
      {program.string(), "--gtest_filter=" + testName, "--gtest_output=json:" + report.string()});
  std::vector<std::string> environment = run.environment(CurrentEnvironment());
  SetVariable(environment, "TMPDIR", temporary.string());
  SetVariable(environment, "QT_QPA_PLATFORM", "offscreen");
  SetVariable(environment, "TESSAVOND_TEST_DATA", (temporary / "data").string());
  // Applied last, so the caller's values override those above. The split is at the first "=", so
  // "A=b=c" sets A to "b=c".
  for (const std::string& variable : variables) {
    const std::size_t equals = variable.find('=');
    SetVariable(environment, variable.substr(0, equals), variable.substr(equals + 1));
  }
  pid_t child = 0;
  // Stays -1 when the spawn fails, which the result below reports as a failure to start.
  int status = -1;
  if (posix_spawnp(&child, argv.front().c_str(), nullptr, nullptr, NullTerminated(argv).data(),
                   NullTerminated(environment).data()) == 0) {
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  ::testing::AssertionResult result = status == -1 ? ::testing::AssertionFailure()
                                                         << "cannot start " << argv.front()
                                                   : ReportedResult(report, testName);
  // A passing report is not enough: the process can still end badly after writing it, for example
  // with a sanitizer's exit code.
  if (result && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
    result = ::testing::AssertionFailure() << testName << " ended with wait status " << status;
  return result;
}

::testing::AssertionResult RunThisTestAsUnprivilegedUser(
    const std::vector<std::string>& variables) {
  // current_test_info() is null outside a running test, so call this only from within one.
  const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
  return RunAsUnprivilegedUser(std::string(test.test_suite_name()) + "." + test.name(), variables);
}
