// The CDDB page's proxy, set through the settings panel, carries the disc lookup: tinyproxy with
// basic authentication passes it on to the CDDB fixture; a wrong password is refused there.
#include "app/settings_panel.h"
#include "cd_disc_fixture.h"
#include "cddb_fixture.h"
#include "tinyproxy_fixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Each test fills the CDDB page the way a user would, then inserts a disc whose image has no names
// of its own, so any title that appears can only have come from the lookup.
class SettingsCddbProxy : public CdDisc {
 protected:
  // The window without CDDB, then the CDDB page filled as the user types it and applied.
  void startThroughProxy(quint16 proxyPort, const QString& password) {
    // The images folder has to exist before writeTocImage writes "plain" into it.
    QDir().mkpath(images());
    tavelo::test::CdImageSpec spec = tavelo::test::threeSongDisc();
    // Clearing every track title and the album title leaves the list with its fallback names, such
    // as "Track 01 (0:04)", unless the lookup supplies titles.
    for (auto& track : spec.tracks) track.title.clear();
    spec.albumTitle.clear();
    tavelo::test::writeTocImage(imagesFolder(), "plain", spec);
    ASSERT_NO_FATAL_FAILURE(start());
    window().Image1ContextPopup();
    SettingsPanel* panel = window().settingsPanel();
    // Focusing the edit first makes keyClicks arrive through the focused edit, so the edits' input
    // filters act just as they would on real typing.
    const auto typeInto = [panel](const char* name, const QString& text) {
      auto* edit = panel->findChild<QLineEdit*>(QLatin1String(name));
      edit->setFocus();
      QTest::keyClicks(edit, text);
    };
    panel->findChild<QCheckBox*>(QStringLiteral("chb_useCDDB"))->setChecked(true);
    typeInto("edt_proxy", QStringLiteral("127.0.0.1"));
    typeInto("edt_port", QString::number(proxyPort));
    typeInto("edt_proxyuser", QStringLiteral("user"));
    typeInto("edt_proxypass", password);
    // A hidden panel after Ok shows that the page was accepted, since a refused choice keeps the
    // panel open.
    panel->findChild<QPushButton*>(QStringLiteral("BordOk"))->click();
    ASSERT_FALSE(panel->isVisibleTo(&window()));
    ASSERT_NO_FATAL_FAILURE(useDrive(QStringLiteral("plain.toc")));
    tick();
  }
};

TEST_F(SettingsCddbProxy, TheLookupReachesTheServerThroughTheProxyWithItsCredentials) {
  // The server gets the same reply rule as in the wrong-password test, so the two tests differ
  // only in the password.
  CddbFixture cddb({QStringLiteral("*=11000903")});
  // The proxy passes requests on to the server fixture's port.
  Tinyproxy proxy(cddb.port());
  ASSERT_NO_FATAL_FAILURE(startThroughProxy(proxy.Port(), QStringLiteral("pass")));
  // A first item beginning "01." means server titles replaced the fallback "Track 01" name; on
  // failure the whole list is printed.
  EXPECT_TRUE(QTest::qWaitFor([&] { return items().value(0).startsWith(QStringLiteral("01.")); }, 10000))
      << items().join(", ").toStdString();
  ASSERT_FALSE(cddb.requests().isEmpty());
  // The query command in the first request shows that the lookup came through the proxy to the
  // server.
  EXPECT_TRUE(cddb.requests()[0].value(0).contains(QStringLiteral("cmd=cddb+query+")));
}

TEST_F(SettingsCddbProxy, AWrongPasswordIsRefusedByTheProxyAndNothingReachesTheServer) {
  CddbFixture cddb({QStringLiteral("*=11000903")});
  Tinyproxy proxy(cddb.port());
  ASSERT_NO_FATAL_FAILURE(startThroughProxy(proxy.Port(), QStringLiteral("wrong")));
  // The refused lookup reaches the user either as a question or as a message, so the test waits up
  // to 10 s for either one.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !dialogs().questions.isEmpty() || !dialogs().messages.isEmpty(); }, 10000));
  EXPECT_TRUE(cddb.requests().isEmpty());
  // With nothing looked up, the first item keeps the fallback name built from the image's own
  // length.
  EXPECT_EQ(items().value(0), QStringLiteral("Track 01 (0:04)"));
}

}  // namespace
