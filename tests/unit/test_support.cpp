#include "tests/unit/test_support.h"

#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <QApplication>
#include <QWidget>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "forms/program.h"
#include "forms/timer.h"

LoadedMainWindow::LoadedMainWindow(
    const std::function<void(const std::filesystem::path&)>& prepare) {
  const std::filesystem::path dir = directory();
  for (const auto& entry : std::filesystem::directory_iterator(TESSAVOND_DATA_DIR)) {
    std::filesystem::copy(entry.path(), dir / entry.path().filename());
  }
  if (prepare) prepare(dir);
  forms::SetProgramDirectory(dir);
  forms::Timer::UseManualClock(true);
  forms::SetMsgBoxResponder([this](const std::string& prompt, forms::MsgBoxStyle style) {
    boxes.push_back({prompt, style});
    return answer_;
  });
  form = std::make_unique<Form1>(std::make_unique<CueRecorder>(cues));
  form->Form_Load();
  form->Me.Show();
}

LoadedMainWindow::~LoadedMainWindow() {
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

QColor pixel(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

void settle() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int windowsNamed(const char* name) {
  int count = 0;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == QLatin1String(name)) ++count;
  }
  return count;
}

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
  std::filesystem::create_symlink(other.filename(), path);
  std::filesystem::create_symlink(path.filename(), other);
}

namespace {

// Whether a user who is neither owner nor in the group may run the file.
bool othersMayRun(const std::filesystem::path& file) {
  const auto may = [](const std::filesystem::path& path, std::filesystem::perms needed) {
    std::error_code error;
    const auto perms = std::filesystem::status(path, error).permissions();
    return !error && (perms & needed) == needed;
  };
  using std::filesystem::perms;
  if (!may(file, perms::others_read | perms::others_exec)) return false;
  for (auto folder = file.parent_path(); folder != folder.root_path();
       folder = folder.parent_path())
    if (!may(folder, perms::others_exec)) return false;
  return true;
}

}  // namespace

bool PassesAsNobody(const char* name, const std::string& value) {
  const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
  std::string program = std::filesystem::read_symlink("/proc/self/exe");
  // A build in a folder closed to others (root's home) runs from a copy.
  QTemporaryDir copyFolder;
  if (!othersMayRun(program)) {
    const std::filesystem::path copy = copyFolder.path().toStdString() + "/tests";
    std::filesystem::permissions(copyFolder.path().toStdString(), std::filesystem::perms(0755));
    std::filesystem::copy_file(program, copy);
    program = copy;
  }
  std::string filter = std::string("--gtest_filter=") + test.test_suite_name() + "." + test.name();
  std::string setpriv = "setpriv", user = "--reuid=nobody", group = "--regid=nogroup",
              groups = "--clear-groups";
  char* arguments[] = {setpriv.data(), user.data(),   group.data(), groups.data(),
                       program.data(), filter.data(), nullptr};
  std::vector<char*> environment;
  for (char** variable = environ; *variable; ++variable) environment.push_back(*variable);
  std::string given = name ? std::string(name) + "=" + value : std::string();
  if (name) environment.push_back(given.data());
  environment.push_back(nullptr);
  pid_t child = 0;
  if (::posix_spawnp(&child, "setpriv", nullptr, nullptr, arguments, environment.data()) != 0) {
    return false;
  }
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
