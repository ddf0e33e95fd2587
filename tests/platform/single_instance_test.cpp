// The hand-over socket of the single instance: what a later copy sends arrives once, and what is
// no path (too long, nothing) is dropped without holding up the copies after it.
#include "platform/single_instance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace tavelo;

namespace {

class HandOverSocket : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(runtime_.isValid());
    qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());
    instance_ = std::make_unique<SingleInstance>(QStringLiteral("tavelo-hand-over-test"));
    ASSERT_TRUE(instance_->listen());
    QObject::connect(instance_.get(), &SingleInstance::handedOver, [this](const QString& path) { received << path; });
  }

  // A client that connects, sends bytes and leaves, as a later copy does.
  std::unique_ptr<QLocalSocket> connectClient() {
    auto client = std::make_unique<QLocalSocket>();
    client->connectToServer(instance_->socketPath());
    EXPECT_TRUE(client->waitForConnected(2000));
    return client;
  }
  void send(const QByteArray& bytes) {
    std::unique_ptr<QLocalSocket> client = connectClient();
    client->write(bytes);
    client->disconnectFromServer();
    runEventsFor(300);
  }
  static void runEventsFor(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }

  QTemporaryDir runtime_;
  std::unique_ptr<SingleInstance> instance_;  // made once the runtime folder is set
  QStringList received;
};

TEST_F(HandOverSocket, DeliversPathsAndDropsWhatIsNoPath) {
  struct Case {
    const char* name;
    QByteArray sent;
    QStringList expected;
  };
  const Case cases[] = {
      {"a path arrives as sent, in UTF-8", "/music/\xc3\x89t\xc3\xa9 & co.mp3", {u"/music/Été & co.mp3"_qs}},
      {"blanks arrive for the window to judge", "  ", {u"  "_qs}},
      {"nothing sent delivers nothing", "", {}},
      {"over 64 KiB is dropped", QByteArray(100 * 1024, 'a'), {}},
  };
  for (const Case& c : cases) {
    received.clear();
    send(c.sent);
    EXPECT_EQ(received, c.expected) << c.name;
  }
}

TEST_F(HandOverSocket, ASilentClientHoldsUpNobody) {
  std::unique_ptr<QLocalSocket> silent = connectClient();
  runEventsFor(100);
  send("/music/next.mp3");
  EXPECT_EQ(received, QStringList{"/music/next.mp3"});
}

// A restarting copy steps aside before it starts its successor: the successor becomes the one copy
// and later hand-overs reach it, not the copy that is ending.
TEST_F(HandOverSocket, AReleasedCopyLeavesTheSocketToTheNextOne) {
  instance_->release();
  EXPECT_FALSE(QFile::exists(instance_->socketPath()));
  SingleInstance successor(QStringLiteral("tavelo-hand-over-test"));
  ASSERT_TRUE(successor.listen()) << "nobody answers any more";
  QStringList reachedSuccessor;
  QObject::connect(&successor, &SingleInstance::handedOver, [&](const QString& path) { reachedSuccessor << path; });
  send("/music/after.mp3");
  EXPECT_EQ(reachedSuccessor, QStringList{"/music/after.mp3"});
  EXPECT_TRUE(received.isEmpty());
  SingleInstance third(QStringLiteral("tavelo-hand-over-test"));
  EXPECT_FALSE(third.listen()) << "the successor holds the socket";
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
