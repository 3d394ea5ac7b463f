// Pictures of the reference windows for a person to look at (not a test): run under a real
// display with a data directory that `kovran-data init` laid out,
//   ref_shots DATA_DIR OUT_DIR SUFFIX
// and it writes OUT_DIR/<window>-SUFFIX.png for the ports browser, the vessel and terms
// editors, the fuel types and the countries with their editors, the estimates window in open
// and save mode, and the References List.
#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "data/access.h"
#include "data/testing/fake_interaction.h"
#include "engine/workspace.h"
#include "reference/ui/controls.h"
#include "reference/ui/ref_list_window.h"
#include "reference/ui/view_kls.h"

namespace {

void shoot(QWidget& w, const QString& path) {
    w.show();
    w.raise();
    w.activateWindow();
    QTest::qWait(300);
    w.grab().save(path);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 4) return 2;
    const QString out = QString::fromLocal8Bit(argv[2]);
    const QString suffix = QString::fromLocal8Bit(argv[3]);
    QDir().mkpath(out);
    data::testing::FakeInteraction ui;
    ui.default_answer = data::Answer::no;
    engine::Workspace ws;
    data::TableAccess access(ws, ui, argv[1]);
    const reference::BrowserSettings settings{"USD", 2026};
    auto name = [&](const char* n) { return out + "/" + n + "-" + suffix + ".png"; };
    {
        reference::ui::view_kls w(access, "V_NPORTS", settings);
        if (!w.start("")) return 1;
        w.grid()->setFocus();
        QTest::keyClicks(w.grid(), "ROT");
        shoot(w, name("ports-browser"));
    }
    {
        reference::ui::view_kls w(access, "V_NSHIP<SHOW>", settings);
        if (!w.start("")) return 1;
        shoot(w, name("vessels-browser"));
        w.findChild<QTabBar*>("PageFrame1")->setCurrentIndex(1);
        shoot(w, name("vessel-editor"));
    }
    {
        reference::ui::view_kls w(access, "V_NTERMS<SHOW>", settings);
        if (!w.start("")) return 1;
        w.findChild<QTabBar*>("PageFrame1")->setCurrentIndex(1);
        shoot(w, name("terms-editor"));
    }
    {
        reference::ui::view_kls w(access, "V_NPORTS<SHOW>", settings);
        if (!w.start("")) return 1;
        w.findChild<QTabBar*>("PageFrame1")->setCurrentIndex(2);
        shoot(w, name("port-editor-add"));
    }
    {
        reference::ui::view_kls w(access, "V_NOILTYPE<SHOW>", settings);
        if (!w.start("")) return 1;
        shoot(w, name("fuel-types-browser"));
        w.findChild<QTabBar*>("PageFrame1")->setCurrentIndex(1);
        shoot(w, name("fuel-type-editor"));
        // A figure no fuel gives off, as a person sees it refused.
        auto* co2 = w.findChild<reference::ui::txt*>("Txt_co2");
        co2->setFocus();
        co2->selectAll();
        QTest::keyClicks(co2, "31.14");
        shoot(w, name("fuel-type-editor-refused"));
    }
    {
        reference::ui::view_kls w(access, "V_NSTRAN<SHOW>", settings);
        if (!w.start("")) return 1;
        w.grid()->setFocus();
        QTest::keyClicks(w.grid(), "FRE");
        shoot(w, name("countries-browser"));
        w.findChild<QTabBar*>("PageFrame1")->setCurrentIndex(1);
        shoot(w, name("country-editor"));
    }
    {
        reference::ui::view_kls w(access, "V_NESTVOY<OPEN>", settings);
        if (!w.start("")) return 1;
        shoot(w, name("estimates-open"));
    }
    {
        reference::ui::view_kls w(access, "V_NESTVOY<SAVE>", settings);
        if (!w.start("CORAL SEA <coal> RICHARDS BAY-ROTTERDAM")) return 1;
        shoot(w, name("estimates-save"));
    }
    {
        reference::ui::ref_list w([](const std::string&) {});
        w.list()->setCurrentRow(1);
        shoot(w, name("references-list"));
    }
    return 0;
}
