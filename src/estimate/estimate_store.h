#pragma once
// Storing, opening and deleting estimates: the application object's estimate side moves the
// current estimate (header `voy`, working route points and cargoes) to and from the stored
// tables "ESTVOY" (`estvww`), "ESTPORT" (`estpww`) and "ESTCARGO" (`estcww`).
//
// The stored records of an estimate are reused in key order and overwritten in place; only
// the surplus is appended or deleted. Every write happens under the record's lock. While
// one seat writes an estimate's route points and cargoes (or deletes them) it keeps the
// lock of the estimate's header record, so two seats saving the same estimate take turns:
// the stored estimate is always the whole of one seat's save, never a mix with records
// doubled or missing. A header that is missing (another seat deleted the estimate) is
// made again, or found missing by a delete, under the table's header lock, so that one
// code never gets two headers. Deleting packs each table once it can have it to itself;
// until then the deleted records are invisible to every read.

#include <functional>
#include <string>
#include <vector>

#include "estimate/context.h"
#include "estimate/current_estimate.h"
#include "estimate/record.h"

namespace estimate {

// The estimates window, as the storage asks it: the stored estimates listed by name.
class EstimatesPicker {
public:
    enum class Mode {
        open,  // the list only
        save,  // the list and a Name field that starts with a proposed name and takes the
               // highlighted estimate's name whenever the person moves through the list
    };
    struct Request {
        Mode mode = Mode::open;
        std::string caption;  // "Open Voyage Description", "Save ...", "Delete ..."
        std::string name;     // save: the proposed name; open: the name to stand on ("" none)
    };
    virtual ~EstimatesPicker() = default;
    // The chosen estimate's 4-byte code followed by its name; or 4 blanks followed by a
    // typed name that is not the highlighted estimate's; or "" when the person cancels.
    virtual std::string pick(const Request& request) = 0;
};

inline constexpr const char* kOpenCaption = "Open Voyage Description";
inline constexpr const char* kSaveCaption = "Save Voyage Description";
inline constexpr const char* kDeleteCaption = "Delete Voyage Description";

class EstimateStore {
public:
    // `new_name`: the next code of a named counter (the access layer's new_name); "" when
    // none could be drawn. The estimate's context must name the person (`ui`).
    EstimateStore(CurrentEstimate& estimate, TableSource& tables, EstimatesPicker& picker,
                  std::function<std::string(const std::string&)> new_name);

    // "SAVE_AS": asks the estimates window for a name (proposed by get_name), finds the
    // stored estimate picked or of that name (asking before it is overwritten) or makes a
    // new one, and writes the current estimate into it. "SAVE": writes the current
    // estimate under its code without a question; an estimate never stored has no code
    // and is saved as by "SAVE_AS". True when the estimate was written.
    bool save_voy(const std::string& mode);
    // Replaces the current estimate by the stored one picked; unsaved changes are lost.
    // True when an estimate was opened.
    bool open_voy();
    // Removes a picked estimate from the stored tables after asking; the current estimate
    // is not touched, even when it is the one removed. True when it was removed.
    bool del_voy();
    // The name proposed for a new estimate: VESSEL <cargo> LOADPORT-DISCHARGEPORT; the
    // current name for one that has a name of its own.
    std::string get_name();
    // The start-time table upgrades.
    void upgrade_tables();

    // The current year, for the notice of the fuel price upgrade; tests fix it.
    std::function<int()> cur_year;

private:
    bool save_as();
    enum class Claim { record, absent, failed };
    // Leaves `headers` (in code order) holding the lock of the live header record of
    // `code`. A missing header is appended when `make` is set; otherwise `absent` comes
    // back with the table's header lock held, so that no seat makes one until this seat
    // unlocks. `failed` has told the person (`what` and the reason).
    Claim claim_header(engine::Table& headers, const std::string& code, bool make, const std::string& what);
    bool write_estimate(TablePtr& headers, const std::string& code);
    bool write_lines(const std::string& logical, engine::Table& working, const std::string& code);
    bool delete_lines(const std::string& logical, const std::string& code);
    TablePtr open_unmarked(const std::string& logical);
    bool failed(const std::string& what, const engine::Status& st);
    bool read_lines(const std::string& logical, const std::string& code, std::vector<Record>& out);
    void pack(const std::string& logical);

    CurrentEstimate& est_;
    TableSource& tables_;
    EstimatesPicker& picker_;
    std::function<std::string(const std::string&)> new_name_;
    data::Interaction& ui_;
};

}  // namespace estimate
