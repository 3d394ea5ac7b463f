// Rates of exchange: the estimate's own rates, the dated rates, the question with its
// suggestion, and the Voyage Currency Rates list.

#include <gtest/gtest.h>

#include <map>

#include "calc/roe.h"
#include "calc/voycur.h"
#include "engine/faultfs.h"
#include "estimate/estimate_fixture.h"

namespace {

using namespace testing_support;
using calc::get_roe;
using util::make_date;

const engine::Date kToday = make_date(2026, 4, 15);

class Roe : public ::testing::Test {
protected:
    Roe() : seat(inst, kToday) { seat.start(); }
    std::vector<estimate::Record> fixed() { return inst.records("curvest.dbf"); }
    std::vector<estimate::Record> dated() { return inst.records("curval.dbf"); }
    estimate::CurrentEstimate& est() { return *seat.est; }
    Installation inst;
    Seat seat;
};

TEST_F(Roe, TheBaseCurrencyIsOneWithoutReadingAnything) {
    inst.add("curvest.dbf", {{"val_estvoy", std::string("    ")}, {"val_name", std::string("USD")}, {"val_cur", 2.0}});
    EXPECT_EQ(get_roe(est(), "USD", kToday), 1);
    EXPECT_EQ(get_roe(est(), "", kToday), 0);
    EXPECT_EQ(get_roe(est(), "EUR", engine::Date{}), 0);
    EXPECT_TRUE(seat.ui.rate_requests.empty());
}

TEST_F(Roe, ARateDatedTodayIsUsedAndFixedForTheEstimate) {
    inst.add_rate("EUR", kToday, 1.0825);
    int refreshed = 0;
    est().subscribe(estimate::Listener::rates, [&](estimate::Refresh) { ++refreshed; });
    EXPECT_DOUBLE_EQ(get_roe(est(), "EUR", kToday), 1.0825);
    EXPECT_TRUE(seat.ui.rate_requests.empty());
    auto f = fixed();
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].text("val_estvoy"), "    ");
    EXPECT_EQ(f[0].text("val_name"), "EUR");
    EXPECT_DOUBLE_EQ(f[0].number("val_cur"), 1.0825);
    EXPECT_EQ(refreshed, 1);

    // Once fixed, later dated rates do not change what the estimate uses.
    inst.add_rate("EUR", kToday, 1.5);
    EXPECT_DOUBLE_EQ(get_roe(est(), "EUR", kToday), 1.0825);
    EXPECT_EQ(fixed().size(), 1u);
    EXPECT_EQ(refreshed, 1);
}

TEST_F(Roe, TheNewestOlderRateIsSuggestedAndOkFixesItWithoutRecordingIt) {
    inst.add_rate("EUR", make_date(2026, 3, 1), 1.07);
    inst.add_rate("EUR", make_date(2026, 6, 1), 1.12);
    inst.add_rate("GBP", make_date(2026, 4, 1), 1.27);  // another currency is never suggested
    seat.ui.rates = {{1.07, false}};
    EXPECT_DOUBLE_EQ(get_roe(est(), "EUR", kToday), 1.07);
    ASSERT_EQ(seat.ui.rate_requests.size(), 1u);
    const auto& q = seat.ui.rate_requests[0];
    EXPECT_EQ(q.currency, "EUR");
    EXPECT_EQ(q.base_currency, "USD");
    EXPECT_EQ(q.day, kToday);
    EXPECT_DOUBLE_EQ(q.suggested, 1.07);
    EXPECT_EQ(q.suggested_day, make_date(2026, 3, 1));
    EXPECT_TRUE(q.save_offered);
    EXPECT_EQ(dated().size(), 3u);
    ASSERT_EQ(fixed().size(), 1u);
    EXPECT_DOUBLE_EQ(fixed()[0].number("val_cur"), 1.07);
}

TEST_F(Roe, SaveAlsoRecordsTheRateOfTheDay) {
    inst.add_rate("EUR", make_date(2026, 3, 1), 1.07);
    seat.ui.rates = {{1.09, true}};
    EXPECT_DOUBLE_EQ(get_roe(est(), "EUR", kToday), 1.09);
    auto d = dated();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[1].datetime("val_date").jdn, kToday.jdn);
    EXPECT_DOUBLE_EQ(d[1].number("val_cur"), 1.09);
    // A second estimate finds the saved rate of the day without asking.
    est().voy.set("kod_est", engine::Value(std::string("\x10\x10\x10\x11")));
    EXPECT_DOUBLE_EQ(get_roe(est(), "EUR", kToday), 1.09);
    EXPECT_EQ(seat.ui.rate_requests.size(), 1u);
    EXPECT_EQ(fixed().size(), 2u);
}

// A SAVE whose append the share stops half-way, refusing every write from the count on
// (the access layer's one more attempt included): neither rates table keeps a blank or
// half rate, even though taking back what was written fails too; the person is told the
// failure while the layer tries once more, and the rate given is used all the same.
TEST_F(Roe, ASaveWhoseWriteIsRefusedLeavesNoBlankRecord) {
    inst.add_rate("EUR", make_date(2026, 3, 1), 1.07);
    enginetest::FaultFs fs;
    std::map<std::string, int> writes;  // per rates table: the append's mark and record pass, nothing after
    fs.refuse = [&](const enginetest::FaultFs::Call& c) {
        if (c.kind != enginetest::FaultFs::Call::Kind::write) return false;
        if (c.path != inst.path("curval.dbf") && c.path != inst.path("curvest.dbf")) return false;
        return ++writes[c.path] >= 3;
    };
    seat.ws.set_file_system(&fs);
    seat.ui.rates = {{1.09, true}};
    EXPECT_DOUBLE_EQ(get_roe(est(), "EUR", kToday), 1.09);
    seat.ws.set_file_system(nullptr);
    EXPECT_GE(writes[inst.path("curval.dbf")], 3) << "mark, record, refused count";
    ASSERT_EQ(dated().size(), 1u);
    EXPECT_DOUBLE_EQ(dated()[0].number("val_cur"), 1.07);
    EXPECT_TRUE(fixed().empty());
    const auto told = seat.ui.texts(data::testing::FakeInteraction::Kind::wait_notice);
    ASSERT_EQ(told.size(), 2u);
    for (const auto& t : told) EXPECT_EQ(t.rfind("Waiting ", 0), 0u) << t;
}

// The rate tables keep 11 decimals: a small rate given with SAVE is recorded and fixed as
// given, not as a six-decimal prompt would round it (0.000039).
TEST_F(Roe, ASmallRateIsRecordedWithAllItsDecimals) {
    inst.add_rate("IDR", make_date(2026, 3, 1), 0.0000393);
    seat.ui.rates = {{0.0000393, true}};
    EXPECT_DOUBLE_EQ(get_roe(est(), "IDR", kToday), 0.0000393);
    EXPECT_EQ(seat.ui.rate_requests.at(0).suggested, 0.0000393);
    auto d = dated();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[1].number("val_cur"), 0.0000393);
    ASSERT_EQ(fixed().size(), 1u);
    EXPECT_EQ(fixed()[0].number("val_cur"), 0.0000393);
}

TEST_F(Roe, NoRateAtAllAsksWithNothingAndZeroFixesNothing) {
    for (const char* label : {"no rates", "only later rates"}) {
        SCOPED_TRACE(label);
        seat.ui.rates = {{0, true}};
        EXPECT_EQ(get_roe(est(), "JPY", kToday), 0);
        ASSERT_FALSE(seat.ui.rate_requests.empty());
        EXPECT_EQ(seat.ui.rate_requests.back().suggested, 0);
        // Only the date asked for is shown: there is no suggestion date.
        EXPECT_EQ(seat.ui.rate_requests.back().day, kToday);
        EXPECT_TRUE(seat.ui.rate_requests.back().suggested_day.empty());
        EXPECT_TRUE(fixed().empty());
        // A rate of 0 is not recorded as the day's rate: the next lookup asks again.
        EXPECT_TRUE(dated().size() <= 1u);
        inst.add_rate("JPY", make_date(2026, 5, 1), 0.0065);
    }
    EXPECT_EQ(seat.ui.rate_requests.size(), 2u);
}

TEST_F(Roe, TheRatesListChangesAndRemovesTheEstimatesRates) {
    inst.add_rate("EUR", kToday, 1.08);
    inst.add_rate("GBP", kToday, 1.27);
    // Another estimate's rate is not listed.
    inst.add("curvest.dbf", {{"val_estvoy", std::string("\x10\x10\x10\x11")}, {"val_name", std::string("NOK")},
                             {"val_cur", 0.094}});
    calc::VoyCurList list(est());
    est().subscribe(estimate::Listener::rates, [&](estimate::Refresh) { list.refresh_list(); });
    list.refresh_list();
    EXPECT_TRUE(list.rows().empty());
    EXPECT_FALSE(list.rate_enabled());
    EXPECT_EQ(list.caption(), "Voyage Currency Rates to USD");

    get_roe(est(), "GBP", kToday);
    get_roe(est(), "EUR", kToday);
    ASSERT_EQ(list.rows().size(), 2u);
    EXPECT_EQ(list.row_text(0), (std::vector<std::string>{"EUR", "      1.08000000000"}));
    EXPECT_EQ(list.rows()[1].currency, "GBP");
    EXPECT_EQ(list.selected(), 0);

    list.select(1);
    EXPECT_TRUE(list.change_rate(1.3));
    EXPECT_DOUBLE_EQ(get_roe(est(), "GBP", kToday), 1.3);
    list.refresh_list();
    EXPECT_EQ(list.selected(), 1);  // still a row: kept

    // No keeps the rate; Yes removes it, and the next lookup takes today's dated rate again.
    seat.ui.answers = {data::Answer::no, data::Answer::yes};
    EXPECT_FALSE(list.delete_selected());
    EXPECT_EQ(list.rows().size(), 2u);
    EXPECT_TRUE(list.delete_selected());
    EXPECT_EQ(seat.ui.messages.back().text, "Delete ROE GBP ?");
    EXPECT_EQ(seat.ui.messages.back().title, "Brinmoor ** Delete **");
    ASSERT_EQ(list.rows().size(), 1u);
    EXPECT_EQ(list.selected(), 0);
    EXPECT_DOUBLE_EQ(get_roe(est(), "GBP", kToday), 1.27);
}

TEST_F(Roe, ChangingARateThatIsGoneShowsANotice) {
    inst.add_rate("EUR", kToday, 1.08);
    get_roe(est(), "EUR", kToday);
    calc::VoyCurList list(est());
    list.refresh_list();
    ASSERT_EQ(list.rows().size(), 1u);
    // Another window removed it meanwhile.
    est().voy.set("kod_est", engine::Value(std::string("\x10\x10\x10\x12")));
    EXPECT_FALSE(list.change_rate(2));
    ASSERT_FALSE(seat.ui.notices.empty());
    EXPECT_EQ(seat.ui.notices.back(), "EUR NOT FOUND ... ");
}

TEST_F(Roe, ARateTooLargeForItsFieldIsRefusedAndTheStoredOneStays) {
    inst.add_rate("EUR", kToday, 1.08);
    get_roe(est(), "EUR", kToday);
    calc::VoyCurList list(est());
    list.refresh_list();
    EXPECT_FALSE(list.change_rate(1e25));  // no field of 19 characters holds it
    ASSERT_FALSE(seat.ui.messages.empty());
    EXPECT_EQ(seat.ui.messages.back().text.rfind("Not stored: ", 0), 0u) << seat.ui.messages.back().text;
    EXPECT_DOUBLE_EQ(list.rows()[0].rate, 1.08);
    EXPECT_DOUBLE_EQ(get_roe(est(), "EUR", kToday), 1.08);
}

}  // namespace
