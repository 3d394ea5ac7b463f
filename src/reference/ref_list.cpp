/*
 * Holds a fixed list of captions and browser identifiers, built at the first call and shared by
 * later ones, and turns a row number into the identifier to open.
 */
#include "reference/ref_list.h"

namespace reference {

const std::vector<RefListRow>& ref_list_rows() {
    static const std::vector<RefListRow> rows = {
        {"  Currency Rates ", "V_NCURV"},
        {"  Ports", "V_NPORTS"},
        {"  Vessels", "V_NSHIP"},
        {"  Cargoes", "V_NCARG"},
        {"  Countries", "V_NSTRAN"},
        {"  Currencies", "V_NVAL"},
        {"  Units Of Cargo Quantity", "V_NEDG"},
        {"  Units Of Freight Rates", "V_NFRED"},
        {"  Units Of Loading/Discharging Rate", "V_NLDRED"},
        {"  Loading/Discharging Terms", "V_NTERMS"},
        {"  Bunker Types", "V_NOILTYPE"},
    };
    return rows;
}

std::string start_ref_id(int i) {
    const auto& rows = ref_list_rows();
    // Rows count from 1 and the vector from 0: 1 gives "V_NCURV<SHOW>", 11 the last row, and 12
    // gives "".
    if (i < 1 || i > static_cast<int>(rows.size())) return "";
    return rows[static_cast<size_t>(i - 1)].nkl + "<SHOW>";
}

}  // namespace reference
