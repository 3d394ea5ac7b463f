/*
 * Builds the panel that edits the current record of a reference browser, with one layout for each
 * kind of table. make_editor_panel() picks the panel from the browser's setup, and the panel's
 * constructor places boxes made by shared helpers. A helper registers a refresher that loads its
 * box from the record, and connects the person's edits so that they write the record first and
 * then report through changed(). refresh_edit() runs the refreshers in the order they were
 * registered. The closures ask for record() when they run instead of keeping a reference to one
 * record.
 */
#include "reference/ui/editors_ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>

#include "util/numbers.h"
#include "util/text.h"
#include "reference/editors.h"
#include "reference/table_rows.h"
#include "reference/ui/controls.h"
#include "reference/ui/ref_call.h"
#include "reference/ui/view_kls.h"

namespace reference::ui {

namespace {

// The declared length of a field, with names compared by util::same_name. A name the record does
// not have gives 10, so its box still gets a usable width.
int width_of(const estimate::Record& r, const std::string& field) {
    for (const auto& f : r.fields())
        if (util::same_name(f.name, field)) return f.length;
    return 10;
}

// The declared decimals, found the same way; a name that is not found is treated as a whole
// number.
int decimals_of(const estimate::Record& r, const std::string& field) {
    for (const auto& f : r.fields())
        if (util::same_name(f.name, field)) return f.decimals;
    return 0;
}

// Takes exactly three whole numbers separated by dots, with the year written in full. Anything
// else gives a default Date: "01.02.202" on its way to "01.02.2024" fails the 1900 test, and so
// does the short form "1.2.24".
engine::Date parse_date(const QString& text) {
    const QStringList parts = text.split('.');
    if (parts.size() != 3) return {};
    bool a = false, b = false, c = false;
    const int d = parts[0].trimmed().toInt(&a), m = parts[1].trimmed().toInt(&b), y = parts[2].trimmed().toInt(&c);
    if (!a || !b || !c || y < 1900 || m < 1 || m > 12 || d < 1 || d > 31) return {};
    const engine::Date date = engine::Date::from_ymd(y, m, d);
    // The range tests let 31.02.2024 through, since 31 is allowed for every month. Converting the
    // date back and comparing all three parts rejects a day that the month does not have.
    int y2 = 0, m2 = 0, d2 = 0;
    date.to_ymd(y2, m2, d2);
    return (y2 == y && m2 == m && d2 == d) ? date : engine::Date{};
}

}  // namespace

EditorPanel::EditorPanel(view_kls& view, QWidget* parent) : QWidget(parent), view_(view) {
    setObjectName("ref_edit1");
    grid_ = new QGridLayout(this);
    // Column 10 and row 50 lie beyond the cells the panels fill. As the stretching ones they take
    // up the spare space, which keeps the fields packed at the top left.
    grid_->setColumnStretch(10, 1);
    grid_->setRowStretch(50, 1);
}

reference::Browser& EditorPanel::browser() { return view_.browser(); }
estimate::Record& EditorPanel::record() { return view_.browser().record(); }

// The argument is ignored and all refreshers run. Those that show a derived state are registered
// last by their panels.
void EditorPanel::refresh_edit(const std::string&) {
    for (auto& r : refreshers_) r();
}

// first_ is set by text_box, number_box, date_box and lookup, whichever is called first, so the
// order of those calls in a panel's constructor decides where the focus lands. A field made
// without these helpers is not considered.
void EditorPanel::focus_first() {
    if (first_) first_->setFocus(Qt::TabFocusReason);
}

// With recheck the view's check_save() takes over; without it the browser is just marked as
// changed and no check is started from here.
void EditorPanel::changed(bool recheck) {
    if (recheck)
        view_.check_save();
    else
        browser().waschanged = true;
}

QLabel* EditorPanel::caption(const QString& text, QWidget* field, int row, int col) {
    auto* l = new QLabel(text, this);
    l->setBuddy(field);
    grid_->addWidget(l, row, col);
    // A name set before this call is kept. A field whose accessible name should differ from its
    // caption can also be given one afterwards.
    if (field->accessibleName().isEmpty()) field->setAccessibleName(text);
    return l;
}

// Makes a box for a text field of the record but does not place it. The caller adds it to a
// layout, and the widget that owns this layout becomes the box's parent.
txt* EditorPanel::text_box(const std::string& field, const QString& name, bool upper, bool recheck) {
    auto* box = new txt(this);
    box->setObjectName(name);
    box->set_upper(upper);
    const int w = width_of(record(), field);
    box->set_width(w);
    // The typing limit is the full field length while the visible width stops at 40: a field of
    // 100 characters accepts 100 and shows about 40 at a time.
    box->fit_chars(std::min(w, 40));
    if (!first_) first_ = box;
    // set_value() does not count as a person's edit, so loading a record does not come back
    // through the `edited` handler below and mark it as changed.
    refreshers_.push_back([this, box, field] { box->set_value(record().text(field)); });
    connect(box, &txt::edited, this, [this, box, field, recheck] {
        record().set(field, box->value());
        changed(recheck);
    });
    return box;
}

// Makes a right-aligned box for a numeric field. Zero and an empty box stand for the same thing
// here: zero is shown as nothing, and an empty box is stored as zero.
txt* EditorPanel::number_box(const std::string& field, const QString& name, bool recheck) {
    auto* box = new txt(this);
    box->setObjectName(name);
    box->setAlignment(Qt::AlignRight);
    const int w = width_of(record(), field), d = decimals_of(record(), field);
    box->set_width(w);
    // Narrow fields still get room for six characters; the typing limit remains the field's own
    // length.
    box->fit_chars(std::max(w, 6));
    if (!first_) first_ = box;
    refreshers_.push_back([this, box, field, w, d] {
        const double v = record().number(field);
        // fmt() is given the table's width and decimals, and trim() removes the padding, so 12.5
        // in a field of width 8 with 2 decimals appears as "12.50".
        box->set_value(v == 0 ? std::string() : util::trim(util::fmt(v, w, d)));
    });
    connect(box, &txt::edited, this, [this, box, field, recheck] {
        bool ok = false;
        // A decimal comma is accepted: "12,5" is read as 12.5. Text that is not a number, such as
        // a lone minus sign at the start of typing, stores 0, while the box keeps what was typed
        // because an edit does not run the box's refresher.
        const double v = box->text().trimmed().replace(',', '.').toDouble(&ok);
        record().set(field, ok ? v : 0.0);
        changed(recheck);
    });
    return box;
}

// Makes a box for a date field, ten characters long as dd.mm.yyyy needs.
txt* EditorPanel::date_box(const std::string& field, const QString& name, bool recheck) {
    auto* box = new txt(this);
    box->setObjectName(name);
    box->setPlaceholderText("dd.mm.yyyy");
    box->set_width(10);
    box->fit_chars(10);
    if (!first_) first_ = box;
    refreshers_.push_back([this, box, field] { box->set_value(reference::date_cell(record().get(field).date())); });
    connect(box, &txt::edited, this, [this, box, field, recheck] {
        // Runs on each edit, so the record holds a default Date until the text is a complete, real
        // date. The typed text stays in the box meanwhile.
        record().set(field, parse_date(box->text()));
        changed(recheck);
    });
    return box;
}

// Makes a lookup field on the table or view `nkl` whose code lives in the record's `field`. As
// with the boxes, the caller places it in a layout.
ref_call* EditorPanel::lookup(const std::string& nkl, const std::string& field, const QString& name,
                              bool iscode_name, int chars) {
    auto* f = new ref_call(browser().access(), nkl, this);
    f->setObjectName(name);
    f->model().iscode_name = iscode_name;
    f->model().isinedform = true;
    // The model reaches the record through this getter and setter pair and needs no knowledge of
    // the panel. The closures capture the field name by value, since the caller's string may be
    // gone when they run.
    f->model().var_code = {[this, field] { return record().get(field); },
                           [this, field](const engine::Value& v) { record().set(field, v); }};
    // A change in a lookup asks for the recheck unconditionally; unlike the box helpers, this one
    // has no recheck parameter.
    f->model().edform_changed = [this] { changed(true); };
    f->fit_chars(chars);
    if (!first_) first_ = f->ref_name();
    refreshers_.push_back([f] { f->initname(); });
    return f;
}

namespace {

// ed_name: a code and its note.
class EdName : public EditorPanel {
public:
    EdName(view_kls& v, QWidget* p) : EditorPanel(v, p) {
        auto* code = text_box("kod", "Text1", true);
        caption("NAME", code, 0);
        grid()->addWidget(code, 0, 1);
        // The panel serves tables with and without a `name` field. Without this test the note box
        // would be bound to a field the record does not have.
        if (record().has("name")) {
            auto* note = text_box("name", "Text2", false);
            caption("NOTE", note, 1);
            grid()->addWidget(note, 1, 1);
        }
    }
};

// ed_cargo: a name; the code comes from the counter.
class EdCargo : public EditorPanel {
public:
    EdCargo(view_kls& v, QWidget* p) : EditorPanel(v, p) {
        // The field name comes from the browser's setup, so the same panel fits tables that call
        // their name column differently.
        auto* name = text_box(browser().setup().fld_name, "txt_ed_kls1", true);
        caption("NAME", name, 0);
        grid()->addWidget(name, 0, 1);
    }
};

// A port's name and its country. The country field is a lookup on V_NSTRAN that stores its code in
// kod_cntry.
class EdPort : public EditorPanel {
public:
    EdPort(view_kls& v, QWidget* p) : EditorPanel(v, p) {
        auto* name = text_box("name_port", "TxtPortName", true);
        caption("Port Name", name, 0);
        grid()->addWidget(name, 0, 1);
        auto* country = lookup("V_NSTRAN", "kod_cntry", "Ref_callCountry", false, 24);
        country->ref_name()->set_upper(true);
        caption("Country", country, 1);
        grid()->addWidget(country, 1, 1);
    }
};

class EdStran : public EditorPanel {
public:
    EdStran(view_kls& v, QWidget* p) : EditorPanel(v, p) {
        // The order of this list is the order of the rows on screen, and the object names derive
        // from it: kod_val becomes Txt_kod_val. Renaming a field here therefore renames its
        // control.
        const std::pair<const char*, const char*> rows[] = {{"kod_count", "Country Code"}, {"kod_val", "Currency Code"},
                                                            {"name_count", "Country Name"}, {"val_engnam", "Currency Name"}};
        int r = 0;
        for (const auto& [field, label] : rows) {
            auto* box = text_box(field, QString("Txt_") + field, true);
            caption(label, box, r);
            grid()->addWidget(box, r++, 1, Qt::AlignLeft);
        }
        // A port takes its country's flag; a table from before the flag has no box.
        if (!record().has("eu_ets")) return;
        auto* ets = new QCheckBox("Ports In EU ETS Scope", this);
        ets->setObjectName("Chk_eu_ets");
        ets->setAccessibleName(ets->text());
        ets->setToolTip("EU And EEA Countries And Their Outermost Regions: Voyages To And From Their Ports Surrender "
                        "Emission Allowances");
        grid()->addWidget(ets, r++, 1, Qt::AlignLeft);
        // Registered after the test above, so a table without the field never has it read during a
        // refresh.
        refreshers_.push_back([ets, this] { app::show_checked(ets, record().logical("eu_ets")); });
        app::on_checked(ets, this, [this](bool on) {
            record().set("eu_ets", on);
            changed(true);
        });
    }
};

// The fuel types: the code and note of ed_name, and the tonnes of each gas a tonne of the
// fuel gives off, with the CO2 equivalent the allowances are counted in.
class EdOil : public EditorPanel {
public:
    EdOil(view_kls& v, QWidget* p) : EditorPanel(v, p) {
        auto* code = text_box("kod", "Text1", true);
        caption("NAME", code, 0);
        grid()->addWidget(code, 0, 1, Qt::AlignLeft);
        auto* note = text_box("name", "Text2", false);
        caption("NOTE", note, 1);
        grid()->addWidget(note, 1, 1, Qt::AlignLeft);
        // Leaving here keeps co2e_ and problem_ null. That is sound because show_state(), which
        // uses both, is reached only from the factor boxes and the refresher created further down.
        if (!record().has("co2")) return;
        auto* box = new QGroupBox("Emissions Per Tonne Of Fuel", this);
        box->setObjectName("GroupEmissions");
        auto* g = new QGridLayout(box);
        const struct {
            const char* field;
            const char* label;
            const char* tip;
        } gases[] = {{"co2", "CO2", "Tonnes Of CO2 A Tonne Of Fuel Gives Off"},
                     {"ch4", "CH4", "Tonnes Of Methane A Tonne Of Fuel Gives Off (Unburnt Slip Included)"},
                     {"n2o", "N2O", "Tonnes Of Nitrous Oxide A Tonne Of Fuel Gives Off"}};
        int r = 0;
        for (const auto& gas : gases) {
            txt* f = factor_box(gas.field, QString("Txt_") + gas.field, box);
            f->setToolTip(gas.tip);
            add_row(g, r++, gas.label, f);
        }
        // A derived figure: it is computed from the three factors in show_state() and is not
        // written to the record.
        co2e_ = new txtview(box);
        co2e_->setObjectName("TxtCo2e");
        co2e_->setAlignment(Qt::AlignRight);
        co2e_->setToolTip("What The Allowances Are Counted In");
        co2e_->fit_chars(kFactorChars);
        add_row(g, r++, "CO2 Equiv", co2e_);
        // The multipliers are printed from the calc constants, so the sentence follows when these
        // change. With zero decimals, a fractional multiplier would appear rounded.
        auto* rule = new QLabel(QString("CO2 Equiv = CO2 + %1 x CH4 + %2 x N2O")
                                    .arg(calc::kGwpCh4, 0, 'f', 0)
                                    .arg(calc::kGwpN2o, 0, 'f', 0),
                                box);
        rule->setObjectName("LabCo2eRule");
        g->addWidget(rule, r++, 0, 1, 3);
        g->setColumnStretch(3, 1);
        grid()->addWidget(box, 2, 0, 1, 3);
        problem_ = new QLabel(this);
        problem_->setObjectName("LabProblem");
        problem_->setStyleSheet("color: #b00000");
        grid()->addWidget(problem_, 3, 0, 1, 3);
        // Covers the loading of a record; while the person types, factor_box() calls show_state()
        // itself.
        refreshers_.push_back([this] { show_state(); });
    }

private:
    static constexpr int kFactorChars = 9;
    // The labels take the field's parent as their own, so the field must already have been created
    // on the group box that owns `g`.
    void add_row(QGridLayout* g, int row, const char* label, QWidget* field) {
        auto* l = new QLabel(label, field->parentWidget());
        l->setBuddy(field);
        if (field->accessibleName().isEmpty()) field->setAccessibleName(label);
        g->addWidget(l, row, 0);
        g->addWidget(field, row, 1);
        g->addWidget(new QLabel("t/t", field->parentWidget()), row, 2);
    }
    // A factor as typed is kept in the record object, a wrong one too, so that the editor's
    // rule tells what is wrong with it and SAVE waits until it is put right.
    txt* factor_box(const std::string& field, const QString& name, QWidget* parent) {
        auto* box = new txt(parent);
        box->setObjectName(name);
        box->setAlignment(Qt::AlignRight);
        // No length limit: a sign or a decimal too many is typed, and told. The boxes are
        // of one width, so that their figures line up.
        const int d = decimals_of(record(), field);
        box->fit_chars(kFactorChars);
        // Unlike number_box(), zero gets no special treatment here and goes through the same
        // formatting as any other factor.
        refreshers_.push_back([this, box, field, d] { box->set_value(util::fmt_trim(record().number(field), d)); });
        connect(box, &txt::edited, this, [this, box, field] {
            // The record must be set before both calls below: each of them judges the record, not
            // the text in the box.
            record().set(field, reference::typed_number(box->value()));
            changed(true);
            show_state();
        });
        return box;
    }
    // Shows what oil_problem() finds in the record. The equivalent is calculated only when nothing
    // is wrong; otherwise its cell is emptied, so that a figure from earlier factors does not
    // stand beside the message.
    void show_state() {
        const std::string problem = reference::oil_problem(record());
        problem_->setText(QString::fromStdString(problem));
        co2e_->set_value(problem.empty() ? util::trim(reference::co2e_cell(reference::oil_factors(record()))) : "");
    }
    txtview* co2e_ = nullptr;
    QLabel* problem_ = nullptr;
};

// A rate of exchange: the currency, the date and the value. The currency field takes codes of
// three characters, in capitals.
class EdCurv : public EditorPanel {
public:
    EdCurv(view_kls& v, QWidget* p) : EditorPanel(v, p) {
        auto* cur = lookup("V_NVAL", "val_name", "Ref_callCur", true, 3);
        cur->model().len_code = 3;
        cur->ref_name()->set_upper(true);
        caption("Currency", cur, 0);
        grid()->addWidget(cur, 0, 1);
        auto* date = date_box("val_date", "TxtDate");
        caption("Date", date, 1);
        grid()->addWidget(date, 1, 1, Qt::AlignLeft);
        auto* roe = number_box("val_cur", "TxtRoe");
        // Replaces the limit and the visible width that number_box() took from the table. Its
        // refresher still formats with the table's width and decimals, which it captured earlier.
        roe->set_width(19);
        roe->fit_chars(19);
        caption("ROE", roe, 2);
        grid()->addWidget(roe, 2, 1, Qt::AlignLeft);
    }
};

// A term and the weekly period it excludes, given as a day and an hour at each end. The starting
// day governs the rest: while it is blank, the other three fields are disabled.
class EdTerms : public EditorPanel {
public:
    EdTerms(view_kls& v, QWidget* p) : EditorPanel(v, p) {
        auto* kod = text_box("kod", "TxtTerm", true);
        caption("Term", kod, 0);
        grid()->addWidget(kod, 0, 1, 1, 4, Qt::AlignLeft);
        auto* name = text_box("name", "TxtTermName", false);
        caption("Term Name", name, 1);
        grid()->addWidget(name, 1, 1, 1, 4, Qt::AlignLeft);
        auto* box = new QGroupBox("Exclude Period", this);
        box->setObjectName("GroupExclude");
        auto* g = new QGridLayout(box);
        from_ = lookup("V_NAMDOW", "exd_from", "Ref_callFrom", true, 3);
        from_->ref_name()->set_upper(true);
        hfrom_ = number_box("exh_from", "TxtHoursFrom");
        to_ = lookup("V_NAMDOW", "exd_to", "Ref_callTo", true, 3);
        to_->ref_name()->set_upper(true);
        hto_ = number_box("exh_to", "TxtHoursTo");
        int r = 0;
        // Both ends of the period are laid out by the same pass, one row for each. The pointers
        // are copied into the tuples, so all four fields must exist before the loop.
        for (auto [label, day, hours] : {std::tuple{"From", from_, hfrom_}, std::tuple{"TO", to_, hto_}}) {
            auto* l = new QLabel(label, box);
            l->setBuddy(day);
            day->setAccessibleName(label);
            hours->setAccessibleName(QString(label) + " hrs");
        hours->fit_chars(5);
            g->addWidget(l, r, 0);
            // The day and hour fields were created on the panel; adding them to this layout makes
            // the group box their parent.
            g->addWidget(day, r, 1);
            g->addWidget(hours, r, 2);
            g->addWidget(new QLabel("hrs", box), r, 3);
            ++r;
        }
        g->setColumnStretch(4, 1);
        grid()->addWidget(box, 2, 0, 1, 5);
        problem_ = new QLabel(this);
        problem_->setObjectName("LabProblem");
        problem_->setStyleSheet("color: #b00000");
        grid()->addWidget(problem_, 3, 0, 1, 5);
        // from_day_stored() works on the record alone, so the boxes are reloaded from it
        // afterwards. The reload ends with show_state(), which enables or disables the other
        // fields for the new day.
        from_->model().after_store = [this](reference::RefCall&) {
            reference::from_day_stored(record());
            refresh_edit("");
            changed(true);
        };
        // number_box() connected its own handler earlier, and Qt calls the slots of a signal in
        // the order of connection. The record therefore already holds the new hours when
        // show_state() checks it.
        for (txt* h : {hfrom_, hto_}) connect(h, &txt::edited, this, [this] { show_state(); });
        // Only the display is updated here; the change itself is reported through the
        // edform_changed that lookup() set.
        to_->model().after_store = [this](reference::RefCall&) { show_state(); };
        refreshers_.push_back([this] { show_state(); });
    }

private:
    // A starting day made up of blanks counts as no period. from_ is left out of the list, since
    // it must stay enabled for a period to be entered at all.
    void show_state() {
        const bool period = !util::trim(record().text("exd_from")).empty();
        for (QWidget* w : {static_cast<QWidget*>(hfrom_), static_cast<QWidget*>(to_), static_cast<QWidget*>(hto_)})
            w->setEnabled(period);
        problem_->setText(QString::fromStdString(reference::terms_problem(record())));
    }
    ref_call* from_;
    ref_call* to_;
    txt* hfrom_;
    txt* hto_;
    QLabel* problem_;
};

// A vessel's particulars, speeds and consumptions. Naming an analog vessel can fill the record
// from that vessel, and the Copy button puts a description on the clipboard.
class EdShip : public EditorPanel {
public:
    EdShip(view_kls& v, QWidget* p) : EditorPanel(v, p) {
        auto* name = text_box("shipname", "TxtShipName", true);
        caption("M/V", name, 0);
        grid()->addWidget(name, 0, 1, 1, 3, Qt::AlignLeft);
        analog_ = text_box("shiptyp", "TxtAnalog", true);
        caption("Analog", analog_, 1);
        grid()->addWidget(analog_, 1, 1, 1, 3, Qt::AlignLeft);
        connect(analog_, &txt::editingFinished, this, [this] { analog_left(); });
        auto* copy = new QToolButton(this);
        copy->setObjectName("ComCopyDescr");
        copy->setText("Copy");
        copy->setToolTip("Copy Description To Clipboard");
        copy->setAccessibleName("Copy Description To Clipboard");
        grid()->addWidget(copy, 0, 4, Qt::AlignRight);
        connect(copy, &QToolButton::clicked, this, [this] { copy_description(); });

        // Particulars in two columns, each box as wide as its field.
        struct Box {
            const char* field;
            const char* label;
            bool number;
        };
        // `number` chooses between number_box() and text_box(), and with it how the value is read
        // and stored. Rows follow the order of the list, and object names come from the field
        // names.
        const Box left[] = {{"type", "Type", false}, {"blt", "Built", false}, {"dwt", "DWT", true},
                            {"dwcc", "DWCC", true},  {"draft", "DRAFT", true}, {"loa", "LOA", true},
                            {"beam", "BEAM", true}};
        const Box right[] = {{"ccgr", "CcGr", false}, {"tanktop", "Tank Top", false}, {"gear", "GEAR", false},
                             {"grt", "Register Tonnage:    GRT", true}, {"nrt", "NRT", true}};
        int r = 2;
        auto* flag = lookup("V_NSTRAN", "flag", "Ref_callFlag", false, 16);
        caption("Flag", flag, r);
        grid()->addWidget(flag, r++, 1, Qt::AlignLeft);
        for (const Box& b : left) {
            txt* box = b.number ? number_box(b.field, QString("Txt_") + b.field) : text_box(b.field, QString("Txt_") + b.field, true);
            caption(b.label, box, r);
            grid()->addWidget(box, r++, 1, Qt::AlignLeft);
        }
        int rr = 2;
        for (const Box& b : right) {
            txt* box = b.number ? number_box(b.field, QString("Txt_") + b.field) : text_box(b.field, QString("Txt_") + b.field, true);
            // Widens or narrows only what is visible; the typing limit stays the length of the
            // table's field.
            if (!b.number) box->fit_chars(24);
            caption(b.label, box, rr, 2);
            grid()->addWidget(box, rr++, 3, Qt::AlignLeft);
        }
        auto* hoha = new QWidget(this);
        auto* hl = new QHBoxLayout(hoha);
        hl->setContentsMargins(0, 0, 0, 0);
        auto* ho = text_box("ho", "Txt_ho", true);
        auto* ha = text_box("ha", "Txt_ha", true);
        ho->fit_chars(4);
        ha->fit_chars(4);
        // The caption below belongs to the first box of the pair, so the second needs a name of
        // its own.
        ha->setAccessibleName("Hatches");
        hl->addWidget(ho);
        hl->addWidget(new QLabel(" / ", hoha));
        hl->addWidget(ha);
        hl->addStretch();
        caption("Ho/Ha", ho, rr, 2);
        grid()->addWidget(hoha, rr++, 3);
        auto* cost = number_box("vescostqty", "TxtCost");
        auto* cur = lookup("V_NVAL", "vescostval", "Ref_callCostCur", true, 3);
        cur->model().doselect = true;
        cur->model().len_code = 3;
        auto* costrow = new QWidget(this);
        auto* cl = new QHBoxLayout(costrow);
        cl->setContentsMargins(0, 0, 0, 0);
        cl->addWidget(cost);
        cl->addWidget(cur);
        cl->addStretch();
        caption("Estim DAILY Cost", cost, rr, 2);
        grid()->addWidget(costrow, rr++, 3);
        // The full-width rows must start below the longer column. The flag and seven boxes take
        // rows 2 to 9 on the left, leaving r at 10; five boxes, the Ho/Ha pair and the cost take
        // rows 2 to 8 on the right, leaving rr at 9. HoldH therefore goes to row 10 and the speed
        // group to row 11.
        r = std::max(r, rr);
        auto* holdh = text_box("holdh", "Txt_holdh", true);
        // At least as wide as fifty capital N, with no upper limit, so the box can grow with the
        // four columns it spans.
        holdh->setMinimumWidth(holdh->fontMetrics().horizontalAdvance(QString(50, 'N')));
        holdh->setMaximumWidth(QWIDGETSIZE_MAX);
        caption("HoldH", holdh, r);
        grid()->addWidget(holdh, r++, 1, 1, 4);

        auto* speed = new QGroupBox("Speed && Consumption", this);
        speed->setObjectName("GroupSpeed");
        auto* g = new QGridLayout(speed);
        const char* heads[] = {"LADEN", "Ballast", "In Port"};
        // Each heading stands over a value column, with the unit in the column after it: values
        // are in 1, 3 and 5, units in 2, 4 and 6. The column numbers passed to add() must keep to
        // this.
        for (int c = 0; c < 3; ++c) g->addWidget(new QLabel(heads[c], speed), 0, 1 + c * 2, Qt::AlignHCenter);
        auto add = [&](const char* field, int row, int col, const char* unit) {
            txt* b = number_box(field, QString("Txt_") + field);
            b->setAccessibleName(QString(field));
            g->addWidget(b, row, col);
            g->addWidget(new QLabel(unit, speed), row, col + 1);
        };
        g->addWidget(new QLabel("Speed", speed), 1, 0);
        add("sl1", 1, 1, "kn");
        add("sb1", 1, 3, "kn");
        g->addWidget(new QLabel("Fuel 1", speed), 2, 0);
        add("cl1", 2, 1, "mt/d");
        add("cb1", 2, 3, "mt/d");
        add("conprt1", 2, 5, "mt/d");
        g->addWidget(new QLabel("Fuel 2", speed), 3, 0);
        add("cl2", 3, 1, "mt/d");
        add("cb2", 3, 3, "mt/d");
        add("conprt2", 3, 5, "mt/d");
        g->addWidget(new QLabel("OilType", speed), 4, 0);
        auto* oil1 = lookup("V_NOILTYPE", "bunktyp1", "Ref_callOil1", true, 6);
        auto* oil2 = lookup("V_NOILTYPE", "bunktyp2", "Ref_callOil2", true, 6);
        oil1->setAccessibleName("OilType 1");
        oil2->setAccessibleName("OilType 2");
        // Each oil type spans a value column and its unit column, because it has no unit label.
        g->addWidget(oil1, 4, 1, 1, 2);
        g->addWidget(oil2, 4, 3, 1, 2);
        g->setColumnStretch(7, 1);
        grid()->addWidget(speed, r++, 0, 1, 5);
    }

private:
    // editingFinished also comes when the field is left untouched, so waschanged tells whether
    // there is anything to look up.
    void analog_left() {
        if (!analog_->waschanged) return;
        // Cleared before the question is asked: the message takes the focus from the field, which
        // can signal editingFinished again, and the cleared flag stops a second question.
        analog_->waschanged = false;
        const auto found = reference::find_vessel(browser().access(), analog_->value());
        // An unknown name ends here without a message. The typed text is already in the record,
        // put there by the handler of text_box().
        if (!found) return;
        if (browser().access().ui().ask({data::Topic::copy_analog_vessel, "Append Analog Vessel Details ?",
                                         data::Buttons::yes_no, data::Icon::question, "Brinmoor",
                                         found->text("shipname")}) != data::Answer::yes)
            return;
        // The analog's details go into the record first, then the boxes are reloaded from it, and
        // the check runs last on the completed record.
        reference::take_analog(record(), *found);
        refresh_edit("");
        changed(true);
    }
    // Describes the record as it stands in the editor, with edits not yet saved. The flag is held
    // as a code, so the country's name is looked up for the text; from_table() then turns the
    // table bytes into Qt text.
    void copy_description() {
        auto& access = browser().access();
        const std::string text =
            reference::vessel_description(record(), reference::country_name(access, record().text("flag")));
        QApplication::clipboard()->setText(from_table(text));
        access.ui().message("Vessel Description Was Copied To Clipboard...", data::Buttons::ok, data::Icon::none,
                            "Brinmoor");
    }
    txt* analog_;
};

// Port expenses of a vessel's call. Port and cargo are stored as names, not codes, so their
// lookups are built by hand instead of through lookup(), which would write the code into the
// record.
class EdPexp : public EditorPanel {
public:
    EdPexp(view_kls& v, QWidget* p) : EditorPanel(v, p) {
        auto* port = new ref_call(browser().access(), "V_NPORTS", this);
        port->setObjectName("Ref_callPort");
        port->fit_chars(20);
        // The chosen code goes to a member of the panel, and the record is not touched until
        // after_store writes the name.
        port->model().var_code = {[this] { return engine::Value(mPort); },
                                  [this](const engine::Value& v) { mPort = v.text(); }};
        // edform_changed is not set on this field, so the handler reports the change itself after
        // storing the name. Trailing blanks are cut before the name is stored.
        port->model().after_store = [this](reference::RefCall& f) {
            record().set("d_port", util::rtrim(f.text));
            changed(true);
        };
        caption("PORT", port, 0);
        grid()->addWidget(port, 0, 1, 1, 3);
        auto* vessel = lookup("V_NSHIP", "d_vessel", "Ref_callVessel", true, 20);
        caption("Vessel", vessel, 1);
        grid()->addWidget(vessel, 1, 1, 1, 3);
        auto* cargo = new ref_call(browser().access(), "V_NCARG", this);
        cargo->setObjectName("Ref_callCargo");
        cargo->fit_chars(20);
        cargo->model().var_code = {[this] { return engine::Value(mCargo); },
                                   [this](const engine::Value& v) { mCargo = v.text(); }};
        cargo->model().after_store = [this](reference::RefCall& f) {
            record().set("d_cargo", util::rtrim(f.text));
            changed(true);
        };
        caption("Cargo", cargo, 2);
        grid()->addWidget(cargo, 2, 1, 1, 3);
        auto* qty = number_box("d_qty", "TxtQty");
        auto* unit = lookup("V_NEDG", "d_unit", "Ref_callUnit", true, 2);
        unit->setAccessibleName("Unit");
        caption("Qtty", qty, 3);
        grid()->addWidget(qty, 3, 1);
        grid()->addWidget(unit, 3, 2, 1, 2);
        auto* amount = number_box("d_am_dm", "TxtAmount");
        caption("D/A Net", amount, 4);
        grid()->addWidget(amount, 4, 1);
        auto* fix = number_box("d_fix", "TxtFix");
        caption("FixtNumber", fix, 5);
        grid()->addWidget(fix, 5, 1);
        auto* date = date_box("d_date", "TxtDateArr");
        caption("Arrival Date", date, 6);
        grid()->addWidget(date, 6, 1);
        auto* time = new QGroupBox("TIME In Port", this);
        auto* tl = new QGridLayout(time);
        int c = 0;
        // Labels go in row 0 and boxes in row 1, one column for each pair. After the loop c is 3,
        // the first free column, which then takes the stretch.
        for (auto [field, label] : {std::pair{"d_ds", "Days"}, std::pair{"d_hs", "Hours"}, std::pair{"d_min", "MIN"}}) {
            txt* b = number_box(field, QString("Txt_") + field);
            b->setAccessibleName(label);
            tl->addWidget(new QLabel(label, time), 0, c);
            tl->addWidget(b, 1, c++);
        }
        tl->setColumnStretch(c, 1);
        grid()->addWidget(time, 7, 0, 1, 4);
        refreshers_.push_back([this, port, cargo] {
            // The stored names show as they are; the codes are not kept in the table.
            mPort.clear();
            mCargo.clear();
            port->model().text = record().text("d_port");
            cargo->model().text = record().text("d_cargo");
            // The texts were set directly on the models, so the fields have to be told to show
            // them.
            port->redraw();
            cargo->redraw();
        });
    }

private:
    // Codes of the port and cargo picked since the last refresh; empty after a record is loaded,
    // even when names are shown.
    std::string mPort, mCargo;
};

}  // namespace

// Gives nullptr for a table without an editor, so the caller must test the result. A panel belongs
// to `parent` in the usual Qt way. The switch has no default, which lets a compiler warn when a
// new EditorKind has no case here.
EditorPanel* make_editor_panel(view_kls& view, QWidget* parent) {
    switch (view.browser().setup().nam_edit) {
    case EditorKind::none: return nullptr;
    case EditorKind::ed_name: return new EdName(view, parent);
    case EditorKind::ed_oil: return new EdOil(view, parent);
    case EditorKind::ed_cargo: return new EdCargo(view, parent);
    case EditorKind::ed_port: return new EdPort(view, parent);
    case EditorKind::ed_stran: return new EdStran(view, parent);
    case EditorKind::ed_curv: return new EdCurv(view, parent);
    case EditorKind::ed_terms: return new EdTerms(view, parent);
    case EditorKind::ed_ship: return new EdShip(view, parent);
    case EditorKind::ed_pexp: return new EdPexp(view, parent);
    }
    return nullptr;
}

}  // namespace reference::ui
