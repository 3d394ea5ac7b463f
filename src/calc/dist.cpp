/*
 * Looks up and stores the miles between two ports in DISTPORT, and can ask the person for a
 * missing figure. DISP12() does all of this: it brings both codes to one width, joins them into a
 * key, tries both orders, and writes only when given a distance. When the person chooses to save,
 * it calls itself with that number. free_distance_entry() touches DISTPORT only through DISP12(),
 * from callbacks the window runs later.
 */
#include "calc/dist.h"

#include <cmath>

#include "util/numbers.h"
#include "util/text.h"

namespace calc {

using namespace util;

namespace {

constexpr size_t kCodeWidth = 4;

// Cuts or pads with spaces, so "AB" becomes "AB" and two spaces. The fixed width lets two codes be
// glued into one key and split again at kCodeWidth.
std::string code4(const std::string& code) {
    std::string c = code.substr(0, kCodeWidth);
    c.resize(kCodeWidth, ' ');
    return c;
}

bool empty_code(const std::string& code) { return code.find_first_not_of(' ') == std::string::npos; }

// The port's name for the prompt, or its code when the ports table does not know it.
std::string port_name(estimate::Context& ctx, const std::string& code) {
    if (!ctx.tables) return {};
    estimate::TablePtr ports = ctx.tables->open("PORTS");
    if (!ports) return {};
    auto found = ports->seek(code);
    if (!found || !*found) return {};
    auto name = ports->get("name_port");
    return name ? rtrim(name->text()) : std::string();
}

}  // namespace

bool dist_first(const std::string& a, const std::string& b) {
    for (size_t i = 0; i < a.size(); ++i) {
        if (i >= b.size()) return false;
        // Compared as unsigned, so that Cyrillic bytes, above 127 in Windows-1251, sort after
        // Latin letters and digits whether or not char is signed.
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y;
    }
    return false;
}

double DISP12(estimate::Context& ctx, const std::string& mp1_in, const std::string& mp2_in,
              std::optional<double> d12, bool do_ask) {
    if (empty_code(mp1_in) || empty_code(mp2_in)) return 0;
    const std::string mp1 = code4(mp1_in), mp2 = code4(mp2_in);
    // Tested after padding, so a short code and its padded form count as one port.
    if (mp1 == mp2) return 0;

    double result = 0;
    if (ctx.tables) {
        estimate::TablePtr t = ctx.tables->open("DISTPORT");
        if (t) {
            const std::string key = dist_first(mp1, mp2) ? mp1 + mp2 : mp2 + mp1;
            auto found = t->seek(key);
            bool hit = found && *found;
            if (!hit) {
                // The pair may have been stored in the other order. Whichever seek succeeds leaves
                // the table on the record that the read and the replace below work on.
                found = t->seek(key.substr(kCodeWidth) + key.substr(0, kCodeWidth));
                hit = found && *found;
            }
            if (hit) {
                // Read before the write, which is how a storing call returns the former distance.
                auto v = t->get("distance");
                if (v) result = v->number();
            }
            if (d12) {
                // A new pair is written whole or not at all: no blank pair stays.
                engine::Status st;
                if (!hit) {
                    st = estimate::append_record(*ctx.tables, *t, {{"distance", engine::Value(std::round(*d12))}},
                                                 {{"kodp1", mp1}, {"kodp2", mp2}})
                             .status();
                } else if (ctx.tables->rec_lock(*t)) {
                    st = t->replace("distance", engine::Value(std::round(*d12)));
                    (void)t->unlock();  // the lock goes with the table when it is closed
                }
                if (!st && ctx.ui)
                    ctx.ui->message("The Distance Was Not Saved: " + st.message() + " (" +
                                        std::to_string(st.errnum()) + " )",
                                    data::Buttons::ok, data::Icon::stop, "Kovran");
            }
        }
    }
    if (result == 0 && do_ask && ctx.ui) {
        data::DistanceRequest request;
        request.from_code = mp1;
        request.to_code = mp2;
        request.from_name = port_name(ctx, mp1);
        request.to_name = port_name(ctx, mp2);
        const auto entry = ctx.ui->ask_distance(request);
        // The box holds five digits: anything else the window could not have given.
        const double miles = data::miles_as_kept(entry.miles);
        // do_ask is false here, so the nested call cannot open the box again. Its return value is
        // the old distance and is dropped; the caller gets the number entered, saved or not.
        if (entry.save) DISP12(ctx, mp1, mp2, miles, false);
        result = miles;
    }
    return result;
}

data::DistanceRequest free_distance_entry(estimate::Context& ctx) {
    data::DistanceRequest r;
    r.free_entry = true;
    // The callbacks hold ctx by reference, so it must outlive the request returned here.
    r.find_port = [&ctx](const std::string& typed) -> std::optional<data::PortPick> {
        if (!ctx.tables || trim(typed).empty()) return std::nullopt;
        estimate::TablePtr ports = ctx.tables->open("PORTS");
        if (!ports || !ports->set_order("ports2")) return std::nullopt;
        auto found = ports->seek(rtrim(typed));
        if (!found || !*found) return std::nullopt;
        auto code = ports->get_raw("kod_port");
        auto name = ports->get("name_port");
        if (!code || !name) return std::nullopt;
        // Brought to the same width as DISP12() uses, so the picked code can go straight into a
        // lookup.
        return data::PortPick{code4(*code), rtrim(name->text())};
    };
    r.look_up = [&ctx](const std::string& a, const std::string& b) { return DISP12(ctx, a, b); };
    r.store = [&ctx](const std::string& a, const std::string& b, double miles) {
        // An incomplete pair or one port twice stores nothing (DISP12 leaves them alone).
        (void)DISP12(ctx, a, b, data::miles_as_kept(miles), false);
    };
    return r;
}

}  // namespace calc
