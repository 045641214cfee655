// The program as users start it: --screenshot writes the main window and exits 0, bad arguments
// exit 2 with the usage, a second instance with --screenshot fails at once.
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include <QDateTime>
#include <QThread>
#include <csignal>

#include "app_fixture.h"
#include "base/version.h"
#include "base/instance_lock.h"
#include "sim/amp_state_file.h"

namespace rm::app::test {
namespace {

class ProgramTest : public AppTest {
 protected:
  // Runs the program headless with this test's home, working directory and lock name, on the
  // offscreen platform with its default screen or the screens of a configuration file.
  int run(const QStringList& args, QByteArray* err = nullptr, const QString& screens = {}) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"),
               screens.isEmpty() ? QStringLiteral("offscreen") : QStringLiteral("offscreen:configfile=") + screens);
    env.insert(QStringLiteral("HOME"), work_.path());
    env.insert(QStringLiteral("RM2260_LOCK_NAME"), lock_name_);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(work_.path());
    process.start(QStringLiteral(RM_APP_BINARY), args);
    // Bound only so that a broken program cannot hang the test.
    if (!process.waitForFinished(60000)) {
      process.kill();
      process.waitForFinished();
      return -1;
    }
    if (err) *err = process.readAllStandardError();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  }
};

TEST_F(ProgramTest, ScreenshotIsWrittenAtEveryScaleAndLanguage) {
  const struct {
    const char* lang;
    const char* scale;
    int dpi;
  } cases[] = {{"en", "100", 96}, {"ru", "125", 120}, {"cn_zh", "80", 77}};
  for (const auto& c : cases) {
    const QString shot = work_.filePath(QStringLiteral("main_%1.png").arg(QLatin1String(c.lang)));
    ASSERT_EQ(run({"--virtual-amp", "--lang", c.lang, "--scale", c.scale, "--screenshot", shot}), 0) << c.lang;
    const QImage image(shot);
    ASSERT_FALSE(image.isNull()) << c.lang;
    // 1230 x 650 at 96 DPI, scaled with the DPI of the chosen percentage.
    const QSize expected(qRound(1230 * c.dpi / 96.0), qRound(650 * c.dpi / 96.0));
    EXPECT_EQ(image.size() / image.devicePixelRatio(), expected) << c.lang;
  }
  // The language and scale of the command line are not written to the configuration.
  EXPECT_FALSE(QFile::exists(work_.filePath(QStringLiteral(".qttest/config/pelvar.ini"))));
}

TEST_F(ProgramTest, VirtualAmplifierScreenshotIsTakenOnceConnected) {
  // With logging on, save.log tells how far the connection got before the program exited.
  QFile marker(work_.filePath(QStringLiteral("savelog.ini")));
  ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
  marker.close();
  const QString shot = work_.filePath(QStringLiteral("connected.png"));
  ASSERT_EQ(run({"--virtual-amp", "--scale", "100", "--screenshot", shot}), 0);
  EXPECT_FALSE(QImage(shot).isNull());
  QFile log(work_.filePath(QStringLiteral("save.log")));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QByteArray text = log.readAll();
  const qsizetype read_done = text.indexOf("PC_UI_Status_Init done");
  const qsizetype finished = text.indexOf("EqualizerManager::FinishConnect");
  ASSERT_GE(read_done, 0);
  ASSERT_GT(finished, read_done);
  // The read succeeded and nothing dropped the connection before the grab.
  EXPECT_EQ(text.indexOf("EqualizerManager::Disconnect", finished), -1);
}

TEST_F(ProgramTest, VersionIsPrintedWithoutADisplay) {
  // No display and no platform choice: opening a window would fail, so success shows that none is
  // opened.
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) env.remove(QLatin1String(name));
  process.setProcessEnvironment(env);
  process.setWorkingDirectory(work_.path());
  process.start(QStringLiteral(RM_APP_BINARY), {QStringLiteral("--version")});
  ASSERT_TRUE(process.waitForFinished(60000));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0);
  EXPECT_EQ(QString::fromLocal8Bit(process.readAllStandardOutput()),
            QStringLiteral("rm2260-control %1\n").arg(QLatin1String(rm::version())));
}

TEST_F(ProgramTest, DesktopScalingIsAppliedOnceAndTheWindowFitsTheScreen) {
  const struct {
    const char* name;
    int width, height;  // the screen in device pixels
    int percent;        // the desktop's scaling
    QSize window;       // expected size in the toolkit's pixels (the grab's PNG has device pixels)
  } cases[] = {
      {"1080p_100", 1920, 1080, 100, {1845, 975}},  // 1920 x 1080 logical: 150 %
      {"1080p_125", 1920, 1080, 125, {1230, 650}},  // 1536 x 864 logical: 100 %, 1538 x 813 on the screen
      {"1080p_150", 1920, 1080, 150, {1230, 650}},  // 1280 x 720 logical
      {"2160p_200", 3840, 2160, 200, {1845, 975}},  // 1920 x 1080 logical, 3690 x 1950 on the screen
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString config = work_.filePath(QStringLiteral("%1.json").arg(QLatin1String(c.name)));
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The offscreen platform takes the screen in the toolkit's pixels and the desktop's factor as its
    // device pixel ratio.
    file.write(QStringLiteral("{\"screens\": [{\"name\": \"fake\", \"x\": 0, \"y\": 0, \"width\": %1, \"height\": %2, "
                              "\"dpr\": %3}]}")
                   .arg(c.width * 100 / c.percent)
                   .arg(c.height * 100 / c.percent)
                   .arg(c.percent / 100.0)
                   .toUtf8());
    file.close();
    const QString shot = work_.filePath(QStringLiteral("%1.png").arg(QLatin1String(c.name)));
    QByteArray err;
    ASSERT_EQ(run({"--virtual-amp", "--screenshot", shot}, &err, config), 0) << err.toStdString();
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    // The grab is in device pixels: the toolkit's pixels times the desktop's factor, once, within the screen.
    EXPECT_NEAR(image.width(), c.window.width() * c.percent / 100.0, 1.0);
    EXPECT_NEAR(image.height(), c.window.height() * c.percent / 100.0, 1.0);
    EXPECT_LE(image.width(), c.width);
    EXPECT_LE(image.height(), c.height);
  }
}

TEST_F(ProgramTest, SecondInstanceWithScreenshotFailsAtOnceAndSaysWhy) {
  // A virtual amplifier with a state file is held through that file.
  const QString state = work_.filePath(QStringLiteral("amp.state"));
  InstanceLock first(state_lock_path(state.toStdString()));
  ASSERT_TRUE(first.acquire());
  // The first instance's log, in the working folder both share, where logging is on.
  const QString log = work_.filePath(QStringLiteral("save.log"));
  for (const QString& name : {QStringLiteral("savelog.ini"), log}) {
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    if (name == log) file.write("the first instance's lines\n");
  }
  QElapsedTimer timer;
  timer.start();
  QByteArray err;
  const int code =
      run({"--virtual-amp", "--state", state, "--screenshot", work_.filePath(QStringLiteral("second.png"))}, &err);
  EXPECT_EQ(code, 3);
  EXPECT_TRUE(err.contains("another instance holds the amplifier")) << err.toStdString();
  // Well short of the 30 s a start is given to connect.
  EXPECT_LT(timer.elapsed(), 20000);
  EXPECT_FALSE(QFile::exists(work_.filePath(QStringLiteral("second.png"))));
  QFile file(log);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("the first instance's lines\n")) << "the refused one never opened the log";
}

// A state that is not the factory one, as an earlier run left it.
std::string TunedState() {
  sim::AmpDevice device{sim::AmpOptions{}};
  device.live().eq_band(2, 4)[4] += 3;
  return sim::AmpStateText(device);
}

TEST_F(ProgramTest, TheVirtualAmplifiersStateIsLoadedAtStartAndSavedAtTheEnd) {
  const QString state = work_.filePath(QStringLiteral("amp.state"));
  const auto seed = [&] {
    QFile file(state);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(TunedState()));
    file.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime);
  };
  const auto saved_again = [&] {
    QFile file(state);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), TunedState()) << "what was loaded is what is saved";
    return file.fileTime(QFileDevice::FileModificationTime) > QDateTime::currentDateTime().addSecs(-600);
  };

  // The end of a run with a window: the screenshot run ends through the event loop.
  seed();
  QByteArray err;
  ASSERT_EQ(run({"--virtual-amp", "--state", state, "--screenshot", work_.filePath(QStringLiteral("shot.png"))}, &err),
            0)
      << err.toStdString();
  EXPECT_TRUE(saved_again());

  // SIGTERM and SIGINT end the run the same way.
  QFile marker(work_.filePath(QStringLiteral("savelog.ini")));
  ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
  marker.close();
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    seed();
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), work_.path());
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(work_.path());
    process.start(QStringLiteral(RM_APP_BINARY), {QStringLiteral("--virtual-amp"), QStringLiteral("--state"), state});
    ASSERT_TRUE(process.waitForStarted());
    // The program opens its log once it holds the state's lock; bounded so a broken start cannot hang.
    const QString log = work_.filePath(QStringLiteral("save.log"));
    QFile::remove(log);
    for (int look = 0; look < 300 && !QFile::exists(log); ++look) QThread::msleep(100);
    ASSERT_TRUE(QFile::exists(log));
    ::kill(static_cast<pid_t>(process.processId()), signal);
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_TRUE(saved_again());
  }
}

TEST_F(ProgramTest, BadArgumentsExitWithTheUsage) {
  const QStringList cases[] = {{"--lang", "fr"}, {"--scale", "7"}, {"--what"}, {"--screenshot"}, {"--state", "x"}};
  for (const QStringList& args : cases) {
    QByteArray err;
    EXPECT_EQ(run(args, &err), 2) << args.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(err.contains("usage: rm2260-control")) << err.toStdString();
  }
}

}  // namespace
}  // namespace rm::app::test
