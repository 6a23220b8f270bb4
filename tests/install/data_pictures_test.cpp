// The pictures committed in data/ are what their generators in tools/ draw:
// a generator changed without drawing them again, or a picture edited by
// hand, shows here.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

namespace {

const QString kData = QStringLiteral(TESSAVOND_DATA_DIR "/");

// Runs a generator with the platform a drawing needs; its exit status.
int RunGenerator(const QString& program, const QStringList& arguments) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.start(program, arguments);
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) return -1;
  return process.exitCode();
}

QByteArray Contents(const QString& file) {
  QFile opened(file);
  return opened.open(QIODevice::ReadOnly) ? opened.readAll() : QByteArray();
}

TEST(DataPictures, TheCursorsAreWhatMakeCursorsWrites) {
  QTemporaryDir drawn;
  ASSERT_EQ(RunGenerator(QStringLiteral(TESSAVOND_MAKE_CURSORS), {drawn.path()}), 0);
  for (const QString& name : {QStringLiteral("包丁1.cur"), QStringLiteral("包丁2.cur")}) {
    const QByteArray committed = Contents(kData + name);
    ASSERT_FALSE(committed.isEmpty()) << name.toStdString();
    EXPECT_EQ(Contents(drawn.filePath(name)), committed) << name.toStdString();
  }
}

// Compared pixel for pixel, since another release of Qt or zlib may pack
// the same picture into other bytes.
TEST(DataPictures, TheIconIsWhatMakeIconDraws) {
  QTemporaryDir drawn;
  const QString file = drawn.filePath(QStringLiteral("tessavond.png"));
  ASSERT_EQ(RunGenerator(QStringLiteral(TESSAVOND_MAKE_ICON), {file}), 0);
  const QImage committed = QImage(kData + "tessavond.png").convertToFormat(QImage::Format_ARGB32);
  ASSERT_FALSE(committed.isNull());
  EXPECT_EQ(QImage(file).convertToFormat(QImage::Format_ARGB32), committed);
}

}  // namespace
